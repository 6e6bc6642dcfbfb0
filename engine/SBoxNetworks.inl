// The sixteen S-box networks of Serpent, bitsliced: at every bit position i
// the four input words form the 4-bit value X0(i) + 2 X1(i) + 4 X2(i) +
// 8 X3(i), and the outputs Y0 to Y3 receive the bits of its image in the same
// way. Each network is a fixed sequence of word operations with no table and
// no branch. Each works on local copies of its inputs and outputs and stores
// the outputs at the end: the matrix cells are bytes, which the compiler must
// assume may overlap the caller's words, so working on those directly would
// store and reload words around every matrix operation. The outputs must be
// four words distinct from the inputs.
//
// W is Word32 or the kernel's hand-off form K::Word for one block, or
// WordLanes<N, E> for N independent blocks: then
// every step is done for each block in turn, so the N chains of dependent
// word operations run side by side.

// Serpent's S-box S0.
template <class K, class W>
QUENMIRE_HOT void clsSerpent::SBox0(const W& In0, const W& In1, const W& In2, const W& In3, W& Out0, W& Out1,
                       W& Out2, W& Out3) {
  const W X0 = In0, X1 = In1, X2 = In2, X3 = In3;
  W Y0, Y1, Y2, Y3;
  const W t1 = XorWord<K>(X1, X3);
  const W t2 = NotWord<K>(t1);
  const W t3 = OrWord<K>(X0, X3);
  const W t4 = XorWord<K>(X1, X2);
  Y3 = XorWord<K>(t3, t4);
  const W t5 = XorWord<K>(X0, X1);
  const W t6 = OrWord<K>(X0, t4);
  const W t7 = AndWord<K>(X2, t5);
  const W t8 = OrWord<K>(t2, t7);
  Y0 = XorWord<K>(t6, t8);
  const W t9 = XorWord<K>(X0, Y3);
  const W t10 = AndWord<K>(t1, t5);
  const W t11 = XorWord<K>(Y0, t9);
  Y1 = XorWord<K>(t10, t11);
  const W t12 = OrWord<K>(Y0, Y1);
  const W t13 = AndWord<K>(t3, t12);
  Y2 = XorWord<K>(X1, t13);
  Out0 = Y0;
  Out1 = Y1;
  Out2 = Y2;
  Out3 = Y3;
}

// Serpent's S-box S1.
template <class K, class W>
QUENMIRE_HOT void clsSerpent::SBox1(const W& In0, const W& In1, const W& In2, const W& In3, W& Out0, W& Out1,
                       W& Out2, W& Out3) {
  const W X0 = In0, X1 = In1, X2 = In2, X3 = In3;
  W Y0, Y1, Y2, Y3;
  const W t1 = XorWord<K>(X0, X3);
  const W t2 = XorWord<K>(X1, X3);
  const W t3 = AndWord<K>(X0, X1);
  const W t4 = NotWord<K>(X2);
  const W t5 = XorWord<K>(t2, t3);
  Y2 = XorWord<K>(t4, t5);
  const W t6 = XorWord<K>(X0, t2);
  const W t7 = OrWord<K>(X1, t4);
  const W t8 = OrWord<K>(X3, Y2);
  const W t9 = AndWord<K>(t6, t8);
  Y1 = XorWord<K>(t7, t9);
  const W t10 = XorWord<K>(X2, X3);
  const W t11 = OrWord<K>(t1, t2);
  const W t12 = XorWord<K>(Y1, t10);
  Y3 = XorWord<K>(t11, t12);
  const W t13 = OrWord<K>(t1, Y2);
  const W t14 = XorWord<K>(t7, t12);
  Y0 = XorWord<K>(t13, t14);
  Out0 = Y0;
  Out1 = Y1;
  Out2 = Y2;
  Out3 = Y3;
}

