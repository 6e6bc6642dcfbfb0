#include <gtest/gtest.h>

#include <QPushButton>

#include "QtDialogService.h"
#include "QtPrinting.h"

TEST(DialogServiceTest, MessageBoxIsModalWithItsIconTitleTextAndOneOkButton) {
  const auto Box = MakeMessageBox(nullptr, QMessageBox::Critical, "Key lack",
                                  "Incorrect key or file     \r\nProcess stopped");
  EXPECT_EQ(Box->icon(), QMessageBox::Critical);
  EXPECT_EQ(Box->windowTitle(), "Key lack");
  EXPECT_EQ(Box->text(), "Incorrect key or file     \r\nProcess stopped");
  EXPECT_EQ(Box->textFormat(), Qt::PlainText);
  EXPECT_EQ(Box->standardButtons(), QMessageBox::Ok);
  EXPECT_EQ(Box->buttons().size(), 1);
  EXPECT_NE(Box->windowModality(), Qt::NonModal);
}

// A filter of "*.*" would hide every file without a dot in its name.
TEST(DialogServiceTest, TheOneFilterShowsAllFiles) {
  EXPECT_EQ(OpenFileFilter(), "All files (*)");
}
