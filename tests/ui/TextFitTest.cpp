// Every text a label of the two windows shows fits inside the label in the
// windows' font: nothing is cut off at the right or at the bottom.
#include <QLabel>

#include "tests/ui/MainWindowFixture.h"
#include "tests/ui/QtPrinting.h"
#include "ui/WindowTexts.h"
#include "ui/frmAbout.h"

namespace {

// Whether Label, holding Text, shows all of it.
::testing::AssertionResult ShowsWhole(QLabel* Label, const QString& Text) {
  Label->setText(Text);
  const QSize Needed = Label->wordWrap()
                           ? QSize(Label->width(), Label->heightForWidth(Label->width()))
                           : Label->sizeHint();
  if (Needed.width() <= Label->width() && Needed.height() <= Label->height())
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << Label->objectName().toStdString() << " is " << Label->width() << "x" << Label->height()
         << " but \"" << Text.toStdString() << "\" needs " << Needed.width() << "x"
         << Needed.height();
}

}  // namespace

using TextFitTest = MainWindowFixture;

TEST_F(TextFitTest, MainWindowTextsFitTheirLabels) {
  Start();
  // Every caption the window takes from its list of captions.
  for (const auto& Caption : WindowTexts::Captions) {
    EXPECT_TRUE(ShowsWhole(Get<QLabel>(Caption.Label), WindowTexts::Text(Caption.Text)));
  }
  // What the engine and the file names put there.
  const struct {
    const char* Label;
    QStringList Texts;
  } Cases[] = {
      {"Label2", {"0 %", "55 %", "100 %"}},
      {"Label4", {"quarterly report 2024 (final).ods.qnm"}},
      {"Label5", {"quarterly report 2024 (final).ods.qnm"}},
  };
  for (const auto& Case : Cases) {
    auto* Label = Get<QLabel>(Case.Label);
    for (const QString& Text : Case.Texts) EXPECT_TRUE(ShowsWhole(Label, Text));
  }
}

TEST_F(TextFitTest, AboutBoxTextsFitTheirLabels) {
  Start();
  Trigger("mnuAyuda");
  auto* About = Window->findChild<frmAbout*>();
  ASSERT_NE(About, nullptr);
  for (const char* Name : {"Label1", "Label2", "lblDisclaimer"}) {
    auto* Label = About->findChild<QLabel*>(Name);
    ASSERT_NE(Label, nullptr) << Name;
    EXPECT_TRUE(ShowsWhole(Label, Label->text()));
  }
}
