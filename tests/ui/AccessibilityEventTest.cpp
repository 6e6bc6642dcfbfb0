// The accessibility events the main window raises, as the bridge to the
// desktop's accessibility bus receives them. Qt raises them only while that
// bridge is active, so these tests run on the bus (run-on-accessibility-bus).
#include <QAccessible>
#include <QLabel>
#include <QTest>
#include <vector>

#include "MainWindowFixture.h"
#include "QtPrinting.h"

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
  };

  EventLog() {
    Log = this;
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
    QAccessibleInterface* Interface = Event->accessibleInterface();
    Log->Entries.push_back({Event->type(), Event->object(),
                            Interface ? Interface->role() : QAccessible::NoRole,
                            Interface ? Interface->text(QAccessible::Name) : QString()});
  }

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