// Serpent's S-box S2.
template <class K, class W>
QUENMIRE_HOT void clsSerpent::SBox2(const W& In0, const W& In1, const W& In2, const W& In3, W& Out0, W& Out1,
                       W& Out2, W& Out3) {
  const W X0 = In0, X1 = In1, X2 = In2, X3 = In3;
  W Y0, Y1, Y2, Y3;
  const W t1 = NotWord<K>(X0);
  const W t2 = XorWord<K>(X1, X3);
  const W t3 = AndWord<K>(X2, t1);
  Y0 = XorWord<K>(t2, t3);
  const W t4 = XorWord<K>(X2, t1);
  const W t5 = XorWord<K>(X2, Y0);
  const W t6 = AndWord<K>(X1, t5);
  Y3 = XorWord<K>(t4, t6);
  const W t7 = OrWord<K>(X3, t6);
  const W t8 = OrWord<K>(Y0, t4);
  const W t9 = AndWord<K>(t7, t8);
  Y2 = XorWord<K>(X0, t9);
  const W t10 = OrWord<K>(X3, t1);
  const W t11 = XorWord<K>(t2, Y3);
  const W t12 = XorWord<K>(Y2, t10);
  Y1 = XorWord<K>(t11, t12);
  Out0 = Y0;
  Out1 = Y1;
  Out2 = Y2;
  Out3 = Y3;
}

// Serpent's S-box S3.
template <class K, class W>
QUENMIRE_HOT void clsSerpent::SBox3(const W& In0, const W& In1, const W& In2, const W& In3, W& Out0, W& Out1,
                       W& Out2, W& Out3) {
  const W X0 = In0, X1 = In1, X2 = In2, X3 = In3;
  W Y0, Y1, Y2, Y3;
  const W t1 = XorWord<K>(X0, X2);
  const W t2 = OrWord<K>(X0, X3);
  const W t3 = AndWord<K>(X0, X1);
  const W t4 = AndWord<K>(X0, X3);
  const W t5 = OrWord<K>(X1, t4);
  const W t6 = AndWord<K>(t1, t2);
  Y1 = XorWord<K>(t5, t6);
  const W t7 = XorWord<K>(X1, X3);
  const W t8 = OrWord<K>(X2, t3);
  const W t9 = XorWord<K>(t6, t7);
  Y3 = XorWord<K>(t8, t9);
  const W t10 = XorWord<K>(X2, t3);
  const W t11 = AndWord<K>(t2, Y3);
  Y2 = XorWord<K>(t10, t11);
  const W t12 = NotWord<K>(Y2);
  const W t13 = XorWord<K>(t2, t3);
  const W t14 = AndWord<K>(Y1, t12);
  Y0 = XorWord<K>(t13, t14);
  Out0 = Y0;
  Out1 = Y1;
  Out2 = Y2;
  Out3 = Y3;
}

// Serpent's S-box S4.
template <class K, class W>
QUENMIRE_HOT void clsSerpent::SBox4(const W& In0, const W& In1, const W& In2, const W& In3, W& Out0, W& Out1,
                       W& Out2, W& Out3) {
  const W X0 = In0, X1 = In1, X2 = In2, X3 = In3;
  W Y0, Y1, Y2, Y3;
  const W t1 = NotWord<K>(X0);
  const W t2 = XorWord<K>(X0, X3);
  const W t3 = XorWord<K>(X0, X1);
  const W t4 = XorWord<K>(X2, t1);
  const W t5 = OrWord<K>(t2, t3);
  Y0 = XorWord<K>(t4, t5);
  const W t6 = NotWord<K>(Y0);
  const W t7 = OrWord<K>(X1, t6);
  Y3 = XorWord<K>(t2, t7);
  const W t8 = AndWord<K>(X0, Y0);
  const W t9 = XorWord<K>(X1, Y3);
  const W t10 = AndWord<K>(t7, t9);
  Y2 = XorWord<K>(t8, t10);
  const W t11 = OrWord<K>(X0, t6);
  const W t12 = XorWord<K>(t3, t11);
  const W t13 = AndWord<K>(Y3, Y2);
  Y1 = XorWord<K>(t12, t13);
  Out0 = Y0;
  Out1 = Y1;
  Out2 = Y2;
  Out3 = Y3;
}

