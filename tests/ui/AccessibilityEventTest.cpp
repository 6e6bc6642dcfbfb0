// The accessibility events the main window raises, as the bridge to the
// desktop's accessibility bus receives them. Qt raises them only while that
// bridge is active, so these tests run on the bus (run-on-accessibility-bus).
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QTest>
#include <functional>
#include <vector>

#include "ui/accessible/AccessibleEvents.h"

#include "tests/ui/MainWindowFixture.h"
#include "tests/ui/QtPrinting.h"

namespace {

// Records every event Qt raises for assistive tools, as the bridge to the
// accessibility bus would receive it.
class EventLog {
 public:
  struct Entry {
    QAccessible::Event Type;
    QObject* Object;
    QAccessible::Role Role;
    QString Name;
    // The texts the event itself carries: a text event's removed and
    // inserted text, a value event's value.
    QString Removed;
    QString Inserted;
    QString Value;
    qint64 Ms;  // since the log began
  };

  EventLog() {
    Log = this;
    Clock.start();
    Previous = QAccessible::installUpdateHandler(&Record);
  }
  ~EventLog() {
    QAccessible::installUpdateHandler(Previous);
    Log = nullptr;
  }

  std::vector<Entry> Entries;

  std::vector<Entry> Of(QAccessible::Event Type, const QObject* Object) const {
    std::vector<Entry> Found;
    for (const Entry& E : Entries) {
      if (E.Type == Type && E.Object == Object) Found.push_back(E);
    }
    return Found;
  }

 private:
  static void Record(QAccessibleEvent* Event) {
    // The program's filter may still hand on to a log that has ended.
    if (Log == nullptr) return;
    QAccessibleInterface* Interface = Event->accessibleInterface();
    Entry Made{Event->type(), Event->object(),
               Interface ? Interface->role() : QAccessible::NoRole,
               Interface ? Interface->text(QAccessible::Name) : QString(),
               {}, {}, {}, Log->Clock.elapsed()};
    switch (Event->type()) {
      case QAccessible::TextInserted:
        Made.Inserted = static_cast<QAccessibleTextInsertEvent*>(Event)->textInserted();
        break;
      case QAccessible::TextRemoved:
        Made.Removed = static_cast<QAccessibleTextRemoveEvent*>(Event)->textRemoved();
        break;
      case QAccessible::TextUpdated:
        Made.Removed = static_cast<QAccessibleTextUpdateEvent*>(Event)->textRemoved();
        Made.Inserted = static_cast<QAccessibleTextUpdateEvent*>(Event)->textInserted();
        break;
      case QAccessible::ValueChanged:
        Made.Value = static_cast<QAccessibleValueChangeEvent*>(Event)->value().toString();
        break;
      default: break;
    }
    Log->Entries.push_back(Made);
  }

  QElapsedTimer Clock;
  static inline EventLog* Log = nullptr;
  QAccessible::UpdateHandler Previous = nullptr;
};

}  // namespace

class AccessibilityEventTest : public MainWindowFixture {
 protected:
  // Shows the window and waits until the bridge to the bus is active.
  void StartOnTheBus() {
    Start();
    Window->activateWindow();
    for (int Round = 0; Round < 250 && !QAccessible::isActive(); ++Round) QTest::qWait(20);
    ASSERT_TRUE(QAccessible::isActive()) << "no accessibility bus";
  }
};

TEST_F(AccessibilityEventTest, TheEndOfEachCommandIsAnnouncedByTheStatusLineWithItsOutcome) {
  MakeFile("a.txt", "plain");
  StartOnTheBus();
  Load("a.txt");
  auto* Status = Get<QLabel>("lblMessage");
  const struct {
    const char* Key;
    const char* Entry;
    QString Outcome;
    std::size_t Messages;
  } Commands[] = {
      {"", "mnuEnc", "", 1},  // refused: no key, the message box says why
      {"key", "mnuEnc", "Encrypted file: a.txt.qnm", 1},
      {"", "mnuDes", "Decrypted file: a.txt", 1},
  };
  for (const auto& Command : Commands) {
    SCOPED_TRACE(Command.Entry);
    TypeKey(Command.Key);
    EventLog Log;
    Trigger(Command.Entry);
    EXPECT_EQ(Dialogs.Messages.size(), Command.Messages);
    const std::vector<EventLog::Entry> Changes = Log.Of(QAccessible::NameChanged, Status);
    ASSERT_FALSE(Changes.empty());
    EXPECT_EQ(Changes.back().Role, QAccessible::StatusBar);
    EXPECT_EQ(Changes.back().Name, Command.Outcome);
    EXPECT_EQ(Log.Entries.back().Object, Status);
  }
}

// Showing or hiding the key controls tells assistive tools that the
// children of their frame changed.
TEST_F(AccessibilityEventTest, ShowingTheKeyControlsIsAnnouncedAsAChangeOfTheFrameChildren) {
  MakeFile("a.txt", "plain");
  StartOnTheBus();
  auto* Frame = Get<QWidget>("Frame1");
  EventLog Log;
  Load("a.txt");
  EXPECT_FALSE(Log.Of(QAccessible::ObjectReorder, Frame).empty());
}

