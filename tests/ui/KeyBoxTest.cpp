// The key box: mask, See key, length limit, tab order, and the menu
// shortcuts while it has the focus.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include "MainWindowFixture.h"
#include "QtPrinting.h"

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
