#include <gtest/gtest.h>

#include <QApplication>

namespace {

// The offscreen platform cannot raise windows and says so each time the about
// box is brought to the front, nor grab the keyboard, which it says each time
// a context menu opens; everything else goes to the usual output.
const QtMessageHandler DefaultHandler = qInstallMessageHandler(nullptr);

void QuietHandler(QtMsgType Type, const QMessageLogContext& Context, const QString& Text) {
  if (Text == QLatin1String("This plugin does not support raise()") ||
      Text == QLatin1String("This plugin does not support grabbing the keyboard"))
    return;
  DefaultHandler(Type, Context, Text);
}

}  // namespace

// The widget tests run on Qt's offscreen platform unless told otherwise.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(QuietHandler);
  QApplication App(argc, argv);
  return RUN_ALL_TESTS();
}
