// Serpent's linear transformation and its inverse, in place on four words.
// Left shifts and rotations move bits towards the most significant end of a
// word's numeric value.
//
// Both work on local copies of the four words and store them back at the end:
// the matrix cells are bytes, which the compiler must assume may overlap the
// caller's words, so working on the caller's words directly would store and
// reload every word around every matrix operation.
//
// W is Word32 or the kernel's hand-off form K::Word for one block, or
// WordLanes<N, E> for N independent blocks, whose word operations then
// alternate step by step.

template <class K, class W>
QUENMIRE_HOT void clsSerpent::LinearTransform(W& Word0, W& Word1, W& Word2, W& Word3) {
  W X0 = Word0, X1 = Word1, X2 = Word2, X3 = Word3;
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
  Word0 = X0;
  Word1 = X1;
  Word2 = X2;
  Word3 = X3;
}

// Undoes LinearTransform step by step in reverse order: right rotations by
// the same amounts; the two shifts stay left shifts.
template <class K, class W>
QUENMIRE_HOT void clsSerpent::InverseLinearTransform(W& Word0, W& Word1, W& Word2, W& Word3) {
  W X0 = Word0, X1 = Word1, X2 = Word2, X3 = Word3;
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
  Word0 = X0;
  Word1 = X1;
  Word2 = X2;
  Word3 = X3;
}
