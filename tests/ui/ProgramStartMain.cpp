#include <gtest/gtest.h>

// Without a QApplication: each test starts the program, which makes its own.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
