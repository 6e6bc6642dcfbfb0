/*
 * Tests how the main window loads a file through the fake file-open dialog, a drop, or the
 * start-up argument. Each test drives the window with the fixture's Start, Load, TypeKey and
 * Trigger, then compares the whole WindowState with LoadedState or a default WindowState. Dialog
 * answers are queued in Dialogs.Choices before the command that asks for them, and an empty queue
 * means nothing was chosen. The fake also records each folder the dialog was asked to start in,
 * which the last group of tests checks after loads, refusals, drops and encrypts.
 */
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <vector>

#include "tests/ui/MainWindowFixture.h"
#include "tests/ui/QtPrinting.h"
#include "ui/TextColour.h"

using LoadTest = MainWindowFixture;

TEST_F(LoadTest, ChoosingAFileLeadsFromStartToLoadedWithTheFocusOnTheKey) {
  MakeFile("a.txt", "alpha");
  Start();
  Load("a.txt");
  // One dialog call shows that Load asked exactly once; LoadedState supplies the label, key
  // controls, menu and the full path built by PathOf.
  EXPECT_EQ(Dialogs.ChooseCalls, 1);
  EXPECT_EQ(State(), LoadedState("a.txt"));
  EXPECT_TRUE(KeyBoxHasFocus());
  // The path and the decrypt switch are never on show.
  EXPECT_FALSE(Get<QWidget>("txtFileName")->isVisibleTo(Window.get()));
  EXPECT_FALSE(Get<QWidget>("Check2")->isVisibleTo(Window.get()));
}

TEST_F(LoadTest, ChoosingNothingInStartOnlyClearsTheStatusLine) {
  Start();
  Trigger("mnuFileOpen");
  EXPECT_EQ(Dialogs.ChooseCalls, 1);
  // A default WindowState is the window as started, so the empty choice changes only the status
  // line, to a single space.
  WindowState Expected;
  Expected.lblMessage = " ";
  EXPECT_EQ(State(), Expected);
}

// The former file stays on show, but no path is loaded, so both commands
// report the missing file.
TEST_F(LoadTest, ChoosingNothingAfterALoadEmptiesOnlyThePath) {
  MakeFile("a.txt", "alpha");
  Start();
  Load("a.txt");
  TypeKey("key");
  Trigger("mnuFileOpen");
  // The window keeps the loaded look, and only txtFileName is emptied, which is why the commands
  // below find no file.
  WindowState Expected = LoadedState("a.txt");
  Expected.txtFileName = "";
  EXPECT_EQ(State(), Expected);

  Trigger("mnuEnc");
  Trigger("mnuDes");
  ASSERT_EQ(Dialogs.Messages.size(), 2u);
  EXPECT_EQ(Dialogs.Messages[0].Text, "Specify file to encrypt!");
  EXPECT_EQ(Dialogs.Messages[0].Title, "No file");
  EXPECT_EQ(Dialogs.Messages[1].Text, "Specify file to decrypt!");
  EXPECT_EQ(Dialogs.Messages[1].Title, "No file");
  // Each message records the window as it was while shown: the busy status line, the menu text
  // colour and the wait pointer. So the missing file is reported only after the command has put
  // the window into its busy look.
  WindowState WhileShown = Expected;
  WhileShown.lblMessage = "Processing, wait...";
  WhileShown.MessageColour = MenuTextColour();
  WhileShown.Pointer = Qt::WaitCursor;
  for (const FakeDialogs::Message& Shown : Dialogs.Messages) {
    EXPECT_EQ(Shown.Icon, QMessageBox::Critical);
    EXPECT_EQ(Shown.WhileShown, WhileShown);
  }
  // Each refusal leaves the window as it was, with the status line empty.
  Expected.lblMessage = "";
  EXPECT_EQ(State(), Expected);
  EXPECT_EQ(Contents(PathOf("a.txt")), "alpha");
}

TEST_F(LoadTest, ALoadAfterACommandClearsItsResultsButKeepsTheKeyAndSeeKey) {
  MakeFile("a.txt", "alpha");
  MakeFile("b.txt", "beta");
  Start();
  Load("a.txt");
  TypeKey("key");
  // See key is ticked here so the test can check below that a later load leaves it ticked.
  Get<QCheckBox>("Check1")->click();
  Trigger("mnuEnc");
  ASSERT_EQ(State().lblMessage, "Encrypted file:");

  Load("b.txt");
  EXPECT_EQ(State(), LoadedState("b.txt"));
  EXPECT_EQ(Get<QLineEdit>("txtPassword")->text(), "key");
  EXPECT_TRUE(Get<QCheckBox>("Check1")->isChecked());
}