// Serpent's S-box S5.
template <class K, class W>
QUENMIRE_HOT void clsSerpent::SBox5(const W& In0, const W& In1, const W& In2, const W& In3, W& Out0, W& Out1,
                       W& Out2, W& Out3) {
  const W X0 = In0, X1 = In1, X2 = In2, X3 = In3;
  W Y0, Y1, Y2, Y3;
  const W t1 = NotWord<K>(X0);
  const W t2 = XorWord<K>(X0, X1);
  const W t3 = XorWord<K>(X0, X3);
  const W t4 = XorWord<K>(X2, t1);
  const W t5 = OrWord<K>(t2, t3);
  Y0 = XorWord<K>(t4, t5);
  const W t6 = NotWord<K>(X3);
  const W t7 = AndWord<K>(Y0, t6);
  Y1 = XorWord<K>(t2, t7);
  const W t8 = OrWord<K>(X1, Y1);
  const W t9 = OrWord<K>(X2, Y0);
  const W t10 = XorWord<K>(t6, t8);
  Y3 = XorWord<K>(t9, t10);
  const W t11 = OrWord<K>(X3, Y1);
  const W t12 = XorWord<K>(t1, t11);
  const W t13 = OrWord<K>(Y0, Y3);
  Y2 = XorWord<K>(t12, t13);
  Out0 = Y0;
  Out1 = Y1;
  Out2 = Y2;
  Out3 = Y3;
}

// Serpent's S-box S6.
template <class K, class W>
QUENMIRE_HOT void clsSerpent::SBox6(const W& In0, const W& In1, const W& In2, const W& In3, W& Out0, W& Out1,
                       W& Out2, W& Out3) {
  const W X0 = In0, X1 = In1, X2 = In2, X3 = In3;
  W Y0, Y1, Y2, Y3;
  const W t1 = XorWord<K>(X0, X2);
  const W t2 = OrWord<K>(X1, X3);
  const W t3 = XorWord<K>(X1, X2);
  const W t4 = NotWord<K>(t3);
  const W t5 = AndWord<K>(X0, X3);
  Y1 = XorWord<K>(t4, t5);
  const W t6 = OrWord<K>(X1, X2);
  const W t7 = XorWord<K>(X3, t1);
  const W t8 = AndWord<K>(t6, t7);
  Y3 = XorWord<K>(t2, t8);
  const W t9 = AndWord<K>(t1, t6);
  const W t10 = XorWord<K>(t4, t7);
  const W t11 = AndWord<K>(Y3, t9);
  Y0 = XorWord<K>(t10, t11);
  const W t12 = XorWord<K>(t3, t9);
  const W t13 = OrWord<K>(Y3, t12);
  Y2 = XorWord<K>(t10, t13);
  Out0 = Y0;
  Out1 = Y1;
  Out2 = Y2;
  Out3 = Y3;
}

// Serpent's S-box S7.
template <class K, class W>
QUENMIRE_HOT void clsSerpent::SBox7(const W& In0, const W& In1, const W& In2, const W& In3, W& Out0, W& Out1,
                       W& Out2, W& Out3) {
  const W X0 = In0, X1 = In1, X2 = In2, X3 = In3;
  W Y0, Y1, Y2, Y3;
  const W t1 = NotWord<K>(X2);
  const W t2 = XorWord<K>(X1, X2);
  const W t3 = OrWord<K>(X1, t1);
  const W t4 = XorWord<K>(X3, t3);
  const W t5 = AndWord<K>(X0, t4);
  Y3 = XorWord<K>(t2, t5);
  const W t6 = XorWord<K>(X0, X3);
  const W t7 = XorWord<K>(X1, t5);
  const W t8 = OrWord<K>(t2, t7);
  Y1 = XorWord<K>(t6, t8);
  const W t9 = AndWord<K>(X3, t3);
  const W t10 = XorWord<K>(t5, Y1);
  const W t11 = AndWord<K>(Y3, t10);
  Y2 = XorWord<K>(t9, t11);
  const W t12 = OrWord<K>(t1, t4);
  const W t13 = XorWord<K>(t10, Y2);
  Y0 = XorWord<K>(t12, t13);
  Out0 = Y0;
  Out1 = Y1;
  Out2 = Y2;
  Out3 = Y3;
}

