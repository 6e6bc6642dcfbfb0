// Both windows as assistive tools read them through Qt's accessibility
// interface (what the desktop's accessibility bus hands on to a screen
// reader), and the main window worked from the keyboard alone.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <vector>

#include "tests/ui/MainWindowFixture.h"
#include "tests/ui/QtPrinting.h"
#include "ui/frmAbout.h"

namespace {

struct Node {
  QAccessible::Role Role;
  QString Name;
  QString ObjectName;
  bool Hidden;
  bool InMenu;  // inside a menu bar or menu
};

void Walk(QAccessibleInterface* Interface, bool InMenu, std::vector<Node>& Nodes) {
  const QAccessible::Role Role = Interface->role();
  Nodes.push_back({Role, Interface->text(QAccessible::Name), Interface->object()->objectName(),
                   static_cast<bool>(Interface->state().invisible), InMenu});
  const bool ChildrenInMenu =
      InMenu || Role == QAccessible::MenuBar || Role == QAccessible::PopupMenu;
  for (int Index = 0; Index < Interface->childCount(); ++Index) {
    QAccessibleInterface* Child = Interface->child(Index);
    EXPECT_NE(Child, nullptr) << Index;
    if (Child == nullptr) continue;
    EXPECT_EQ(Interface->indexOfChild(Child), Index) << Child->object()->objectName().toStdString();
    Walk(Child, ChildrenInMenu, Nodes);
  }
}

// The tree under Window, parents before children, children in their order.
std::vector<Node> Tree(QWidget* Window) {
  std::vector<Node> Nodes;
  QAccessibleInterface* Root = QAccessible::queryAccessibleInterface(Window);
  EXPECT_NE(Root, nullptr);
  if (Root != nullptr) Walk(Root, false, Nodes);
  return Nodes;
}

// The named widgets of the tree outside the menus, in tree order, as
// "objectName role name".
QStringList Controls(const std::vector<Node>& Nodes) {
  QStringList Listed;
  for (const Node& N : Nodes) {
    if (N.InMenu || N.ObjectName.isEmpty()) continue;
    Listed.append(
        QStringLiteral("%1 %2 %3")
            .arg(N.ObjectName)
            .arg(QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(N.Role)))
            .arg(N.Name));
  }
  return Listed;
}

}  // namespace

class AccessibilityTest : public MainWindowFixture {
 protected:
  void StartActive(const QByteArray& Argument = {}) {
    Start(Argument);
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
  }
  QWidget* Focused() const { return QApplication::focusWidget(); }
};

// What a screen reader finds in the window, in reading order; the hidden
// path box and decrypt flag, and the key controls while hidden, are not
// there, nor the percent and the line under the status line, which the
// progress bar and the status line read out.
TEST_F(AccessibilityTest, TheMainWindowListsItsShownControlsInReadingOrderWithTheirNames) {
  MakeFile("a.txt", "plain");
  StartActive();
  EXPECT_EQ(Controls(Tree(Window.get())),
            QStringList({"frmMain Window Quenmire", "Frame1 Grouping ",
                         "Label1 StaticText Load file...", "Label4 StaticText ",
                         "ProgressBar1 ProgressBar Progress", "lblMessage StatusBar "}));

  Load("a.txt");
  EXPECT_EQ(Controls(Tree(Window.get())),
            QStringList({"frmMain Window Quenmire", "Frame1 Grouping ",
                         "Label1 StaticText Loaded file:", "Label4 StaticText a.txt",
                         "lblPassword StaticText Key:", "Label3 StaticText See key",
                         "Check1 CheckBox See key", "txtPassword EditableText Key:",
                         "ProgressBar1 ProgressBar Progress", "lblMessage StatusBar "}));

  TypeKey("key");
  Trigger("mnuEnc");
  const QStringList Encrypted = Controls(Tree(Window.get()));
  EXPECT_TRUE(Encrypted.contains("lblMessage StatusBar Encrypted file: a.txt.qnm"))
      << Encrypted.join(" | ").toStdString();
}

