// "Generate a strong key" when the kernel's random source fails: a message
// box says so and the key box keeps what it held. The failure is made with
// a seccomp filter that fails getrandom() with EIO for the rest of the
// process, which is why this test has an executable of its own.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QWindow>
#include <cerrno>
#include <cstddef>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/random.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "tests/ui/MainWindowFixture.h"
#include "tests/ui/QtPrinting.h"

namespace {

// Every thread of the process gets EIO from getrandom() from now on. The
// filter looks at the call's number only: this process makes no calls of
// another architecture.
bool FailGetrandom() {
  sock_filter Program[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_getrandom, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EIO & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog Filter{static_cast<unsigned short>(std::size(Program)), Program};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
  return syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &Filter) == 0;
}

}  // namespace

using RandomSourceFailureTest = MainWindowFixture;

TEST_F(RandomSourceFailureTest, GenerateAStrongKeyShowsAMessageAndLeavesTheBoxAsItWas) {
  MakeFile("a.txt", "plain");
  Start();
  Load("a.txt");
  auto* Key = Get<QLineEdit>("txtPassword");
  auto* SeeKey = Get<QCheckBox>("Check1");
  TypeKey("typed before");
  const QString ToolTip = Key->toolTip();

  ASSERT_TRUE(FailGetrandom()) << "seccomp filter refused, errno " << errno;
  unsigned char Byte = 0;
  ASSERT_EQ(getrandom(&Byte, 1, 0), -1);
  ASSERT_EQ(errno, EIO);

  QTest::mouseClick(Window->windowHandle(), Qt::RightButton, {},
                    Key->mapTo(Window.get(), QPoint(20, Key->height() / 2)));
  auto* Menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(Menu, nullptr);
  QAction* Generate = nullptr;
  for (QAction* Entry : Menu->actions())
    if (Entry->text() == "Generate a strong key") Generate = Entry;
  ASSERT_NE(Generate, nullptr);
  QTest::mouseClick(Menu, Qt::LeftButton, {}, Menu->actionGeometry(Generate).center());

  ASSERT_EQ(Dialogs.Messages.size(), 1u);
  const FakeDialogs::Message& Shown = Dialogs.Messages[0];
  EXPECT_EQ(Shown.Icon, QMessageBox::Critical);
  EXPECT_TRUE(Shown.Text.startsWith("No key could be generated")) << Shown.Text.toStdString();
  EXPECT_TRUE(Shown.Text.contains("random source")) << Shown.Text.toStdString();
  EXPECT_TRUE(Shown.Text.contains("The key box is unchanged.")) << Shown.Text.toStdString();
  EXPECT_FALSE(Shown.Text.contains("typed before"));
  EXPECT_EQ(Key->text(), "typed before");
  EXPECT_FALSE(SeeKey->isChecked());
  EXPECT_EQ(Key->echoMode(), QLineEdit::Password);
  EXPECT_EQ(Key->toolTip(), ToolTip);
}
