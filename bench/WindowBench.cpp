// The desktop window's Encrypt on a 64 MiB file, beside the command-line
// case on a file of the same size, so that one run shows what the window
// (its progress bar, label and event handling while the command runs) adds
// to the file command. Timed from the Ctrl+E key press until the command has
// ended. The window runs on the environment's display (X11 when DISPLAY is
// set), or on Qt's offscreen platform when there is none.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "bench/BenchFiles.h"
#include "ui/DialogService.h"
#include "ui/frmMain.h"

namespace {

// A message box during the command means it failed; none may block the run.
class CountedDialogs : public DialogService {
 public:
  int Shown = 0;
  void ShowMessage(QWidget*, QMessageBox::Icon, const QString&, const QString&) override {
    ++Shown;
  }
  ChosenFile ChooseFile(QWidget*, const QString&) override { return {}; }
};

// The application object of the whole run. It is made once and never
// destroyed: a second QApplication in one process is not supported on every
// platform, and the benchmark calls this case several times.
void MakeApplication() {
  static int Count = 1;
  static char Name[] = "quenmire_bench";
  static char* Arguments[] = {Name, nullptr};
  if (QCoreApplication::instance() != nullptr) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  new QApplication(Count, Arguments);
}

void WindowEncryptFile(benchmark::State& State) {
  MakeApplication();
  BenchFolder Folder;
  const std::string Plain = Folder / "data";
  WriteRandomFile(Plain, State.range(0));
  State.SetLabel(QApplication::platformName().toStdString());
  for (auto _ : State) {
    CountedDialogs Dialogs;
    frmMain Window(Dialogs, QByteArray::fromStdString(Plain));
    Window.show();
    auto* Key = Window.findChild<QLineEdit*>(QStringLiteral("txtPassword"));
    auto* Message = Window.findChild<QLabel*>(QStringLiteral("lblMessage"));
    // Shortcuts reach only the active window; on a display without a window
    // manager nobody else makes it active.
    Window.activateWindow();
    if (!QTest::qWaitForWindowActive(&Window) || Key == nullptr || Message == nullptr ||
        !Key->isVisible()) {
      State.SkipWithError("the window did not load the file");
      break;
    }
    QTest::keyClicks(Key, QStringLiteral("bench key of thirty-two chars!!!"));
    const auto Start = std::chrono::steady_clock::now();
    QTest::keyClick(Key, Qt::Key_E, Qt::ControlModifier);
    const std::chrono::duration<double> Took = std::chrono::steady_clock::now() - Start;
    State.SetIterationTime(Took.count());
    if (Message->text() != QStringLiteral("Encrypted file:") || Dialogs.Shown != 0) {
      State.SkipWithError("the window's Encrypt failed");
      break;
    }
    std::filesystem::rename(Plain + ".qnm", Plain);
  }
  State.SetBytesProcessed(State.iterations() * State.range(0));
}

BENCHMARK(WindowEncryptFile)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Arg(64 * MiB)
    ->Iterations(1);

}  // namespace
