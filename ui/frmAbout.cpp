/*
 * Builds the about box: two wrapped texts on the program and its cipher's speed, an Ok button that
 * accepts the dialog, a grey rule, a lock picture and a version line, each at a fixed place given
 * in twips. The constructor then marks these parts for assistive tools, gives the button the focus
 * and centres the box.
 */
#include "ui/frmAbout.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "core/ProgramVersion.h"
#include "ui/ClassicFont.h"
#include "ui/LockPicture.h"
#include "ui/TextColour.h"
#include "ui/Twips.h"
#include "ui/WindowPlacement.h"
#include "ui/accessible/AccessibleParts.h"

namespace {

// The setup every label of the box shares: the classic font, top-left alignment and word wrap; a
// caller that needs one line turns wrapping off afterwards, as lblDisclaimer does.
QLabel* MakeLabel(QWidget* Parent, const char* Name, const QRect& Where) {
  auto* Label = new QLabel(Parent);
  Label->setObjectName(QString::fromLatin1(Name));
  Label->setGeometry(Where);
  Label->setFont(ClassicFont(false));
  Label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Label->setWordWrap(true);
  return Label;
}

}  // namespace

QString frmAbout::DescriptionText() {
  return QStringLiteral(
      "This application is free to use and distribute for lawful tasks, without any guarantee "
      "or responsibility. "
      "This application uses the SERPENT multiblock encrytion algorithm with 'bit-slicing' "
      "technique 128 bits block size. "
      "Supports 128, 192 and 256 bits length key sizes. "
      "Serpent, by Anderson, Biham and Knudsen, was the strongest public algorithm of its "
      "day; its estimated lifetime is a century.");
}

QString frmAbout::SpeedText() {
  return QStringLiteral(
      "This Serpent algorithm implementation is indicated for maximum security precise tasks "
      "with small archives, because the very slow process speed.\r\n\r\n"
      "Estimated process times:\r\n"
      "20 kb ---- 10 seconds\r\n"
      "50 kb ---- 60 seconds\r\n"
      "250 kb -- 10 minutes");
}

frmAbout::frmAbout(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("frmAbout"));
  // Closing deletes the box; frmMain holds it in a QPointer and builds a new one once it is gone.
  setAttribute(Qt::WA_DeleteOnClose);
  // A fixed tool window: no taskbar entry, no minimize or maximize button.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setWindowTitle(QStringLiteral("Quenmire"));
  setWindowIcon(LockIcon());
  setModal(false);
  // The size is fixed from twips, so the labels' twip positions below always fit inside it.
  setFixedSize(Px(5490), Px(4860));

  MakeLabel(this, "Label1", TwipRect(240, 240, 4935, 1575))->setText(DescriptionText());
  MakeLabel(this, "Label2", TwipRect(240, 1800, 4935, 1575))->setText(SpeedText());

  auto* cmdOK = new QPushButton(QStringLiteral("Ok"), this);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  cmdOK->setGeometry(TwipRect(4080, 3600, 1065, 345));
  // As the default button, Enter presses Ok from anywhere in the box.
  cmdOK->setDefault(true);
  cmdOK->setAutoDefault(true);
  connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

  auto* Line1 = new QFrame(this);
  Line1->setObjectName(QStringLiteral("Line1"));
  Line1->setFrameShape(QFrame::HLine);
  Line1->setFrameShadow(QFrame::Plain);
  Line1->setLineWidth(1);
  // The width is the pixel distance between the two converted ends, both ends included, so the
  // rule runs exactly from where 240 twips lands to where 5160 twips lands; its height is one
  // pixel.
  Line1->setGeometry(QRect(Px(240), Px(4080), Px(5160) - Px(240) + 1, 1));
  SetTextColour(Line1, QColor(128, 128, 128));

  auto* Image2 = new QLabel(this);
  Image2->setObjectName(QStringLiteral("Image2"));
  Image2->setGeometry(TwipRect(240, 4275, 360, 360));
  Image2->setPixmap(LockPicture(24));

  auto* lblDisclaimer = MakeLabel(this, "lblDisclaimer", TwipRect(840, 4375, 4035, 210));
  // Kept on one line. With a major version 1 and minor 5 the text reads "Quenmire 01.05", and the
  // accessible name below swaps its space for " version ", giving "Quenmire version 01.05".
  lblDisclaimer->setWordWrap(false);
  // The version as the about box has always shown it: two digits each.
  lblDisclaimer->setText(QStringLiteral("Quenmire %1.%2")
                             .arg(quenmire::ProgramVersionMajor, 2, 10, QLatin1Char('0'))
                             .arg(quenmire::ProgramVersionMinor, 2, 10, QLatin1Char('0')));
  SetTextColour(lblDisclaimer, Qt::black);
  // A screen reader reads a dialog's texts of three words or more only.
  lblDisclaimer->setAccessibleName(
      lblDisclaimer->text().replace(QLatin1Char(' '), QStringLiteral(" version ")));

  // Read out as the texts, the button and the version, in that order; the
  // line and the picture say nothing.
  setAccessibleName(QStringLiteral("About Quenmire"));
  cmdOK->setAccessibleDescription(QStringLiteral("Closes this box"));
  LeaveOutOfTree(Line1);
  LeaveOutOfTree(Image2);
  // With the line and the picture left out, the dialog lists only the two texts, the button and
  // the version line.
  ListShownChildrenOnly(this, QAccessible::Dialog);

  cmdOK->setFocus();
  // Centred last, once the fixed size is set, so the centring uses the final size.
  CentreOnScreen(this);
}
