// Encrypt and Decrypt through the window with the real core and engine.
#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <optional>

#include "tests/ui/MainWindowFixture.h"
#include "tests/ui/QtPrinting.h"
#include "ui/TextColour.h"

namespace {

QByteArray AllByteValues() {
  QByteArray Bytes;
  for (int Value = 0; Value < 256; ++Value) Bytes.append(static_cast<char>(Value));
  return Bytes;
}

// The zero bytes that complete the last block of key + contents.
QByteArray Padding(qsizetype KeyLength, qsizetype Length) {
  return QByteArray((16 - (KeyLength + Length) % 16) % 16, '\0');
}

}  // namespace

class RoundTripTest : public MainWindowFixture {
 protected:
  // The window's state the first time the engine moves the progress bar.
  std::optional<WindowState> Busy;

  void WatchForBusy() {
    Busy.reset();
    QObject::connect(Get<QProgressBar>("ProgressBar1"), &QProgressBar::valueChanged, Window.get(),
                     [this](int Value) {
                       if (!Busy && Value > 0) Busy = State();
                     });
  }

  WindowState ExpectedBusy(const WindowState& Before) const {
    WindowState S = Before;
    S.KeyControls = Group::Off;
    S.Menu = false;
    S.OtherEntries = Group::Off;
    S.lblMessage = "Processing, wait...";
    S.MessageColour = MenuTextColour();
    S.Pointer = Qt::WaitCursor;
    S.ProgressBar1 = Busy ? Busy->ProgressBar1 : 0;
    S.Label2 = Busy ? Busy->Label2 : "";
    return S;
  }
};

// The encrypted file carries the plain length, so Decrypt gives back
// exactly the file, without the format's zero padding.
TEST_F(RoundTripTest, EncryptThenDecryptRestoresExactlyTheFile) {
  const QByteArray Plain = "Eleven byte";  // 6 + 11 bytes: one block and 15 zero bytes
  MakeFile("report.doc", Plain);
  Start();
  Load("report.doc");
  TypeKey("secret");
  WatchForBusy();
  const WindowState Loaded = State();

  Trigger("mnuEnc");
  ASSERT_TRUE(Busy.has_value());
  EXPECT_EQ(*Busy, ExpectedBusy(Loaded));
  WindowState Encrypted = Loaded;
  Encrypted.Label4 = "report.doc.qnm";
  Encrypted.Label5 = "report.doc.qnm";
  Encrypted.txtFileName = PathOf("report.doc.qnm");
  Encrypted.lblMessage = "Encrypted file:";
  Encrypted.MessageColour = DarkRed;
  Encrypted.ProgressBar1 = 100;
  Encrypted.Label2 = "100 %";
  EXPECT_EQ(State(), Encrypted);
  EXPECT_EQ(Listing(), QStringList({"report.doc.qnm"}));
  const QByteArray Cipher = Contents(PathOf("report.doc.qnm"));
  EXPECT_EQ(Cipher.size(), 32);
  EXPECT_EQ(Cipher.indexOf("secret"), -1);
  EXPECT_EQ(Get<QLineEdit>("txtPassword")->text(), "secret");

  WatchForBusy();
  Trigger("mnuDes");
  ASSERT_TRUE(Busy.has_value());
  EXPECT_EQ(*Busy, ExpectedBusy(Encrypted));
  WindowState Decrypted = Encrypted;
  Decrypted.Label4 = "report.doc";
  Decrypted.Label5 = "report.doc";
  Decrypted.txtFileName = PathOf("report.doc");
  Decrypted.lblMessage = "Decrypted file:";
  Decrypted.MessageColour = Green;
  Decrypted.ProgressBar1 = State().ProgressBar1;
  Decrypted.Label2 = State().Label2;
  EXPECT_EQ(State(), Decrypted);
  EXPECT_FALSE(Decrypted.Label2.isEmpty());
  EXPECT_EQ(Listing(), QStringList({"report.doc"}));
  EXPECT_EQ(Contents(PathOf("report.doc")), Plain);
  EXPECT_TRUE(Dialogs.Messages.empty());
}