// the inverse of S0.
template <class K, class W>
QUENMIRE_HOT void clsSerpent::InvSBox0(const W& In0, const W& In1, const W& In2, const W& In3, W& Out0, W& Out1,
                          W& Out2, W& Out3) {
  const W X0 = In0, X1 = In1, X2 = In2, X3 = In3;
  W Y0, Y1, Y2, Y3;
  const W t1 = XorWord<K>(X0, X3);
  const W t2 = XorWord<K>(X2, X3);
  const W t3 = NotWord<K>(t2);
  const W t4 = OrWord<K>(X0, X1);
  Y2 = XorWord<K>(t3, t4);
  const W t5 = XorWord<K>(X1, t1);
  const W t6 = OrWord<K>(X2, t5);
  const W t7 = XorWord<K>(X0, t6);
  const W t8 = AndWord<K>(t2, t7);
  Y1 = XorWord<K>(t5, t8);
  const W t9 = NotWord<K>(t7);
  const W t10 = AndWord<K>(X1, X3);
  const W t11 = OrWord<K>(Y1, t10);
  Y3 = XorWord<K>(t9, t11);
  const W t12 = XorWord<K>(t2, t10);
  const W t13 = OrWord<K>(Y1, Y3);
  Y0 = XorWord<K>(t12, t13);
  Out0 = Y0;
  Out1 = Y1;
  Out2 = Y2;
  Out3 = Y3;
}

// the inverse of S1.
template <class K, class W>
QUENMIRE_HOT void clsSerpent::InvSBox1(const W& In0, const W& In1, const W& In2, const W& In3, W& Out0, W& Out1,
                          W& Out2, W& Out3) {
  const W X0 = In0, X1 = In1, X2 = In2, X3 = In3;
  W Y0, Y1, Y2, Y3;
  const W t1 = XorWord<K>(X0, X3);
  const W t2 = AndWord<K>(X0, X1);
  const W t3 = XorWord<K>(X1, X2);
  const W t4 = XorWord<K>(X0, t3);
  const W t5 = OrWord<K>(X1, X3);
  Y3 = XorWord<K>(t4, t5);
  const W t6 = OrWord<K>(X2, t1);
  const W t7 = XorWord<K>(X1, t6);
  const W t8 = AndWord<K>(t4, t7);
  Y1 = XorWord<K>(t1, t8);
  const W t9 = NotWord<K>(t2);
  const W t10 = AndWord<K>(Y3, Y1);
  const W t11 = XorWord<K>(t8, t9);
  Y2 = XorWord<K>(t10, t11);
  const W t12 = AndWord<K>(X0, X3);
  const W t13 = XorWord<K>(X2, t11);
  Y0 = XorWord<K>(t12, t13);
  Out0 = Y0;
  Out1 = Y1;
  Out2 = Y2;
  Out3 = Y3;
}

// the inverse of S2.
template <class K, class W>
QUENMIRE_HOT void clsSerpent::InvSBox2(const W& In0, const W& In1, const W& In2, const W& In3, W& Out0, W& Out1,
                          W& Out2, W& Out3) {
  const W X0 = In0, X1 = In1, X2 = In2, X3 = In3;
  W Y0, Y1, Y2, Y3;
  const W t1 = XorWord<K>(X1, X3);
  const W t2 = NotWord<K>(t1);
  const W t3 = XorWord<K>(X0, X2);
  const W t4 = XorWord<K>(X2, t1);
  const W t5 = AndWord<K>(X1, t4);
  Y0 = XorWord<K>(t3, t5);
  const W t6 = OrWord<K>(X0, t2);
  const W t7 = XorWord<K>(X3, t6);
  const W t8 = OrWord<K>(t3, t7);
  Y3 = XorWord<K>(t1, t8);
  const W t9 = NotWord<K>(t4);
  const W t10 = OrWord<K>(Y0, Y3);
  Y1 = XorWord<K>(t9, t10);
  const W t11 = AndWord<K>(X3, t9);
  const W t12 = XorWord<K>(t3, t10);
  Y2 = XorWord<K>(t11, t12);
  Out0 = Y0;
  Out1 = Y1;
  Out2 = Y2;
  Out3 = Y3;
}

