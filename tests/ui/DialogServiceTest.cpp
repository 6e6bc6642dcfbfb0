#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>

#include "tests/ui/QtPrinting.h"
#include "ui/QtDialogService.h"

// ShowMessage as the user meets it: a box that blocks the program until its
// one button is pressed, with the title, the icon and the text as given,
// markup shown as the characters it is made of (file names may hold "<").
TEST(DialogServiceTest, ShowMessageWaitsForItsOneButtonAndShowsTheTextAsItIs) {
  const QString Text = QStringLiteral("<b>report</b>.qnm &amp;     \r\nProcess stopped");
  struct {
    bool Modal = false;
    QString Title, Shown;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    qsizetype Buttons = 0;
  } Seen;
  // Looks at the box while ShowMessage waits for it, then presses its button.
  QTimer::singleShot(0, [&Seen] {
    auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (Box == nullptr) {
      // Not modal: close whatever box is open so that the test ends.
      for (QWidget* Window : QApplication::topLevelWidgets()) {
        if (auto* Open = qobject_cast<QMessageBox*>(Window)) Open->done(0);
      }
      return;
    }
    Seen.Modal = true;
    Seen.Title = Box->windowTitle();
    Seen.Icon = Box->icon();
    const auto* Label = Box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    // What the label draws: its text as plain text, or the text of its markup.
    if (Label != nullptr) {
      Seen.Shown = Label->textFormat() == Qt::PlainText ? Label->text()
                                                       : QTextDocumentFragment::fromHtml(
                                                             Label->text())
                                                             .toPlainText();
    }
    Seen.Buttons = Box->buttons().size();
    if (!Box->buttons().isEmpty()) Box->buttons().front()->click();
  });
  QtDialogService().ShowMessage(nullptr, QMessageBox::Critical, QStringLiteral("Key lack"), Text);
  EXPECT_TRUE(Seen.Modal);
  EXPECT_EQ(Seen.Title, "Key lack");
  EXPECT_EQ(Seen.Icon, QMessageBox::Critical);
  EXPECT_EQ(Seen.Shown, Text);
  EXPECT_EQ(Seen.Buttons, 1);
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