TEST_F(RoundTripTest, ContentsComeBackByteForByte) {
  const struct {
    const char* Key;
    QByteArray Plain;
  } Cases[] = {
      {"k", ""},
      {"abc", "abcabcabc abc xxabc"},
      {"0123456789abcdef", AllByteValues()},
      {"a key of exactly thirty-two ch.", QByteArray(1000, '\0') + "tail"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Key);
    MakeFile("f.bin", Case.Plain);
    Start();
    Load("f.bin");
    TypeKey(Case.Key);
    Trigger("mnuEnc");
    ASSERT_EQ(State().lblMessage, "Encrypted file:");
    Trigger("mnuDes");
    ASSERT_EQ(State().lblMessage, "Decrypted file:");
    EXPECT_EQ(Contents(PathOf("f.bin")), Case.Plain);
    EXPECT_EQ(Listing(), QStringList({"f.bin"}));
    ASSERT_TRUE(QFile::remove(PathOf("f.bin")));
  }
  EXPECT_TRUE(Dialogs.Messages.empty());
}

// The outer key has 16 characters, so the outer layer needs no zero bytes and
// its decryption gives back the inner file whole; the inner one then comes
// back followed by its own zero bytes.
TEST_F(RoundTripTest, TwoLayersComeOffOnePerDecryptOuterFirst) {
  const QByteArray Plain = "layered";
  MakeFile("a.txt", Plain);
  Start();
  Load("a.txt");
  TypeKey("inner");
  Trigger("mnuEnc");
  const QByteArray Inner = Contents(PathOf("a.txt.qnm"));
  ASSERT_EQ(Inner.size(), 16);
  Get<QLineEdit>("txtPassword")->setText("outer key 16 ch.");
  Trigger("mnuEnc");
  ASSERT_EQ(State().Label4, "a.txt.qnm.qnm");
  ASSERT_EQ(Listing(), QStringList({"a.txt.qnm.qnm"}));

  Trigger("mnuDes");
  EXPECT_EQ(State().Label4, "a.txt.qnm");
  EXPECT_EQ(State().lblMessage, "Decrypted file:");
  EXPECT_EQ(Contents(PathOf("a.txt.qnm")), Inner + Padding(16, Inner.size()));
  Get<QLineEdit>("txtPassword")->setText("inner");
  Trigger("mnuDes");
  EXPECT_EQ(State().Label4, "a.txt");
  EXPECT_EQ(Listing(), QStringList({"a.txt"}));
  EXPECT_EQ(Contents(PathOf("a.txt")), Plain + Padding(5, Plain.size()));
  EXPECT_TRUE(Dialogs.Messages.empty());
}

// The key test decrypts without showing progress; only the full decryption
// moves the bar, with Check2 on exactly while it runs.
TEST_F(RoundTripTest, DecryptShowsProgressOnlyForTheFullDecryption) {
  MakeFile("a.txt", QByteArray(1600 - 3, 'x'));  // 3 + 1597 bytes: 100 blocks
  Start();
  Load("a.txt");
  TypeKey("key");
  Trigger("mnuEnc");
  auto* Check2 = Get<QCheckBox>("Check2");
  std::vector<std::pair<bool, WindowState>> Toggles;
  QObject::connect(Check2, &QCheckBox::toggled, Window.get(),
                   [&](bool On) { Toggles.emplace_back(On, State()); });

  Trigger("mnuDes");
  ASSERT_EQ(Toggles.size(), 2u);
  EXPECT_TRUE(Toggles[0].first);
  EXPECT_EQ(Toggles[0].second.ProgressBar1, 0);
  EXPECT_EQ(Toggles[0].second.Label2, "");
  EXPECT_FALSE(Toggles[1].first);
  // 1600 bytes decrypted: the last block reports 99, which shows as 100 %.
  EXPECT_EQ(Toggles[1].second.ProgressBar1, 99);
  EXPECT_EQ(Toggles[1].second.Label2, "100 %");
  EXPECT_FALSE(Check2->isChecked());
  EXPECT_FALSE(Check2->isVisibleTo(Window.get()));
  EXPECT_EQ(State().lblMessage, "Decrypted file:");
}