// the inverse of S3.
template <class K, class W>
QUENMIRE_HOT void clsSerpent::InvSBox3(const W& In0, const W& In1, const W& In2, const W& In3, W& Out0, W& Out1,
                          W& Out2, W& Out3) {
  const W X0 = In0, X1 = In1, X2 = In2, X3 = In3;
  W Y0, Y1, Y2, Y3;
  const W t1 = XorWord<K>(X1, X2);
  const W t2 = OrWord<K>(X1, X2);
  const W t3 = XorWord<K>(X0, X2);
  const W t4 = XorWord<K>(t2, t3);
  const W t5 = OrWord<K>(X3, t4);
  Y0 = XorWord<K>(t1, t5);
  const W t6 = XorWord<K>(X0, X3);
  const W t7 = OrWord<K>(t1, t5);
  const W t8 = XorWord<K>(t2, t6);
  Y2 = XorWord<K>(t7, t8);
  const W t9 = AndWord<K>(X0, t4);
  const W t10 = OrWord<K>(Y0, t8);
  Y1 = XorWord<K>(t9, t10);
  const W t11 = AndWord<K>(X0, Y2);
  const W t12 = XorWord<K>(t2, t11);
  const W t13 = AndWord<K>(Y0, t12);
  Y3 = XorWord<K>(t4, t13);
  Out0 = Y0;
  Out1 = Y1;
  Out2 = Y2;
  Out3 = Y3;
}

// the inverse of S4.
template <class K, class W>
QUENMIRE_HOT void clsSerpent::InvSBox4(const W& In0, const W& In1, const W& In2, const W& In3, W& Out0, W& Out1,
                          W& Out2, W& Out3) {
  const W X0 = In0, X1 = In1, X2 = In2, X3 = In3;
  W Y0, Y1, Y2, Y3;
  const W t1 = XorWord<K>(X2, X3);
  const W t2 = OrWord<K>(X2, X3);
  const W t3 = XorWord<K>(X1, t2);
  const W t4 = AndWord<K>(X0, t3);
  Y1 = XorWord<K>(t1, t4);
  const W t5 = XorWord<K>(X0, X3);
  const W t6 = OrWord<K>(X1, X3);
  const W t7 = AndWord<K>(t5, t6);
  Y3 = XorWord<K>(t3, t7);
  const W t8 = NotWord<K>(X0);
  const W t9 = XorWord<K>(X2, Y3);
  const W t10 = OrWord<K>(t8, t9);
  Y0 = XorWord<K>(t3, t10);
  const W t11 = OrWord<K>(X2, t4);
  const W t12 = XorWord<K>(t6, t11);
  const W t13 = OrWord<K>(Y3, t8);
  Y2 = XorWord<K>(t12, t13);
  Out0 = Y0;
  Out1 = Y1;
  Out2 = Y2;
  Out3 = Y3;
}

// the inverse of S5.
template <class K, class W>
QUENMIRE_HOT void clsSerpent::InvSBox5(const W& In0, const W& In1, const W& In2, const W& In3, W& Out0, W& Out1,
                          W& Out2, W& Out3) {
  const W X0 = In0, X1 = In1, X2 = In2, X3 = In3;
  W Y0, Y1, Y2, Y3;
  const W t1 = NotWord<K>(X2);
  const W t2 = AndWord<K>(X1, t1);
  const W t3 = XorWord<K>(X3, t2);
  const W t4 = AndWord<K>(X0, t3);
  const W t5 = XorWord<K>(X1, t1);
  Y3 = XorWord<K>(t4, t5);
  const W t6 = OrWord<K>(X1, Y3);
  const W t7 = AndWord<K>(X0, t6);
  Y1 = XorWord<K>(t3, t7);
  const W t8 = OrWord<K>(X0, X3);
  const W t9 = XorWord<K>(t1, t6);
  Y0 = XorWord<K>(t8, t9);
  const W t10 = XorWord<K>(X0, X2);
  const W t11 = AndWord<K>(X1, t8);
  const W t12 = OrWord<K>(t4, t10);
  Y2 = XorWord<K>(t11, t12);
  Out0 = Y0;
  Out1 = Y1;
  Out2 = Y2;
  Out3 = Y3;
}

