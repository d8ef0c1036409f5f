// How often the open views reach the settings file: never for the program's own
// layout switches, at most once a second for the user's choices, and at exit.
#include <QtTest>

#include "app/view_frame.h"
#include "feeds/program_receive_hooks.h"
#include "shell_rig.h"

namespace {

// The frame's settings store, counting every write and those of "OpenViews".
class CountingProfile : public Profile {
 public:
  explicit CountingProfile(Profile& inner) : inner_(inner) {}
  int GetInt(const std::string& s, const std::string& k, int def) const override {
    return inner_.GetInt(s, k, def);
  }
  std::string GetText(const std::string& s, const std::string& k,
                      const std::string& def) const override {
    return inner_.GetText(s, k, def);
  }
  bool WriteInt(const std::string& s, const std::string& k, int value) override {
    ++writes;
    return inner_.WriteInt(s, k, value);
  }
  bool WriteText(const std::string& s, const std::string& k, const std::string& value) override {
    ++writes;
    if (k == "OpenViews") ++openViewsWrites;
    return inner_.WriteText(s, k, value);
  }
  bool DeleteKey(const std::string& s, const std::string& k) override {
    ++writes;
    return inner_.DeleteKey(s, k);
  }
  int writes = 0;
  int openViewsWrites = 0;

 private:
  Profile& inner_;
};

const char kRandomProfile[] = "[Data Sources]\nDataSource=0\n[Main]\nOpenViews=0\n";

// "OpenViews" as stored in the file, first eight flags.
std::string StoredViews(const ShellRig& rig) {
  return IniProfile(rig.profile.path()).GetText("Main", "OpenViews", "").substr(0, 8);
}

}  // namespace

class OpenViewsSaveTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { RegisterRecordingViews(); }

  void AutomaticLayoutSwitchesWriteNothing() {
    ShellRig rig(kRandomProfile);
    CountingProfile counting(rig.profile);
    rig.frameProfile = &counting;
    CMainFrame& frame = rig.Make();
    frame.show();  // frames never shown have no placement to store
    for (int index : {kSignalView, kTrackingView, kNavigationView}) frame.ToggleView(index, false);
    rig.clock.Advance(CMainFrame::kViewsSaveMs);
    frame.OnHousekeepingTick();
    QCOMPARE(StoredViews(rig), std::string("11010000"));
    const int before = counting.openViewsWrites;
    const int writesBefore = counting.writes;

    // Binary and text data taking turns: the views switch layout every time.
    for (int i = 0; i < 200; ++i) {
      frame.OnWindowMessage(kTextDataArrived);
      rig.clock.Advance(100);
      frame.OnHousekeepingTick();
    }
    QVERIFY(frame.viewFrame(kDevelopmentView) && !frame.viewFrame(kDevelopmentView)->isHidden());
    QCOMPARE(frame.openViews().substr(0, 8), std::string("11001000"));
    QCOMPARE(counting.openViewsWrites, before);
    // Nor do the placements of the frames hidden and shown again.
    QCOMPARE(counting.writes, writesBefore);

    // Nothing waits, so the exit writes nothing either and the user's layout stays.
    frame.close();
    rig.frame.reset();
    QCOMPARE(counting.openViewsWrites, before);
    QCOMPARE(StoredViews(rig), std::string("11010000"));
  }

  void UserChoicesSavedAtMostOnceASecondAndAtExit() {
    ShellRig rig(kRandomProfile);
    CountingProfile counting(rig.profile);
    rig.frameProfile = &counting;
    CMainFrame& frame = rig.Make();

    frame.ToggleView(kSignalView, false);  // the first choice is saved at once
    QCOMPARE(counting.openViewsWrites, 1);
    QCOMPARE(StoredViews(rig), std::string("10000000"));

    frame.ToggleView(kTrackingView, false);
    frame.ToggleView(kMapView, false);
    frame.OnHousekeepingTick();
    QCOMPARE(counting.openViewsWrites, 1);
    rig.clock.Advance(CMainFrame::kViewsSaveMs - 1);
    frame.OnHousekeepingTick();
    QCOMPARE(counting.openViewsWrites, 1);
    rig.clock.Advance(1);
    frame.OnHousekeepingTick();
    QCOMPARE(counting.openViewsWrites, 2);
    QCOMPARE(StoredViews(rig), std::string("11100000"));

    // A choice still waiting when the window closes is saved then.
    frame.ToggleView(kMapView, false);
    QCOMPARE(counting.openViewsWrites, 2);
    frame.close();
    QCOMPARE(counting.openViewsWrites, 3);
    QCOMPARE(StoredViews(rig), std::string("11000000"));
  }

  void AViewHiddenByASwitchComesBackWhereItWasLeft() {
    ShellRig rig(kRandomProfile);
    CMainFrame& frame = rig.Make();
    frame.show();
    for (int index : {kSignalView, kNavigationView}) frame.ToggleView(index, false);
    CViewFrame* navigation = frame.viewFrame(kNavigationView);
    navigation->move(123, 45);  // after its placement was last stored
    frame.OnWindowMessage(kTextDataArrived);
    QVERIFY(navigation->isHidden());
    frame.ToggleView(kNavigationView, false);
    QVERIFY(!navigation->isHidden());
    QCOMPARE(navigation->pos(), QPoint(123, 45));
  }

  void AChoiceAfterASwitchKeepsTheLayoutOnScreen() {
    ShellRig rig(kRandomProfile);
    CMainFrame& frame = rig.Make();
    for (int index : {kSignalView, kNavigationView}) frame.ToggleView(index, false);
    frame.OnWindowMessage(kTextDataArrived);
    frame.ToggleView(kErrorView, false);
    rig.frame.reset();
    QCOMPARE(StoredViews(rig), std::string("10001010"));
  }
};

QTEST_MAIN(OpenViewsSaveTest)
#include "open_views_save_test.moc"
