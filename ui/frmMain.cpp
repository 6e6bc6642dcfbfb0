/*
 * Builds the main window's controls and menus at fixed twip positions and wires each menu entry to
 * its command method. The constructor runs the steps in an order in which each uses what the one
 * before made: controls, menus, the descriptions for assistive tools, the key box's strength
 * watch, then sizing, centring and the start-up argument. The controls start with the key controls
 * hidden, the Encryption menu disabled and the progress display empty; StartWith then applies the
 * argument.
 */
#include "ui/frmMain.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>

#include "core/format/FormatFacts.h"
#include "ui/ClassicFont.h"
#include "ui/FileNameBox.h"
#include "ui/LockPicture.h"
#include "ui/ShortcutPassThrough.h"
#include "ui/TextColour.h"
#include "ui/Twips.h"
#include "ui/WindowPlacement.h"
#include "ui/WindowTexts.h"
#include "ui/frmAbout.h"

namespace {

// Names a control, so that it can be found by its object name, and places it; the control comes
// back with its own type, so calls chain on it.
template <typename Control>
Control* Place(Control* Widget, const char* Name, const QRect& Where) {
  Widget->setObjectName(QString::fromLatin1(Name));
  Widget->setGeometry(Where);
  return Widget;
}

// Unlike the about box's labels, these do not wrap unless the caller turns wrapping on.
QLabel* MakeLabel(QWidget* Parent, const char* Name, const QRect& Where, bool Bold) {
  auto* Label = Place(new QLabel(Parent), Name, Where);
  Label->setFont(ClassicFont(Bold));
  Label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return Label;
}

}  // namespace

frmMain::frmMain(DialogService& Dialogs, const QByteArray& Argument, QWidget* Parent)
    : QMainWindow(Parent), Dialogs_(Dialogs) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(QStringLiteral("Quenmire"));
  setWindowIcon(LockIcon());
  // Fixed border: minimize and close, no maximize.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  // Drops arrive through dragEnterEvent and dropEvent.
  setAcceptDrops(true);
  BuildControls();
  BuildMenus();
  // Must come before WatchKeyStrength, which keeps the key box's accessible description set here
  // as KeyBoxDescription_.
  DescribeForAssistiveTools();
  WatchKeyStrength();
  // The window takes the layout's size hint, the fixed central widget plus the menu bar, and
  // cannot be resized; adjustSize applies it now, so CentreOnScreen centres the final size.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  adjustSize();
  CentreOnScreen(this);
  // Runs last, once every control, menu and filter it may change exists.
  StartWith(Argument);
}

frmMain::~frmMain() = default;