// The log made before the window: the program's own filter then sits
// between Qt and the log, as it sits between Qt and the bridge to the bus.
TEST_F(AccessibilityEventTest, TheKeyBoxSendsOnlyTheStarsItShowsWhileSeeKeyIsOff) {
  MakeFile("a.txt", "plain");
  EventLog Log;
  StartOnTheBus();
  Load("a.txt");
  auto* Key = Get<QLineEdit>("txtPassword");
  const QString Secret = "Qz7Xj4Wv";
  const struct {
    const char* What;
    std::function<void()> Do;
    qsizetype Inserted;  // characters the step puts in the box
  } Steps[] = {
      {"typed", [&] { TypeKey(Secret); }, 8},
      {"typed over the selected key",
       [&] {
         Key->selectAll();
         QTest::keyClicks(Key, "4Wv");
       },
       3},
      {"erased", [&] { QTest::keyClick(Key, Qt::Key_Backspace); }, 0},
      {"pasted over the selected key",
       [&] {
         QApplication::clipboard()->setText(Secret);
         Key->selectAll();
         QTest::keyClick(Key, Qt::Key_V, Qt::ControlModifier);
       },
       8},
      {"set whole", [&] { Key->setText(Secret + "j"); }, 9},
      {"cleared", [&] { Key->clear(); }, 0},
  };
  for (const auto& Step : Steps) {
    SCOPED_TRACE(Step.What);
    const std::size_t From = Log.Entries.size();
    Step.Do();
    qsizetype Inserted = 0;
    std::size_t Carrying = 0;
    for (std::size_t Index = From; Index < Log.Entries.size(); ++Index) {
      const EventLog::Entry& E = Log.Entries[Index];
      if (E.Object != Key) continue;
      for (const QString& Text : {E.Removed, E.Inserted, E.Value}) {
        EXPECT_EQ(Text, QString(Text.size(), u'*')) << E.Type;
        if (!Text.isEmpty()) ++Carrying;
      }
      Inserted += E.Inserted.size();
    }
    EXPECT_GT(Carrying, 0u) << "no text event for the key box";
    EXPECT_EQ(Inserted, Step.Inserted);
  }

  // See key on: the events carry the key as the box now shows it.
  Get<QCheckBox>("Check1")->setChecked(true);
  const std::size_t From = Log.Entries.size();
  TypeKey("Ab9");
  QString Inserted;
  for (std::size_t Index = From; Index < Log.Entries.size(); ++Index) {
    if (Log.Entries[Index].Object == Key) Inserted += Log.Entries[Index].Inserted;
  }
  EXPECT_EQ(Inserted, "Ab9");
}

// Encrypt moves the bar through every percent and resets the percent label
// after every block of the last percent; assistive tools get the bar's
// value at most every PaceMs, never the same value twice in a row, the
// last value the bar shows, and nothing of the label, which they do not
// list.
TEST_F(AccessibilityEventTest, TheProgressReachesAssistiveToolsAtMostFourTimesASecond) {
  MakeFile("big", QByteArray(4 << 20, 'x'));
  EventLog Log;
  StartOnTheBus();
  Load("big");
  TypeKey("key");
  auto* Bar = Get<QProgressBar>("ProgressBar1");
  auto* Percent = Get<QLabel>("Label2");
  const std::size_t From = Log.Entries.size();
  Trigger("mnuEnc");
  ASSERT_EQ(Listing(), QStringList({"big.qnm"}));
  QTest::qWait(3 * PaceMs);

  std::vector<EventLog::Entry> Values;
  for (std::size_t Index = From; Index < Log.Entries.size(); ++Index) {
    const EventLog::Entry& E = Log.Entries[Index];
    EXPECT_NE(E.Object, Percent) << E.Type;
    if (E.Object == Bar && E.Type == QAccessible::ValueChanged) Values.push_back(E);
  }
  ASSERT_FALSE(Values.empty());
  for (std::size_t Index = 1; Index < Values.size(); ++Index) {
    SCOPED_TRACE(Index);
    EXPECT_NE(Values[Index].Value, Values[Index - 1].Value);
    // Timers may fire a millisecond early.
    EXPECT_GE(Values[Index].Ms - Values[Index - 1].Ms, PaceMs - 1);
  }
  EXPECT_EQ(Values.back().Value, QString::number(Bar->value()));
}

// A screen reader reads a notification out at once, wherever the focus is:
// each command's outcome, and each menu's name as it opens.
TEST_F(AccessibilityEventTest, OutcomesAndOpeningMenusAreReadOutAsNotifications) {
  MakeFile("a.txt", "plain");
  StartOnTheBus();
  Load("a.txt");
  auto Notified = [](const EventLog& Log) {
    QStringList Names;
    for (const EventLog::Entry& E : Log.Entries) {
      if (E.Type == QAccessible::ObjectShow && E.Role == QAccessible::Notification)
        Names.append(E.Name);
    }
    return Names;
  };
  const struct {
    const char* Key;
    const char* Entry;
    QStringList Read;
  } Commands[] = {
      {"", "mnuEnc", {}},  // refused: its message box is read out
      {"key", "mnuEnc", {"Encrypted file: a.txt.qnm"}},
      {"", "mnuDes", {"Decrypted file: a.txt"}},
  };
  for (const auto& Command : Commands) {
    SCOPED_TRACE(Command.Entry);
    TypeKey(Command.Key);
    EventLog Log;
    Trigger(Command.Entry);
    EXPECT_EQ(Notified(Log), Command.Read);
  }
  for (const char* Name : {"mnuFile", "Menu"}) {
    SCOPED_TRACE(Name);
    auto* Opened = Get<QMenu>(Name);
    EventLog Log;
    Opened->popup(Window->mapToGlobal(QPoint(10, 10)));
    EXPECT_EQ(Notified(Log), QStringList({Opened->menuAction()->text().remove(u'&') + " menu"}));
    Opened->hide();
  }
}
