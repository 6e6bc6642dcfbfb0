/*
 * Checks the About window opened by the mnuAyuda action: its texts, that it is a modeless
 * fixed-size tool window, that opening it again reuses the one instance, and that each way of
 * closing deletes it so the next opening builds a new one.
 */
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "tests/ui/MainWindowFixture.h"
#include "tests/ui/QtPrinting.h"
#include "ui/Twips.h"
#include "ui/frmAbout.h"

class AboutTest : public MainWindowFixture {
 protected:
  // findChild gives null when no About window exists, and Count shows whether more than one was
  // ever created.
  frmAbout* Shown() const { return Window->findChild<frmAbout*>(); }
  int Count() const { return static_cast<int>(Window->findChildren<frmAbout*>().size()); }
  static void DeleteClosed() {
    // Processing pending deferred deletions now lets QPointer checks see a closed window gone
    // without running an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

TEST_F(AboutTest, ShowsTheTextsWordForWord) {
  Start();
  Trigger("mnuAyuda");
  frmAbout* About = Shown();
  ASSERT_NE(About, nullptr);
  EXPECT_TRUE(About->isVisible());
  EXPECT_EQ(About->windowTitle(), "Quenmire");
  // Label1 is checked with contains, so only these two sentences must appear word for word.
  const QString Label1 = About->findChild<QLabel*>("Label1")->text();
  EXPECT_TRUE(
      Label1.contains("This application uses the SERPENT multiblock encrytion algorithm "
                      "with 'bit-slicing' technique 128 bits block size."));
  EXPECT_TRUE(Label1.contains("Supports 128, 192 and 256 bits length key sizes."));
  // Label2 must match exactly, including its \r\n line breaks.
  EXPECT_EQ(About->findChild<QLabel*>("Label2")->text(),
            "This Serpent algorithm implementation is indicated for maximum security precise "
            "tasks with small archives, because the very slow process speed.\r\n\r\n"
            "Estimated process times:\r\n"
            "20 kb ---- 10 seconds\r\n"
            "50 kb ---- 60 seconds\r\n"
            "250 kb -- 10 minutes");
  EXPECT_EQ(About->findChild<QLabel*>("lblDisclaimer")->text(), "Quenmire 07.10");
  auto* Ok = About->findChild<QPushButton*>("cmdOK");
  ASSERT_NE(Ok, nullptr);
  EXPECT_EQ(Ok->text(), "Ok");
  EXPECT_TRUE(Ok->isDefault());
  EXPECT_FALSE(About->findChild<QLabel*>("Image2")->pixmap().isNull());
  EXPECT_NE(About->findChild<QWidget*>("Line1"), nullptr);
}

// Modeless, without a taskbar entry, fixed size, no minimize or maximize.
TEST_F(AboutTest, IsAFixedModelessToolWindow) {
  Start();
  Trigger("mnuAyuda");
  frmAbout* About = Shown();
  ASSERT_NE(About, nullptr);
  EXPECT_FALSE(About->isModal());
  // Masking out the window type separates Qt::Tool from the hint flags checked next.
  EXPECT_EQ(About->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
  EXPECT_FALSE(About->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(About->windowFlags() & Qt::WindowMaximizeButtonHint);
  // Sizes are given in twips and passed through Px; equal minimum and maximum sizes keep the
  // window from being resized.
  EXPECT_EQ(About->size(), QSize(Px(5490), Px(4860)));
  EXPECT_EQ(About->minimumSize(), About->maximumSize());
  EXPECT_TRUE(Window->isEnabled());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(AboutTest, ThereIsOnlyOneAndAboutBringsItBack) {
  Start();
  Trigger("mnuAyuda");
  // QPointer becomes null if the window is deleted, so the checks below cannot touch a dangling
  // pointer.
  QPointer<frmAbout> First = Shown();
  Trigger("mnuAyuda");
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(Shown(), First.data());
  EXPECT_TRUE(First->isVisible());
}

TEST_F(AboutTest, OkEnterAndEscCloseItAndAboutLoadsItAfresh) {
  Start();
  const std::function<void(frmAbout*)> Closers[] = {
      [](frmAbout* A) { QTest::mouseClick(A->findChild<QPushButton*>("cmdOK"), Qt::LeftButton); },
      [](frmAbout* A) { QTest::keyClick(A, Qt::Key_Escape); },
      [](frmAbout* A) { QTest::keyClick(A, Qt::Key_Return); },
      [](frmAbout* A) { A->close(); },
  };
  // Each closer works on a freshly opened window, so one failed deletion shows up as a count above
  // zero.
  for (const auto& Close : Closers) {
    Trigger("mnuAyuda");
    QPointer<frmAbout> About = Shown();
    ASSERT_FALSE(About.isNull());
    Close(About);
    DeleteClosed();
    EXPECT_TRUE(About.isNull());
    EXPECT_EQ(Count(), 0);
  }
  Trigger("mnuAyuda");
  ASSERT_EQ(Count(), 1);
  // The reopened window is a new instance whose texts are loaded again.
  EXPECT_TRUE(Shown()->findChild<QLabel*>("Label2")->text().startsWith("This Serpent algorithm"));
}