TEST_F(LoadTest, AFileDroppedOnTheWindowIsLoaded) {
  // The space in the name checks that the local-file URL is turned back into the plain path.
  MakeFile("a b.txt", "alpha");
  Start();
  QMimeData Data;
  Data.setUrls({QUrl::fromLocalFile(PathOf("a b.txt"))});
  // The drag-enter and the drop are sent straight to the window, and each must be accepted on its
  // own.
  QDragEnterEvent Enter(QPoint(10, 10), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(Window.get(), &Enter);
  EXPECT_TRUE(Enter.isAccepted());
  QDropEvent Drop(QPointF(10, 10), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(Window.get(), &Drop);
  EXPECT_TRUE(Drop.isAccepted());
  EXPECT_EQ(State(), LoadedState("a b.txt"));
}

TEST_F(LoadTest, ADropOfSeveralFilesOrOfNoFileIsRefused) {
  Start();
  QMimeData Two;
  Two.setUrls({QUrl::fromLocalFile(PathOf("a")), QUrl::fromLocalFile(PathOf("b"))});
  QMimeData Web;
  Web.setUrls({QUrl("https://example.org/a.txt")});
  QMimeData Text;
  Text.setText("/tmp/a.txt");
  // Two local files, a non-local URL, and plain text with no URL are each refused, and the window
  // stays in its start-up state.
  for (QMimeData* Data : {&Two, &Web, &Text}) {
    QDropEvent Drop(QPointF(10, 10), Qt::CopyAction, Data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Window.get(), &Drop);
    EXPECT_FALSE(Drop.isAccepted());
  }
  EXPECT_EQ(State(), WindowState{});
}

TEST_F(LoadTest, ADropWhileACommandRunsIsIgnored) {
  const QByteArray Plain(64 * 1024, 'p');
  MakeFile("a.txt", Plain);
  MakeFile("b.txt", "beta");
  Start();
  Load("a.txt");
  TypeKey("key");
  QMimeData Data;
  Data.setUrls({QUrl::fromLocalFile(PathOf("b.txt"))});
  bool Accepted = true;
  // Runs at the engine's first event pump.
  QTimer::singleShot(0, Window.get(), [&] {
    QDropEvent Drop(QPointF(10, 10), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Window.get(), &Drop);
    // Read inside the lambda, because the event object ends with it.
    Accepted = Drop.isAccepted();
  });
  Trigger("mnuEnc");
  EXPECT_FALSE(Accepted);
  // The encrypt carried on with a.txt and named its output, while the dropped b.txt was never
  // touched.
  EXPECT_EQ(State().txtFileName, PathOf("a.txt.qnm"));
  EXPECT_EQ(State().lblMessage, "Encrypted file:");
  EXPECT_EQ(Contents(PathOf("b.txt")), "beta");
}

// The file-open dialog starts in the user's home folder until a file is
// loaded, and from then on in the folder of the file loaded last, whether it
// came from the start-up argument, the dialog or a drop.
TEST_F(LoadTest, TheDialogStartsInTheHomeFolderUntilAFileIsLoaded) {
  Start();
  Trigger("mnuFileOpen");
  Trigger("mnuFileOpen");
  EXPECT_EQ(Dialogs.StartFolders, std::vector<QString>({QDir::homePath(), QDir::homePath()}));
}

TEST_F(LoadTest, TheDialogStartsInTheFolderOfTheFileLoadedLast) {
  ASSERT_TRUE(QDir(Folder.path()).mkpath("first/second"));
  MakeFile("first/a.txt", "alpha");
  MakeFile("first/second/b.txt", "beta");
  // The start-up argument is given as bytes, so the first start folder comes from it.
  Start(QFile::encodeName(PathOf("first/a.txt")));
  Load("first/second/b.txt");
  // Nothing chosen, and a refused choice, leave the folder as it was.
  Trigger("mnuFileOpen");
  Dialogs.Choices.push_back({PathOf("first/\uFFFD.txt"), "\uFFFD.txt"});
  Trigger("mnuFileOpen");
  Trigger("mnuFileOpen");
  // Worked order: "first" comes from the start-up file and "first/second" from the load. The empty
  // choice and the refused replacement-character choice leave it, so both later calls still start
  // in "first/second".
  EXPECT_EQ(Dialogs.StartFolders,
            std::vector<QString>({PathOf("first"), PathOf("first/second"), PathOf("first/second"),
                                  PathOf("first/second")}));
}

TEST_F(LoadTest, AfterADropOrAnEncryptTheDialogStartsInThatFilesFolder) {
  ASSERT_TRUE(QDir(Folder.path()).mkpath("dropped"));
  MakeFile("dropped/a.txt", "alpha");
  Start();
  // Called directly with bytes rather than through a drop event.
  Window->LoadDroppedFile(QFile::encodeName(PathOf("dropped/a.txt")));
  TypeKey("key");
  Trigger("mnuEnc");
  ASSERT_EQ(State().lblMessage, "Encrypted file:");
  Trigger("mnuFileOpen");
  // Only one entry appears, and it is the dropped file's folder, which is also where the encrypted
  // output lies.
  EXPECT_EQ(Dialogs.StartFolders, std::vector<QString>({PathOf("dropped")}));
}

TEST_F(LoadTest, ARelativeStartUpFileGivesTheCurrentFolder) {
  // A relative name starts the dialog in the current folder it resolves against.
  Start("a.txt");
  Trigger("mnuFileOpen");
  EXPECT_EQ(Dialogs.StartFolders, std::vector<QString>({QDir::currentPath()}));
}

// The dialog takes its folder as text and could not open this one exactly.
TEST_F(LoadTest, AFolderWhoseNameIsNotTextGivesTheHomeFolder) {
  Start(QFile::encodeName(Folder.path()) + "/\xff/a.txt");
  Trigger("mnuFileOpen");
  EXPECT_EQ(Dialogs.StartFolders, std::vector<QString>({QDir::homePath()}));
}
