#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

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

namespace {

// The names the dialog's file list shows for its current folder.
QStringList ShownNames(const QFileDialog& Dialog) {
  const auto* List = Dialog.findChild<QListView*>(QStringLiteral("listView"));
  if (List == nullptr || List->model() == nullptr) return {};
  const QAbstractItemModel* Model = List->model();
  QStringList Names;
  for (int Row = 0; Row < Model->rowCount(List->rootIndex()); ++Row)
    Names.append(Model->index(Row, 0, List->rootIndex()).data().toString());
  Names.sort();
  return Names;
}

}  // namespace

// The dialog the program opens (Qt's own, not a desktop one, so that the test
// can look inside): its one filter offers a file without a dot in its name
// beside one with a dot, and choosing it returns its full path.
TEST(DialogServiceTest, TheFileDialogOffersAndReturnsAFileWithoutADot) {
  QTemporaryDir Folder;
  ASSERT_TRUE(Folder.isValid());
  for (const char* Name : {"README", "a.txt"}) {
    QFile File(Folder.filePath(QString::fromLatin1(Name)));
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
  }
  const auto Dialog = MakeFileDialog(nullptr, Folder.path());
  Dialog->setOption(QFileDialog::DontUseNativeDialog);
  EXPECT_EQ(Dialog->nameFilters(), QStringList({"All files (*)"}));
  EXPECT_EQ(Dialog->directory().absolutePath(), Folder.path());
  Dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Dialog.get()));
  // The folder is read in the background.
  EXPECT_TRUE(QTest::qWaitFor([&] { return ShownNames(*Dialog).size() >= 2; }, 5000));
  EXPECT_EQ(ShownNames(*Dialog), QStringList({"README", "a.txt"}));

  auto* NameBox = Dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(NameBox, nullptr);
  QTest::keyClicks(NameBox, QStringLiteral("README"));
  QTest::keyClick(NameBox, Qt::Key_Return);
  EXPECT_EQ(Dialog->result(), QDialog::Accepted);
  EXPECT_EQ(Dialog->selectedFiles(), QStringList({Folder.filePath("README")}));
}
