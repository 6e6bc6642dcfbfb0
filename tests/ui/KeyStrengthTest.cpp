// The key box's strength estimate while a key is typed (the bar inside its
// frame, its tooltip and what a screen reader reads as its description),
// and its context menu's "Generate a strong key".
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTextDocumentFragment>
#include <QWindow>
#include <map>

#include "core/KeyStrength.h"
#include "tests/ui/MainWindowFixture.h"
#include "tests/ui/QtPrinting.h"

namespace {

// Which colours the bar shows in, read off the box's picture: the columns
// along its bottom edge that hold a clearly coloured pixel, by hue. The box's
// face, its text and its frame are white, grey or black; the focus frame's
// blue is counted apart.
struct BarColumns {
  int Red = 0;     // red to orange
  int Yellow = 0;  // yellow to yellow-green
  int Green = 0;
  int Other = 0;
  int Width = 0;  // of the whole picture
};

BarColumns ReadBar(QLineEdit* Box) {
  const QImage Picture = Box->grab().toImage();
  BarColumns Found;
  Found.Width = Picture.width();
  for (int X = 0; X < Picture.width(); ++X) {
    bool Red = false, Yellow = false, Green = false, Other = false;
    for (int Y = Picture.height() - 6; Y < Picture.height(); ++Y) {
      const QColor Pixel = Picture.pixelColor(X, Y);
      if (Pixel.hsvSaturation() < 150 || Pixel.value() < 100) continue;
      const int Hue = Pixel.hsvHue();
      if (Hue < 40 || Hue >= 340)
        Red = true;
      else if (Hue < 75)
        Yellow = true;
      else if (Hue < 160)
        Green = true;
      else
        Other = true;
    }
    Found.Red += Red;
    Found.Yellow += Yellow;
    Found.Green += Green;
    Found.Other += Other;
  }
  return Found;
}

QString DescriptionRead(QWidget* Box) {
  QAccessibleInterface* Interface = QAccessible::queryAccessibleInterface(Box);
  EXPECT_NE(Interface, nullptr);
  return Interface == nullptr ? QString() : Interface->text(QAccessible::Description);
}

// The geometry and visibility of every widget of the window, by object name.
std::map<QString, QString> Layout(QWidget* Window) {
  std::map<QString, QString> Places;
  Places[QStringLiteral("window")] =
      QStringLiteral("%1x%2").arg(Window->width()).arg(Window->height());
  for (QWidget* Child : Window->findChildren<QWidget*>()) {
    if (Child->objectName().isEmpty() || Child->isWindow()) continue;
    const QRect G = Child->geometry();
    QString Place = QStringLiteral("%1,%2 %3x%4 %5")
                        .arg(G.x())
                        .arg(G.y())
                        .arg(G.width())
                        .arg(G.height())
                        .arg(Child->isVisible() ? "shown" : "hidden");
    if (auto* Label = qobject_cast<QLabel*>(Child)) Place += QStringLiteral(" ") + Label->text();
    Places[Child->objectName()] = Place;
  }
  return Places;
}

}  // namespace

class KeyStrengthTest : public MainWindowFixture {
 protected:
  void StartLoaded() {
    MakeFile("a.txt", "plain text");
    Start();
    Load("a.txt");
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    Key = Get<QLineEdit>("txtPassword");
    ASSERT_TRUE(Key->hasFocus());
  }

  // Right-clicks the key box and picks "Generate a strong key".
  void GenerateFromTheMenu() {
    QWindow* Shown = Window->windowHandle();
    QTest::mouseClick(Shown, Qt::RightButton, {},
                      Key->mapTo(Window.get(), QPoint(20, Key->height() / 2)));
    auto* Menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(Menu, nullptr);
    QAction* Entry = nullptr;
    for (QAction* Candidate : Menu->actions())
      if (Candidate->text() == QStringLiteral("Generate a strong key")) Entry = Candidate;
    ASSERT_NE(Entry, nullptr);
    ASSERT_TRUE(Entry->isEnabled());
    QTest::mouseClick(Menu, Qt::LeftButton, {}, Menu->actionGeometry(Entry).center());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  }

