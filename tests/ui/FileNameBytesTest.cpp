// File names are bytes: the window works on exactly the file the user named,
// also when its name is not valid UTF-8 and a file whose name looks the same
// on screen lies beside it.
#include <QCoreApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>

#include "tests/ui/MainWindowFixture.h"
#include "tests/ui/QtPrinting.h"

namespace {

// "\xff\xfe.txt" is not valid UTF-8; shown, each of its first two bytes
// becomes U+FFFD, and so the name looks exactly like LookAlike, which is
// U+FFFD twice in UTF-8.
const QByteArray Odd = "\xff\xfe.txt";
const QByteArray LookAlike = "\xef\xbf\xbd\xef\xbf\xbd.txt";
const QString Shown = QString::fromUtf8(LookAlike);

}  // namespace

class FileNameBytesTest : public MainWindowFixture {
 protected:
  const QByteArray OddContents = "the file the user named";
  const QByteArray LookAlikeContents = "another file that looks the same";

  void SetUp() override {
    MainWindowFixture::SetUp();
    MakeFileAt(BytePathOf(Odd), OddContents);
    MakeFileAt(BytePathOf(LookAlike), LookAlikeContents);
  }

  // Encrypts and decrypts the loaded file, checking after each command that
  // exactly the named file changed and the look-alike is as it was.
  void ExpectRoundTripOfTheNamedFileOnly() {
    EXPECT_EQ(State().Label4, Shown);
    TypeKey("key");
    Trigger("mnuEnc");
    EXPECT_EQ(State().lblMessage, "Encrypted file:");
    EXPECT_EQ(State().Label4, Shown + ".qnm");
    EXPECT_EQ(ByteListing(), std::vector<QByteArray>({LookAlike, Odd + ".qnm"}));
    EXPECT_EQ(ContentsAt(BytePathOf(LookAlike)), LookAlikeContents);
    EXPECT_EQ(ContentsAt(BytePathOf(Odd + ".qnm")).size(), 32);

    Trigger("mnuDes");
    EXPECT_EQ(State().lblMessage, "Decrypted file:");
    EXPECT_EQ(State().Label5, Shown);
    EXPECT_EQ(ByteListing(), std::vector<QByteArray>({LookAlike, Odd}));
    EXPECT_EQ(ContentsAt(BytePathOf(Odd)), OddContents);
    EXPECT_EQ(ContentsAt(BytePathOf(LookAlike)), LookAlikeContents);
    EXPECT_TRUE(Dialogs.Messages.empty());
  }
};

TEST_F(FileNameBytesTest, TheStartUpArgumentNamesExactlyItsBytes) {
  Start(BytePathOf(Odd));
  EXPECT_EQ(Get<QLineEdit>("txtFileName")->text(), PathOf(Shown));
  ExpectRoundTripOfTheNamedFileOnly();
}

// File managers put such names in the URL percent-encoded byte by byte.
TEST_F(FileNameBytesTest, ADroppedFileNamesExactlyItsBytes) {
  Start();
  QMimeData Data;
  Data.setData("text/uri-list", "file://" + BytePathOf(Odd).toPercentEncoding("/") + "\r\n");
  QDragEnterEvent Enter(QPoint(10, 10), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(Window.get(), &Enter);
  ASSERT_TRUE(Enter.isAccepted());
  QDropEvent Drop(QPointF(10, 10), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(Window.get(), &Drop);
  ASSERT_TRUE(Drop.isAccepted());
  ExpectRoundTripOfTheNamedFileOnly();
}

TEST_F(FileNameBytesTest, TheLookAlikeItselfIsAlsoNamedExactly) {
  Start(BytePathOf(LookAlike));
  TypeKey("key");
  Trigger("mnuEnc");
  EXPECT_EQ(State().lblMessage, "Encrypted file:");
  EXPECT_EQ(ByteListing(), std::vector<QByteArray>({LookAlike + ".qnm", Odd}));
  EXPECT_EQ(ContentsAt(BytePathOf(Odd)), OddContents);
}

// The dialog gives text, and a replacement character in it may stand for
// bytes of another name: the choice is refused and nothing is loaded, so no
// command can reach either file.
TEST_F(FileNameBytesTest, ADialogChoiceThatMayNameAnotherFileIsRefused) {
  MakeFile("a.txt", "alpha");
  Start();
  Load("a.txt");
  TypeKey("key");
  Dialogs.Choices.push_back({PathOf(Shown), Shown});
  Trigger("mnuFileOpen");
  ASSERT_EQ(Dialogs.Messages.size(), 1u);
  EXPECT_EQ(Dialogs.Messages[0].Icon, QMessageBox::Critical);
  EXPECT_EQ(Dialogs.Messages[0].Title, "Bad file");
  EXPECT_TRUE(Dialogs.Messages[0].Text.contains(PathOf(Shown)));
  EXPECT_EQ(State().txtFileName, "");

  Trigger("mnuEnc");
  ASSERT_EQ(Dialogs.Messages.size(), 2u);
  EXPECT_EQ(Dialogs.Messages[1].Text, "Specify file to encrypt!");
  EXPECT_EQ(ContentsAt(BytePathOf(Odd)), OddContents);
  EXPECT_EQ(ContentsAt(BytePathOf(LookAlike)), LookAlikeContents);
  EXPECT_EQ(Contents(PathOf("a.txt")), "alpha");
}