void frmMain::BuildControls() {
  auto* Client = new QWidget(this);
  Client->setFixedSize(Px(5445), Px(2775));
  setCentralWidget(Client);

  Frame1 = Place(new QFrame(Client), "Frame1", TwipRect(10, 0, 5435, 1535));
  Frame1->setFrameStyle(QFrame::Box | QFrame::Sunken);

  Label1 = MakeLabel(Frame1, "Label1", TwipRect(240, 165, 3525, 255), true);
  Label1->setText(WindowTexts::Text(WindowTexts::LoadFile));
  SetTextColour(Label1, Qt::black);

  // A background in the button face colour makes the path box look part of the frame; it starts
  // hidden.
  txtFileName = Place(new FileNameBox(Frame1), "txtFileName", TwipRect(2880, 120, 2415, 195));
  QPalette FacePalette = txtFileName->palette();
  FacePalette.setColor(QPalette::Base, FacePalette.color(QPalette::Button));
  txtFileName->setPalette(FacePalette);
  txtFileName->hide();

  Label4 = MakeLabel(Frame1, "Label4", TwipRect(240, 360, 4935, 375), false);
  Label4->setWordWrap(true);

  lblPassword = MakeLabel(Frame1, "lblPassword", TwipRect(240, 800, 765, 195), true);
  lblPassword->setText(WindowTexts::Text(WindowTexts::Key));

  Label3 = MakeLabel(Frame1, "Label3", TwipRect(4000, 800, 855, 240), false);
  Label3->setText(WindowTexts::Text(WindowTexts::SeeKey));
  Label3->setAlignment(Qt::AlignRight | Qt::AlignTop);

  Check1 = Place(new QCheckBox(Frame1), "Check1", TwipRect(4920, 800, 255, 195));

  txtPassword = Place(new QLineEdit(Frame1), "txtPassword", TwipRect(240, 1040, 4890, 285));
  txtPassword->setFont(ClassicFont(false));
  // The box takes no character past the format's longest key; SetKeyBoxText reserves eight times
  // this length.
  txtPassword->setMaxLength(static_cast<int>(quenmire::MaxKeyLength));
  txtPassword->setEchoMode(QLineEdit::Password);
  // A zero mask delay masks each typed character at once instead of showing it for a moment.
  txtPassword->setStyleSheet(
      QStringLiteral("QLineEdit { lineedit-password-character: 42; "
                     "lineedit-password-mask-delay: 0; }"));
  // Check1 is the See-key box: checked, the key shows as typed; GenerateKeyCommand checks it so
  // that a new key can be read.
  connect(Check1, &QCheckBox::toggled, this, [this](bool Checked) {
    txtPassword->setEchoMode(Checked ? QLineEdit::Normal : QLineEdit::Password);
  });
  SetKeyControlsVisible(false);

  // Hidden; the decrypt command sets it through its SetFullDecryption hook, and RunCommand clears
  // it when the command ends.
  Check2 = Place(new QCheckBox(Client), "Check2", TwipRect(0, 1560, 135, 255));
  Check2->hide();

  ProgressBar1 = Place(new QProgressBar(Client), "ProgressBar1", TwipRect(240, 1640, 4340, 255));
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);

  Label2 = MakeLabel(Client, "Label2", TwipRect(4640, 1670, 495, 255), false);
  // The widest percent text must show whole. Where the font is wider than the
  // one the layout was drawn for, the label grows into the free margin on its
  // right.
  Label2->setText(QStringLiteral("100 %"));
  // If the text's size hint is 40 pixels and the twip width gives 33, the label becomes 40 wide; a
  // wider twip width is kept.
  Label2->resize(qMax(Label2->width(), Label2->sizeHint().width()), Label2->height());
  // Emptied once measured: the progress display starts blank.
  Label2->clear();

  lblMessage = MakeLabel(Client, "lblMessage", TwipRect(240, 2000, 3600, 285), true);
  SetTextColour(lblMessage, QColor(64, 64, 64));

  Label5 = MakeLabel(Client, "Label5", TwipRect(240, 2220, 4935, 375), false);
  Label5->setWordWrap(true);

  // The check box sits above the key box, yet the Tab key reaches it after the key box.
  setTabOrder(txtPassword, Check1);
}

void frmMain::BuildMenus() {
  // Names the action and sets its shortcut unless it is the None marker, which the separator and
  // About use.
  auto Entry = [](QAction* Action, const char* Name, QKeyCombination Shortcut) {
    Action->setObjectName(QString::fromLatin1(Name));
    if (Shortcut.key() != Qt::Key_unknown) Action->setShortcut(QKeySequence(Shortcut));
    return Action;
  };
  const QKeyCombination None(Qt::Key_unknown);

  mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
  mnuFile->setObjectName(QStringLiteral("mnuFile"));
  mnuFileOpen =
      Entry(mnuFile->addAction(QStringLiteral("&Load     ")), "mnuFileOpen", Qt::CTRL | Qt::Key_A);
  mnuSepara = Entry(mnuFile->addSeparator(), "mnuSepara", None);
  mnuSalir = Entry(mnuFile->addAction(QStringLiteral("&Exit")), "mnuSalir", Qt::CTRL | Qt::Key_Q);

  Menu = menuBar()->addMenu(QStringLiteral("&Encryption"));
  Menu->setObjectName(QStringLiteral("Menu"));
  mnuEnc = Entry(Menu->addAction(QStringLiteral("&Encrypt     ")), "mnuEnc", Qt::CTRL | Qt::Key_E);
  mnuDes = Entry(Menu->addAction(QStringLiteral("&Decrypt")), "mnuDes", Qt::CTRL | Qt::Key_D);
  // Starts disabled; EncryptCommand and DecryptCommand check both this menu and their entry before
  // they run.
  SetEncryptionMenuEnabled(false);

  // About is an entry on the menu bar itself, not a menu.
  mnuAyuda = Entry(menuBar()->addAction(QStringLiteral("&About")), "mnuAyuda", None);

  connect(mnuFileOpen, &QAction::triggered, this, &frmMain::LoadCommand);
  connect(mnuSalir, &QAction::triggered, this, &frmMain::ExitCommand);
  connect(mnuEnc, &QAction::triggered, this, &frmMain::EncryptCommand);
  connect(mnuDes, &QAction::triggered, this, &frmMain::DecryptCommand);
  connect(mnuAyuda, &QAction::triggered, this, &frmMain::AboutCommand);

  // Built from the actions after their shortcuts are set, so the filter holds the same keys as the
  // menu; About has no shortcut and is not among them.
  txtPassword->installEventFilter(new ShortcutPassThrough(
      {mnuFileOpen->shortcut(), mnuSalir->shortcut(), mnuEnc->shortcut(), mnuDes->shortcut()},
      this));
}
