// One row per word operation of the engine: everything the tests know about
// it. A new word operation needs its row here and nothing else in the tests.
//
//   QUENMIRE_WORD_OPERATION(Name, Call, Value, Members)
//
// Name     the operation in the tests (KernelCalls::Op::Name).
// Call     its call on the engine E for kernel K, on the words p and q with
//          the count n (std::int16_t), giving the result word.
// Value    the same result in native 32-bit arithmetic, on the numbers p and
//          q (std::uint32_t) and the count n (int); ShiftLeft and ShiftRight
//          give 0 for a count outside 0 to 31.
// Members  what BitMatrix and ByteBits hold afterwards, from Result (the
//          value), p, q and n: Columns(Last, {{c, v}, ...}) says that column
//          c holds the word v, every other column what it held before, and
//          ByteBits the bits of byte 3 of the word Last. These are the columns
//          the operation's last matrix step loads and fills (for a rotation
//          or a byte swap its final OrWord, for a subtraction its AddWord).
//
// The includer defines QUENMIRE_WORD_OPERATION to take what it needs; this
// file undefines it at the end. Call is compiled only in the KernelCalls
// files, Value and Members only in the word-unit test.

QUENMIRE_WORD_OPERATION(Not, E.NotWord<K>(p), ~p, Columns(Result, {{0, Result}}))
QUENMIRE_WORD_OPERATION(And, E.AndWord<K>(p, q), p & q,
                        Columns(Result, {{0, p}, {1, q}, {2, Result}}))
QUENMIRE_WORD_OPERATION(Or, E.OrWord<K>(p, q), p | q,
                        Columns(Result, {{0, p}, {1, q}, {2, Result}}))
QUENMIRE_WORD_OPERATION(Xor, E.XorWord<K>(p, q), p ^ q,
                        Columns(Result, {{0, p}, {1, q}, {2, Result}}))
// A count of 0, or one that combines no row, leaves the operand in column 0
// and its last byte in ByteBits.
QUENMIRE_WORD_OPERATION(Shl, E.ShiftLeftWord<K>(p, n), ShiftLeft(p, n),
                        n < 1 || n > 31 ? Columns(p, {{0, p}})
                                        : Columns(Result, {{0, p}, {2, Result}}))
QUENMIRE_WORD_OPERATION(Shr, E.ShiftRightWord<K>(p, n), ShiftRight(p, n),
                        n < 1 || n > 31 ? Columns(p, {{0, p}})
                                        : Columns(Result, {{0, p}, {2, Result}}))
QUENMIRE_WORD_OPERATION(Rotl, E.RotateLeftWord<K>(p, n), ShiftLeft(p, n) | ShiftRight(p, 32 - n),
                        Columns(Result, {{0, ShiftLeft(p, n)}, {1, ShiftRight(p, 32 - n)},
                                         {2, Result}}))
QUENMIRE_WORD_OPERATION(Rotr, E.RotateRightWord<K>(p, n), ShiftRight(p, n) | ShiftLeft(p, 32 - n),
                        Columns(Result, {{0, ShiftRight(p, n)}, {1, ShiftLeft(p, 32 - n)},
                                         {2, Result}}))
QUENMIRE_WORD_OPERATION(Add, E.AddWord<K>(p, q), p + q,
                        Columns(Result, {{0, p}, {1, q}, {2, Result}}))
QUENMIRE_WORD_OPERATION(Neg, E.NegateWord<K>(p), 0u - p, Columns(Result, {{0, p}, {2, Result}}))
QUENMIRE_WORD_OPERATION(Sub, E.SubtractWord<K>(p, q), p - q,
                        Columns(Result, {{0, p}, {1, 0u - q}, {2, Result}}))
QUENMIRE_WORD_OPERATION(Swap, E.SwapBytesWord<K>(p),
                        (p >> 24) | ((p >> 8) & 0xFF00u) | ((p << 8) & 0xFF0000u) | (p << 24),
                        Columns(Result, {{0, (p << 8 | p >> 24) & 0x00FF00FFu},
                                         {1, (p >> 8 | p << 24) & 0xFF00FF00u},
                                         {2, Result}}))
QUENMIRE_WORD_OPERATION(Copy,
                        [&]() QUENMIRE_LAMBDA_HOT {
                          Word32 Copied{};
                          E.CopyWord<K>(p, Copied);
                          return Copied;
                        }(),
                        p, Columns(p, {{0, p}}))

#undef QUENMIRE_WORD_OPERATION
