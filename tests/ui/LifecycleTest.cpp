// Exit, and closing the window, also in the middle of a command: the program
// ends, every window closes, and the file stays exactly as it was.
#include <QCheckBox>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <functional>

#include "tests/ui/MainWindowFixture.h"
#include "tests/ui/QtPrinting.h"
#include "ui/frmAbout.h"

class LifecycleTest : public MainWindowFixture {
 protected:
  // Runs the event loop as the program does, with Act run once it has
  // started. True when the loop ended on its own (the program ended); false
  // when it was still running after a generous wait.
  bool ProgramEndsAfter(const std::function<void()>& Act) {
    bool TimedOut = false;
    QTimer::singleShot(0, Window.get(), Act);
    QTimer Watchdog;
    Watchdog.setSingleShot(true);
    QObject::connect(&Watchdog, &QTimer::timeout, [&] {
      TimedOut = true;
      QCoreApplication::exit(1);
    });
    Watchdog.start(10000);
    const int Code = QCoreApplication::exec();
    return !TimedOut && Code == 0;
  }
};

TEST_F(LifecycleTest, ExitEndsTheProgram) {
  Start();
  Trigger("mnuAyuda");
  EXPECT_TRUE(ProgramEndsAfter([this] { Trigger("mnuSalir"); }));
}

TEST_F(LifecycleTest, ClosingTheWindowEndsTheProgram) {
  Start();
  EXPECT_TRUE(ProgramEndsAfter([this] { Window->close(); }));
}

TEST_F(LifecycleTest, ClosingTheWindowDuringACommandEndsTheProgram) {
  const QByteArray Plain(256 * 1024, 'p');
  MakeFile("big.bin", Plain);
  Start();
  Load("big.bin");
  TypeKey("key");
  EXPECT_TRUE(ProgramEndsAfter([this] {
    // Runs at the engine's first event pump.
    QTimer::singleShot(0, Window.get(), [this] { Window->close(); });
    Trigger("mnuEnc");
  }));
  EXPECT_EQ(Listing(), QStringList({"big.bin"}));
  EXPECT_EQ(Contents(PathOf("big.bin")), Plain);
}

TEST_F(LifecycleTest, ExitClosesTheAboutBoxAndTheWindow) {
  Start();
  Trigger("mnuAyuda");
  QPointer<frmAbout> About = Window->findChild<frmAbout*>();
  ASSERT_FALSE(About.isNull());
  Trigger("mnuSalir");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(About.isNull());
  EXPECT_FALSE(Window->isVisible());
}

TEST_F(LifecycleTest, ClosingTheWindowClosesTheAboutBox) {
  Start();
  Trigger("mnuAyuda");
  QPointer<frmAbout> About = Window->findChild<frmAbout*>();
  Window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(About.isNull());
  EXPECT_FALSE(Window->isVisible());
}

TEST_F(LifecycleTest, ClosingDuringEncryptLeavesTheFileAsItWas) {
  QByteArray Plain(256 * 1024, '\0');
  for (qsizetype I = 0; I < Plain.size(); ++I) Plain[I] = static_cast<char>(I * 7);
  MakeFile("big.bin", Plain);
  Start();
  Load("big.bin");
  TypeKey("key");
  Trigger("mnuAyuda");
  QPointer<frmAbout> About = Window->findChild<frmAbout*>();
  bool WasRunning = false;
  // Runs at the engine's first event pump.
  QTimer::singleShot(0, Window.get(), [&] {
    WasRunning = Window->CommandRunning();
    Window->close();
  });

  Trigger("mnuEnc");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(WasRunning);
  EXPECT_FALSE(Window->isVisible());
  EXPECT_TRUE(About.isNull());
  EXPECT_FALSE(Window->CommandRunning());
  EXPECT_TRUE(Dialogs.Messages.empty());
  EXPECT_NE(State().lblMessage, "Encrypted file:");
  EXPECT_EQ(Listing(), QStringList({"big.bin"}));
  EXPECT_EQ(Contents(PathOf("big.bin")), Plain);
}

TEST_F(LifecycleTest, ClosingDuringTheFullDecryptionLeavesTheFileEncrypted) {
  MakeFile("big.bin", QByteArray(64 * 1024, 'z'));
  Start();
  Load("big.bin");
  TypeKey("key");
  Trigger("mnuEnc");
  ASSERT_EQ(State().lblMessage, "Encrypted file:");
  const QByteArray Cipher = Contents(PathOf("big.bin.qnm"));
  QObject::connect(Get<QCheckBox>("Check2"), &QCheckBox::toggled, Window.get(), [&](bool On) {
    if (On) Window->close();
  });

  Trigger("mnuDes");
  EXPECT_FALSE(Window->isVisible());
  EXPECT_TRUE(Dialogs.Messages.empty());
  EXPECT_NE(State().lblMessage, "Decrypted file:");
  EXPECT_EQ(Listing(), QStringList({"big.bin.qnm"}));
  EXPECT_EQ(Contents(PathOf("big.bin.qnm")), Cipher);
}