  QLineEdit* Key = nullptr;
};

// Keys everyone would try first fall in moments; a random key of 32
// characters holds. Neither the tooltip nor the description holds the key.
TEST_F(KeyStrengthTest, TheBarAndTheWordsShowHowLongTheTypedKeyWouldHold) {
  const struct {
    const char* Typed;
    bool Weak;
  } Keys[] = {
      {"1234", true},
      {"summer2024", true},
      {"qwertyuiop", true},
      {"aaaaaaaaaaaa", true},
      {"Wq7#pZ2!vK9@xL4$mN8%tR3^bJ6&hF5*", false},
  };
  for (const auto& Case : Keys) {
    SCOPED_TRACE(Case.Typed);
    StartLoaded();
    const QString Typed = QString::fromLatin1(Case.Typed);
    TypeKey(Typed);
    ASSERT_EQ(Key->text(), Typed);

    const BarColumns Bar = ReadBar(Key);
    if (Case.Weak) {
      EXPECT_GT(Bar.Red, Bar.Width / 10);
      EXPECT_LT(Bar.Red, Bar.Width / 2);
      EXPECT_EQ(Bar.Green, 0);
      EXPECT_EQ(Bar.Yellow, 0);
    } else {
      EXPECT_GT(Bar.Green, Bar.Width * 9 / 10);
      EXPECT_EQ(Bar.Red, 0);
      EXPECT_EQ(Bar.Yellow, 0);
    }

    const QString Duration = QString::fromStdString(quenmire::DescribeDuration(
        quenmire::EstimateKeyStrength(Case.Typed).SecondsWithGraphicsCards));
    const QString Words = Case.Weak
                              ? QStringLiteral(
                                    "This key could be guessed in %1 by a computer with graphics "
                                    "cards.")
                                    .arg(Duration)
                              : QStringLiteral(
                                    "This key would hold: a computer with graphics cards would "
                                    "need %1 to guess it.")
                                    .arg(Duration);
    const QString Tip = QTextDocumentFragment::fromHtml(Key->toolTip()).toPlainText();
    const QString Description = DescriptionRead(Key);
    EXPECT_TRUE(Tip.startsWith(Words)) << Tip.toStdString();
    EXPECT_TRUE(Description.startsWith(Words)) << Description.toStdString();
    EXPECT_TRUE(Description.contains("The key that encrypts or decrypts the file"))
        << Description.toStdString();
    EXPECT_FALSE(Tip.contains(Typed));
    EXPECT_FALSE(Description.contains(Typed));
    Window.reset();
    QFile::remove(PathOf("a.txt"));
  }
}

// A strength that stays from a key removed would describe no key at all.
TEST_F(KeyStrengthTest, AnEmptyKeyShowsNoBarAndNoEstimate) {
  StartLoaded();
  const QString Before = DescriptionRead(Key);
  ASSERT_FALSE(Before.isEmpty());
  EXPECT_EQ(ReadBar(Key).Red + ReadBar(Key).Yellow + ReadBar(Key).Green, 0);

  TypeKey("abc");
  ASSERT_GT(ReadBar(Key).Red, 0);
  for (int Typed = 0; Typed < 3; ++Typed) QTest::keyClick(Key, Qt::Key_Backspace);
  ASSERT_EQ(Key->text(), "");
  const BarColumns Bar = ReadBar(Key);
  EXPECT_EQ(Bar.Red + Bar.Yellow + Bar.Green, 0);
  EXPECT_EQ(Key->toolTip(), "");
  EXPECT_EQ(DescriptionRead(Key), Before);
}