// After a command, with every text showing something, every node of either
// window has a name, containers and separators aside; nothing hidden is
// listed but the entries of closed menus.
TEST_F(AccessibilityTest, EveryShownNodeOfBothWindowsHasANameAndNothingHiddenIsListed) {
  MakeFile("a.txt", "plain");
  StartActive();
  Load("a.txt");
  TypeKey("key");
  Trigger("mnuEnc");
  Trigger("mnuAyuda");
  auto* About = Window->findChild<frmAbout*>();
  ASSERT_NE(About, nullptr);
  const QList<QAccessible::Role> MayBeUnnamed = {QAccessible::Client, QAccessible::Grouping,
                                                 QAccessible::MenuBar, QAccessible::PopupMenu,
                                                 QAccessible::Separator};
  for (QWidget* Shown : {static_cast<QWidget*>(Window.get()), static_cast<QWidget*>(About)}) {
    for (const Node& N : Tree(Shown)) {
      SCOPED_TRACE(N.ObjectName.toStdString());
      EXPECT_TRUE(!N.Hidden || N.InMenu);
      if (!MayBeUnnamed.contains(N.Role)) {
        EXPECT_FALSE(N.Name.trimmed().isEmpty()) << N.Role;
      }
      EXPECT_EQ(N.Name, N.Name.trimmed());
    }
  }
}

TEST_F(AccessibilityTest, TheAboutBoxReadsItsTextsInOrderAndItsOkButton) {
  StartActive();
  Trigger("mnuAyuda");
  auto* About = Window->findChild<frmAbout*>();
  ASSERT_NE(About, nullptr);
  const std::vector<Node> Nodes = Tree(About);
  ASSERT_EQ(Nodes.size(), 5u);
  EXPECT_EQ(Nodes[0].Role, QAccessible::Dialog);
  EXPECT_EQ(Nodes[0].Name, "About Quenmire");
  const struct {
    QAccessible::Role Role;
    QString Name;
  } Expected[] = {
      {QAccessible::StaticText, frmAbout::DescriptionText()},
      {QAccessible::StaticText, frmAbout::SpeedText()},
      {QAccessible::Button, "Ok"},
      // The screen shows "Quenmire 07.10"; a screen reader reads a dialog's
      // texts of three words or more only.
      {QAccessible::StaticText, "Quenmire version 07.10"},
  };
  for (std::size_t Index = 0; Index < std::size(Expected); ++Index) {
    EXPECT_EQ(Nodes[Index + 1].Role, Expected[Index].Role) << Index;
    EXPECT_EQ(Nodes[Index + 1].Name, Expected[Index].Name) << Index;
  }
  EXPECT_EQ(About->focusWidget(), About->findChild<QPushButton*>("cmdOK"));
}

// The names drop the trailing blanks; the captions keep them.
TEST_F(AccessibilityTest, MenuEntriesAreNamedByTheirCaptionsWithoutBlanksOrMnemonicMarks) {
  StartActive();
  const struct {
    const char* Name;
    const char* Caption;
    QAccessible::Role Role;
    const char* Spoken;
    const char* Keys;
    // As a screen reader takes the key binding: letter; letters from the
    // menu bar; shortcut.
    const char* Binding;
  } Entries[] = {
      {"mnuFileOpen", "&Load     ", QAccessible::MenuItem, "Load", "Ctrl+A",
       "Alt+L;Alt+F:L;Ctrl+A"},
      {"mnuSepara", "", QAccessible::Separator, "", "", ""},
      {"mnuSalir", "&Exit", QAccessible::MenuItem, "Exit", "Ctrl+Q", "Alt+E;Alt+F:E;Ctrl+Q"},
      {"mnuEnc", "&Encrypt     ", QAccessible::MenuItem, "Encrypt", "Ctrl+E",
       "Alt+E;Alt+E:E;Ctrl+E"},
      {"mnuDes", "&Decrypt", QAccessible::MenuItem, "Decrypt", "Ctrl+D", "Alt+D;Alt+E:D;Ctrl+D"},
      {"mnuAyuda", "&About", QAccessible::MenuItem, "About", "Alt+A", "Alt+A;Alt+A;"},
  };
  for (const auto& Entry : Entries) {
    SCOPED_TRACE(Entry.Name);
    auto* Action = Get<QAction>(Entry.Name);
    ASSERT_NE(Action, nullptr);
    EXPECT_EQ(Action->text(), Entry.Caption);
    QAccessibleInterface* Interface = QAccessible::queryAccessibleInterface(Action);
    ASSERT_NE(Interface, nullptr);
    EXPECT_EQ(Interface->role(), Entry.Role);
    EXPECT_EQ(Interface->text(QAccessible::Name), Entry.Spoken);
    EXPECT_EQ(Interface->text(QAccessible::Accelerator), Entry.Keys);
    QAccessibleActionInterface* Actions = Interface->actionInterface();
    ASSERT_NE(Actions, nullptr);
    const QStringList Names = Actions->actionNames();
    EXPECT_EQ(Actions->keyBindingsForAction(Names.value(0)).join(u';'), Entry.Binding);
  }
  // The same entries as the menu bar and the menus list them.
  QStringList Names;
  for (const Node& N : Tree(Window->menuBar())) Names.append(N.Name);
  // Each menu is named by the entry that opens it.
  EXPECT_EQ(Names, QStringList({"", "File", "File", "Load", "", "Exit", "Encryption", "Encryption",
                                "Encrypt", "Decrypt", "About"}));
}

