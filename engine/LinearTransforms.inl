// Serpent's linear transformation and its inverse, in place on four words.
// Left shifts and rotations move bits towards the most significant end of a
// word's numeric value.

template <class K>
void clsSerpent::LinearTransform(Word32& X0, Word32& X1, Word32& X2, Word32& X3) {
  X0 = RotateLeftWord<K>(X0, 13);
  X2 = RotateLeftWord<K>(X2, 3);
  X3 = XorWord<K>(X3, XorWord<K>(X2, ShiftLeftWord<K>(X0, 3)));
  X1 = XorWord<K>(X1, XorWord<K>(X0, X2));
  X3 = RotateLeftWord<K>(X3, 7);
  X1 = RotateLeftWord<K>(X1, 1);
  X0 = XorWord<K>(X0, XorWord<K>(X1, X3));
  X2 = XorWord<K>(X2, XorWord<K>(X3, ShiftLeftWord<K>(X1, 7)));
  X0 = RotateLeftWord<K>(X0, 5);
  X2 = RotateLeftWord<K>(X2, 22);
}

// Undoes LinearTransform step by step in reverse order: right rotations by
// the same amounts; the two shifts stay left shifts.
template <class K>
void clsSerpent::InverseLinearTransform(Word32& X0, Word32& X1, Word32& X2, Word32& X3) {
  X2 = RotateRightWord<K>(X2, 22);
  X0 = RotateRightWord<K>(X0, 5);
  X2 = XorWord<K>(X2, XorWord<K>(X3, ShiftLeftWord<K>(X1, 7)));
  X0 = XorWord<K>(X0, XorWord<K>(X1, X3));
  X3 = RotateRightWord<K>(X3, 7);
  X1 = RotateRightWord<K>(X1, 1);
  X3 = XorWord<K>(X3, XorWord<K>(X2, ShiftLeftWord<K>(X0, 3)));
  X1 = XorWord<K>(X1, XorWord<K>(X0, X2));
  X2 = RotateRightWord<K>(X2, 3);
  X0 = RotateRightWord<K>(X0, 13);
}
