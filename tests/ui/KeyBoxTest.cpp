// The key box: mask, See key, length limit, tab order, and the menu
// shortcuts while it has the focus.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include "tests/ui/MainWindowFixture.h"
#include "tests/ui/QtPrinting.h"

class KeyBoxTest : public MainWindowFixture {
 protected:
  void StartLoaded() {
    MakeFile("a.txt", "plain");
    Start();
    Load("a.txt");
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    Key = Get<QLineEdit>("txtPassword");
    ASSERT_TRUE(Key->hasFocus());
  }
  QLineEdit* Key = nullptr;
};

TEST_F(KeyBoxTest, SeeKeyShowsTheKeyAndHidesItAgainBehindStars) {
  StartLoaded();
  TypeKey("Abc 9");
  EXPECT_EQ(Key->displayText(), "*****");
  auto* Check1 = Get<QCheckBox>("Check1");
  QTest::mouseClick(Check1, Qt::LeftButton);
  EXPECT_EQ(Key->displayText(), "Abc 9");
  QTest::mouseClick(Check1, Qt::LeftButton);
  EXPECT_EQ(Key->displayText(), "*****");
  EXPECT_EQ(Key->text(), "Abc 9");
}

TEST_F(KeyBoxTest, HoldsAtMost32CharactersTypedOrPasted) {
  StartLoaded();
  const QString Long = "0123456789abcdefghijklmnopqrstuvwxyzABCD";  // 40 characters
  TypeKey(Long);
  EXPECT_EQ(Key->text(), Long.left(32));

  Key->clear();
  QApplication::clipboard()->setText(Long);
  QTest::keyClick(Key, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Key->text(), Long.left(32));
}

TEST_F(KeyBoxTest, TabGoesFromTheKeyToSeeKey) {
  StartLoaded();
  QTest::keyClick(Key, Qt::Key_Tab);
  EXPECT_TRUE(Get<QCheckBox>("Check1")->hasFocus());
}

// A user types the key and presses the shortcut at once, in the key box.
TEST_F(KeyBoxTest, EncryptAndDecryptShortcutsWorkFromTheKeyBox) {
  StartLoaded();
  TypeKey("key");
  QTest::keyClick(Key, Qt::Key_E, Qt::ControlModifier);
  EXPECT_EQ(State().lblMessage, "Encrypted file:");
  EXPECT_EQ(Key->text(), "key");
  ASSERT_TRUE(Key->hasFocus());
  QTest::keyClick(Key, Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(State().lblMessage, "Decrypted file:");
  EXPECT_EQ(Key->text(), "key");
  EXPECT_TRUE(Dialogs.Messages.empty());
}

TEST_F(KeyBoxTest, LoadAndExitShortcutsWorkFromTheKeyBox) {
  StartLoaded();
  TypeKey("key");
  QTest::keyClick(Key, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(Dialogs.ChooseCalls, 2);
  EXPECT_EQ(Key->text(), "key");
  EXPECT_EQ(Key->selectedText(), "");

  QTest::keyClick(Key, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(Window->isVisible());
}

TEST_F(KeyBoxTest, OtherEditingKeysStillWorkInTheKeyBox) {
  StartLoaded();
  TypeKey("abcd");
  QTest::keyClick(Key, Qt::Key_Home);
  QTest::keyClick(Key, Qt::Key_Delete);
  QTest::keyClick(Key, Qt::Key_End);
  QTest::keyClick(Key, Qt::Key_Backspace);
  EXPECT_EQ(Key->text(), "bc");
}

// The key lives in storage of its own (far larger than a key: Qt's own
// texts are just large enough) while it is typed, deleted, typed or pasted
// over, so that no copy is left in storage given back; once the box is
// emptied, Undo does not bring the key back.
TEST_F(KeyBoxTest, TheKeyStaysInItsOwnStorageAndAnEmptiedBoxForgetsIt) {
  StartLoaded();
  const auto OwnStorage = [this] { return Key->text().capacity() >= 256; };
  const auto SelectAll = [this] {  // Ctrl+A loads a file
    QTest::keyClick(Key, Qt::Key_Home);
    QTest::keyClick(Key, Qt::Key_End, Qt::ShiftModifier);
  };
  TypeKey("0123456789abcdefghijklmnopqrstuv");  // 32 characters
  EXPECT_TRUE(OwnStorage()) << "typed";
  QTest::keyClick(Key, Qt::Key_Backspace);
  QTest::keyClick(Key, Qt::Key_Home);
  QTest::keyClicks(Key, "X");
  EXPECT_TRUE(OwnStorage()) << "typed at the start";
  SelectAll();
  QTest::keyClicks(Key, "Y");
  EXPECT_EQ(Key->text(), "Y");
  EXPECT_TRUE(OwnStorage()) << "typed over";
  QApplication::clipboard()->setText("pasted");
  SelectAll();
  QTest::keyClick(Key, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Key->text(), "pasted");
  EXPECT_TRUE(OwnStorage()) << "pasted over";
  QTest::keyClick(Key, Qt::Key_Home);
  QTest::keyClicks(Key, "Z");
  EXPECT_TRUE(OwnStorage()) << "typed at the start again";

  for (const bool Selected : {true, false}) {
    if (Selected) {
      SelectAll();
      QTest::keyClick(Key, Qt::Key_Backspace);
    } else {
      TypeKey("k");
      QTest::keyClick(Key, Qt::Key_End);
      QTest::keyClick(Key, Qt::Key_Backspace);
    }
    ASSERT_EQ(Key->text(), "");
    QTest::keyClick(Key, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Key->text(), "") << "Undo brought the key back";
    EXPECT_FALSE(Key->isUndoAvailable());
    EXPECT_TRUE(OwnStorage()) << "emptied";
  }
}