// Typing, the estimate and a generated key move, resize and re-caption
// nothing.
TEST_F(KeyStrengthTest, TheLayoutStaysAsItWasWhileTheKeyIsTypedOrGenerated) {
  StartLoaded();
  const std::map<QString, QString> Before = Layout(Window.get());
  ASSERT_TRUE(Before.count("txtPassword"));
  TypeKey("summer2024");
  EXPECT_EQ(Layout(Window.get()), Before);
  TypeKey("Wq7#pZ2!vK9@xL4$mN8%tR3^bJ");
  EXPECT_EQ(Layout(Window.get()), Before);
  GenerateFromTheMenu();
  EXPECT_EQ(Layout(Window.get()), Before);
  Key->clear();
  EXPECT_EQ(Layout(Window.get()), Before);
}

// The generated key: 32 characters, each printable ASCII but the space,
// shown (See key ticked) and new each time; the box keeps its editing
// entries beside it. The window encrypts and decrypts with it.
TEST_F(KeyStrengthTest, GenerateAStrongKeyFillsTheBoxAndTicksSeeKey) {
  StartLoaded();
  TypeKey("old");
  auto* SeeKey = Get<QCheckBox>("Check1");
  ASSERT_FALSE(SeeKey->isChecked());
  GenerateFromTheMenu();
  const QString First = Key->text();
  ASSERT_EQ(First.size(), 32) << First.toStdString();
  for (const QChar Character : First) {
    EXPECT_GE(Character.unicode(), 0x21) << First.toStdString();
    EXPECT_LE(Character.unicode(), 0x7E) << First.toStdString();
  }
  EXPECT_TRUE(SeeKey->isChecked());
  EXPECT_EQ(Key->echoMode(), QLineEdit::Normal);
  EXPECT_EQ(Key->displayText(), First);
  EXPECT_TRUE(Key->hasFocus());
  EXPECT_GT(ReadBar(Key).Green, ReadBar(Key).Width * 9 / 10);
  EXPECT_TRUE(Dialogs.Messages.empty());

  GenerateFromTheMenu();
  EXPECT_EQ(Key->text().size(), 32);
  EXPECT_NE(Key->text(), First);
  EXPECT_TRUE(SeeKey->isChecked());

  const QString Generated = Key->text();
  QTest::keyClick(Key, Qt::Key_E, Qt::ControlModifier);
  ASSERT_EQ(State().lblMessage, "Encrypted file:");
  EXPECT_EQ(Key->text(), Generated);
  QTest::keyClick(Key, Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(State().lblMessage, "Decrypted file:");
  EXPECT_EQ(Contents(PathOf("a.txt")), "plain text");
  EXPECT_TRUE(Dialogs.Messages.empty());
}

// The menu also opens from the keyboard (the Menu key, Shift+F10), with the
// box's own editing entries first.
TEST_F(KeyStrengthTest, TheKeyBoxMenuOpensFromTheKeyboardWithItsEditingEntries) {
  const QKeyCombination Presses[] = {QKeyCombination(Qt::Key_Menu),
                                     QKeyCombination(Qt::ShiftModifier, Qt::Key_F10)};
  StartLoaded();
  TypeKey("abc");
  for (const QKeyCombination Press : Presses) {
    SCOPED_TRACE(QKeySequence(Press).toString().toStdString());
    QTest::keyClick(Key, Press.key(), Press.keyboardModifiers());
    auto* Menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(Menu, nullptr);
    QStringList Entries;
    for (QAction* Entry : Menu->actions())
      if (!Entry->isSeparator()) Entries.append(Entry->text().split(QLatin1Char('\t')).first());
    ASSERT_FALSE(Entries.isEmpty());
    EXPECT_EQ(Entries.last(), "Generate a strong key");
    EXPECT_TRUE(Entries.contains("&Paste")) << Entries.join(" | ").toStdString();
    QTest::keyClick(Menu, Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(Key->text(), "abc");
  }
}