// The window worked as a user without a mouse works it: the menus by their
// shortcuts or by their mnemonics, the key typed where the focus is.
// A screen reader reads a line as runs of equal attributes, each from its
// start to its end, the next run asked for at the end of the last: the runs
// of the key box give its whole text, masked or shown.
TEST_F(AccessibilityTest, TheKeyBoxsAttributeRunsCoverItsWholeText) {
  MakeFile("a.txt", "plain");
  StartActive(PathOf("a.txt").toUtf8());
  TypeKey(QStringLiteral("Qz7Xj4Wv"));
  auto* Box = Get<QLineEdit>("txtPassword");
  for (const bool Shown : {false, true}) {
    Get<QCheckBox>("Check1")->setChecked(Shown);
    QAccessibleTextInterface* Text = QAccessible::queryAccessibleInterface(Box)->textInterface();
    ASSERT_NE(Text, nullptr);
    QString Read;
    for (int Offset = 0; Offset < Text->characterCount();) {
      int Start = -1, End = -1;
      Text->attributes(Offset, &Start, &End);
      ASSERT_LE(Start, Offset);
      ASSERT_GT(End, Offset) << "a run that ends where it begins, at " << Offset;
      Read += Text->text(Offset, End);
      Offset = End;
    }
    EXPECT_EQ(Read, Shown ? QStringLiteral("Qz7Xj4Wv") : QString(8, QLatin1Char('*')));
  }
}

TEST_F(AccessibilityTest, LoadKeyAndEncryptWorkFromTheKeyboardAlone) {
  const std::function<void(const char*, Qt::Key)> ByShortcut = [this](const char*, Qt::Key Key) {
    QTest::keyClick(Focused() != nullptr ? Focused() : Window.get(), Key, Qt::ControlModifier);
  };
  const std::function<void(const char*, Qt::Key)> ByMnemonic = [this](const char* Menu, Qt::Key) {
    // Alt and the menu's letter open it; the entry's letter runs it.
    const Qt::Key MenuKey = Menu[0] == 'F' ? Qt::Key_F : Qt::Key_E;
    QTest::keyClick(Focused() != nullptr ? Focused() : Window.get(), MenuKey, Qt::AltModifier);
    QWidget* Popup = QApplication::activePopupWidget();
    ASSERT_NE(Popup, nullptr);
    QTest::keyClick(Popup, Menu[0] == 'F' ? Qt::Key_L : Qt::Key_E);
  };
  for (const auto& Press : {ByShortcut, ByMnemonic}) {
    MakeFile("a.txt", "plain");
    StartActive();
    Dialogs.Choices.push_back({PathOf("a.txt"), "a.txt"});
    Press("File", Qt::Key_A);
    ASSERT_EQ(State().Label4, "a.txt");
    ASSERT_EQ(Focused(), Get<QWidget>("txtPassword"));
    QTest::keyClicks(Focused(), "key");
    // Tab goes through the key box and See key and back.
    QTest::keyClick(Focused(), Qt::Key_Tab);
    EXPECT_EQ(Focused(), Get<QWidget>("Check1"));
    QTest::keyClick(Focused(), Qt::Key_Tab);
    ASSERT_EQ(Focused(), Get<QWidget>("txtPassword"));
    Press("Encryption", Qt::Key_E);
    EXPECT_EQ(State().lblMessage, "Encrypted file:");
    EXPECT_EQ(Listing(), QStringList({"a.txt.qnm"}));
    EXPECT_NE(Contents(PathOf("a.txt.qnm")).left(5), "plain");
    EXPECT_TRUE(Dialogs.Messages.empty());
    Window.reset();
    QFile::remove(PathOf("a.txt.qnm"));
  }
}