// the inverse of S6.
template <class K, class W>
QUENMIRE_HOT void clsSerpent::InvSBox6(const W& In0, const W& In1, const W& In2, const W& In3, W& Out0, W& Out1,
                          W& Out2, W& Out3) {
  const W X0 = In0, X1 = In1, X2 = In2, X3 = In3;
  W Y0, Y1, Y2, Y3;
  const W t1 = NotWord<K>(X2);
  const W t2 = XorWord<K>(X0, X2);
  const W t3 = XorWord<K>(X1, X3);
  const W t4 = OrWord<K>(X0, t1);
  Y1 = XorWord<K>(t3, t4);
  const W t5 = OrWord<K>(X0, X1);
  const W t6 = AndWord<K>(X1, t2);
  const W t7 = XorWord<K>(Y1, t5);
  const W t8 = OrWord<K>(t6, t7);
  Y0 = XorWord<K>(X2, t8);
  const W t9 = NotWord<K>(Y1);
  const W t10 = OrWord<K>(X3, t2);
  const W t11 = XorWord<K>(t8, t9);
  Y3 = XorWord<K>(t10, t11);
  const W t12 = XorWord<K>(X1, t9);
  const W t13 = AndWord<K>(Y0, Y3);
  Y2 = XorWord<K>(t12, t13);
  Out0 = Y0;
  Out1 = Y1;
  Out2 = Y2;
  Out3 = Y3;
}

// the inverse of S7.
template <class K, class W>
QUENMIRE_HOT void clsSerpent::InvSBox7(const W& In0, const W& In1, const W& In2, const W& In3, W& Out0, W& Out1,
                          W& Out2, W& Out3) {
  const W X0 = In0, X1 = In1, X2 = In2, X3 = In3;
  W Y0, Y1, Y2, Y3;
  const W t1 = AndWord<K>(X0, X1);
  const W t2 = OrWord<K>(X0, X1);
  const W t3 = OrWord<K>(X2, t1);
  const W t4 = AndWord<K>(X3, t2);
  Y3 = XorWord<K>(t3, t4);
  const W t5 = NotWord<K>(X3);
  const W t6 = XorWord<K>(X1, t4);
  const W t7 = XorWord<K>(Y3, t5);
  const W t8 = OrWord<K>(t6, t7);
  Y1 = XorWord<K>(X0, t8);
  const W t9 = XorWord<K>(X2, t6);
  const W t10 = OrWord<K>(X3, Y1);
  Y0 = XorWord<K>(t9, t10);
  const W t11 = AndWord<K>(X0, Y3);
  const W t12 = XorWord<K>(t3, Y1);
  const W t13 = XorWord<K>(Y0, t11);
  Y2 = XorWord<K>(t12, t13);
  Out0 = Y0;
  Out1 = Y1;
  Out2 = Y2;
  Out3 = Y3;
}

// The one dispatch to the sixteen networks, for the rounds and the key
// schedule alike. Every network is inlined into its caller, so the words
// stay in registers from one network to the next operation.
template <class K, class W>
QUENMIRE_HOT void clsSerpent::SBox(int Number, bool Inverse, const W* X, W* Y) {
#define QUENMIRE_NETWORK(Case, Name) \
  case Case: return Name<K, W>(X[0], X[1], X[2], X[3], Y[0], Y[1], Y[2], Y[3]);  /* NOLINT(bugprone-macro-parentheses): Name is a template's name, which cannot stand in parentheses */
  switch (Number + (Inverse ? 8 : 0)) {
    QUENMIRE_NETWORK(0, SBox0)
    QUENMIRE_NETWORK(1, SBox1)
    QUENMIRE_NETWORK(2, SBox2)
    QUENMIRE_NETWORK(3, SBox3)
    QUENMIRE_NETWORK(4, SBox4)
    QUENMIRE_NETWORK(5, SBox5)
    QUENMIRE_NETWORK(6, SBox6)
    QUENMIRE_NETWORK(7, SBox7)
    QUENMIRE_NETWORK(8, InvSBox0)
    QUENMIRE_NETWORK(9, InvSBox1)
    QUENMIRE_NETWORK(10, InvSBox2)
    QUENMIRE_NETWORK(11, InvSBox3)
    QUENMIRE_NETWORK(12, InvSBox4)
    QUENMIRE_NETWORK(13, InvSBox5)
    QUENMIRE_NETWORK(14, InvSBox6)
    QUENMIRE_NETWORK(15, InvSBox7)
  }
#undef QUENMIRE_NETWORK
}
