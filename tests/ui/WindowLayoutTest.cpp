// The main window's fixed frame, captions and menus.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>

#include "tests/ui/MainWindowFixture.h"
#include "tests/ui/QtPrinting.h"
#include "ui/Twips.h"

using WindowLayoutTest = MainWindowFixture;

TEST_F(WindowLayoutTest, IsAFixedWindowWithMinimizeButNoMaximize) {
  Start();
  EXPECT_EQ(Window->windowTitle(), "Quenmire");
  EXPECT_TRUE(Window->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(Window->windowFlags() & Qt::WindowMaximizeButtonHint);
  // Equal minimum and maximum sizes keep the user from resizing the window. Together with the
  // absent maximize hint, this makes the frame fixed.
  EXPECT_EQ(Window->minimumSize(), Window->maximumSize());
  EXPECT_EQ(Window->centralWidget()->size(), QSize(Px(5445), Px(2775)));
  EXPECT_FALSE(Window->windowIcon().isNull());
}

TEST_F(WindowLayoutTest, MenusHaveTheirCaptionsAndShortcuts) {
  Start();
  const struct {
    const char* Name;
    const char* Caption;
    const char* Shortcut;
  } Entries[] = {
      {"mnuFileOpen", "&Load     ", "Ctrl+A"},
      {"mnuSalir", "&Exit", "Ctrl+Q"},
      {"mnuEnc", "&Encrypt     ", "Ctrl+E"},
      {"mnuDes", "&Decrypt", "Ctrl+D"},
      {"mnuAyuda", "&About", ""},
  };
  // Captions are compared with their trailing blanks. Shortcuts are compared in QKeySequence's
  // portable text form, where an empty string means the entry has no shortcut.
  for (const auto& Entry : Entries) {
    auto* Action = Get<QAction>(Entry.Name);
    // Get has already reported the missing name. The ASSERT ends the test before a null action's
    // text would be read.
    ASSERT_NE(Action, nullptr);
    EXPECT_EQ(Action->text(), Entry.Caption) << Entry.Name;
    EXPECT_EQ(Action->shortcut().toString(), Entry.Shortcut) << Entry.Name;
  }
  EXPECT_EQ(Get<QMenu>("mnuFile")->title(), "&File");
  EXPECT_EQ(Get<QMenu>("Menu")->title(), "&Encryption");
  EXPECT_TRUE(Get<QAction>("mnuSepara")->isSeparator());
  // The File menu holds exactly these three entries in this order, with the separator between Load
  // and Exit.
  const QList<QAction*> FileEntries = Get<QMenu>("mnuFile")->actions();
  EXPECT_EQ(FileEntries, QList<QAction*>({Get<QAction>("mnuFileOpen"), Get<QAction>("mnuSepara"),
                                          Get<QAction>("mnuSalir")}));
}

TEST_F(WindowLayoutTest, ControlsHaveTheirNamesAndFixedProperties) {
  Start();
  // Get itself flags any control that cannot be found, so this loop checks only that every listed
  // control exists.
  for (const char* Name :
       {"Frame1", "Label1", "txtFileName", "Label4", "lblPassword", "Label3", "Check1",
        "txtPassword", "Check2", "ProgressBar1", "Label2", "lblMessage", "Label5"})
    EXPECT_NE(Get<QWidget>(Name), nullptr) << Name;
  // The key box accepts at most 32 characters and starts masked.
  EXPECT_EQ(Get<QLineEdit>("txtPassword")->maxLength(), 32);
  EXPECT_EQ(Get<QLineEdit>("txtPassword")->echoMode(), QLineEdit::Password);
  EXPECT_EQ(Get<QProgressBar>("ProgressBar1")->minimum(), 0);
  EXPECT_EQ(Get<QProgressBar>("ProgressBar1")->maximum(), 100);
  EXPECT_EQ(Get<QLabel>("Label3")->text(), "See key  ");
  EXPECT_EQ(Get<QLabel>("lblPassword")->text(), "Key:");
  // The message label starts with dark grey window text, compared by its exact RGB value.
  EXPECT_EQ(Get<QLabel>("lblMessage")->palette().color(QPalette::WindowText), QColor(64, 64, 64));
  EXPECT_TRUE(Get<QLabel>("Label1")->font().bold());
  EXPECT_TRUE(Get<QLabel>("lblMessage")->font().bold());
  EXPECT_TRUE(Get<QLabel>("lblPassword")->font().bold());
  // Whole rectangles are compared, so any change in position or size fails.
  EXPECT_EQ(Get<QWidget>("txtPassword")->geometry(), TwipRect(240, 1040, 4890, 285));
  EXPECT_EQ(Get<QWidget>("ProgressBar1")->geometry(), TwipRect(240, 1640, 4340, 255));
}
