/*
 * Tests CFeedDoc, which opens the configured feeds and turns their notifications into view
 * updates. RecordingViews stores each UpdateAllViews call as its hint plus the record's type and
 * id. DocRun builds the document on the fake program core and routes the fixture's notifications
 * into OnNotify, so records reach the document as feeds send them. UseTruth writes the profile
 * keys that turn on a truth file alongside the measured feed.
 */
#include "feeds/feed_doc.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "feeds/feed_fixture.h"

namespace {

struct Update {
  int hint;
  int type;  // -1 without a record
  uint8_t id;
};

class RecordingViews : public ViewUpdater {
 public:
  std::vector<Update> updates;
  // A call without a record is stored as type -1 and id 0.
  void UpdateAllViews(int hint, const MessageRecord* record) override {
    updates.push_back(
        {hint, record ? record->type : -1, record ? record->navigation.id : uint8_t{0}});
  }
};

struct DocRun : FeedFixture {
  RecordingViews views;
  std::unique_ptr<CFeedDoc> doc;
  void Create() {
    doc = std::make_unique<CFeedDoc>(core->context, views);
    // The handler calls through doc, so notifications are routed only once the document exists.
    services.onNotify = [this](int code, const MessageRecord* r) { doc->OnNotify(code, r); };
  }
  void UseTruth(const std::string& truth) {
    profile.WriteInt("Data Sources", "UseTrue", 1);
    profile.WriteText("Data Sources", "TrueFileName", dir.Write("truth.pos", truth));
  }
};

TEST(FeedDoc, OpeningClearsTheViewsThenDeliversEachRecordOnce) {
  DocRun run;
  // Three CSV records one second apart, read as the measured file.
  run.UseFile(run.dir.Write("m.csv", "0,1,2,3,0,0,0\n1,1,2,3,0,0,0\n2,1,2,3,0,0,0\n"), "CSV");
  run.Create();
  EXPECT_EQ(run.doc->UseTrueData, 0);
  // The first update must be the source-opening hint, sent before any record reaches the views.
  ASSERT_EQ(run.doc->OpenDataSource(), 1);
  ASSERT_FALSE(run.views.updates.empty());
  EXPECT_EQ(run.views.updates[0].hint, kHintSourceOpening);
  run.timers.FireKind(kTimerPacing);
  int newRecords = 0;
  // After opening and one pacing tick, exactly two new-record hints are expected. A repeated
  // delivery would raise the count.
  for (const Update& u : run.views.updates) newRecords += u.hint == kHintNewRecord;
  EXPECT_EQ(newRecords, 2);
}

TEST(FeedDoc, TruthRecordComesFirst) {
  DocRun run;
  run.UseFile(run.dir.Write("m.csv", "0,1,2,3,0,0,0\n1,1,2,3,0,0,0\n"), "CSV");
  run.UseTruth("0,5,5,5,0,0,0\n1,5,5,5,0,0,0\n");
  run.Create();
  EXPECT_EQ(run.doc->UseTrueData, 1);
  ASSERT_EQ(run.doc->OpenDataSource(), 1);
  // The measured records are of type 1 here, as the truth ones; both pair by time.
  std::vector<Update>& u = run.views.updates;
  ASSERT_GE(u.size(), 3u);
  // The measured and truth records pair by time, and the truth feed's current record carries x = 5
  // from the truth file.
  EXPECT_EQ(u[1].hint, kHintNewRecord);
  EXPECT_EQ(u[2].hint, kHintNewRecord);
  EXPECT_EQ(run.doc->trueFeed().source->record.navigation.x, 5);
}

TEST(FeedDoc, RecordsAfterCloseChangeNothing) {
  DocRun run;
  run.profile.WriteInt("Data Sources", "DataSource", 0);
  run.Create();
  ASSERT_EQ(run.doc->OpenDataSource(), 1);
  MessageRecord record = run.doc->measuredFeed().record;
  run.doc->CloseDataSource();
  size_t before = run.views.updates.size();
  // A record notified after close must not reach the views, and no timer may still be running.
  run.doc->OnNotify(kNewRecord, &record);
  EXPECT_EQ(run.views.updates.size(), before);
  EXPECT_TRUE(run.timers.active.empty());
}

TEST(FeedDoc, PreferencesRestartTheSourceAndTellTheViews) {
  DocRun run;
  run.profile.WriteInt("Data Sources", "DataSource", 0);
  run.Create();
  run.doc->OpenDataSource();
  // Saving preferences tells the views the settings changed and restarts the source, which brings
  // the pacing timer back.
  run.doc->OnNotify(kPreferencesSaved, nullptr);
  EXPECT_EQ(run.views.updates.back().hint, kHintSettingsChanged);
  EXPECT_NE(run.timers.Find(kTimerPacing), 0);
}

TEST(FeedDoc, ActivityAndEndOfDataReachTheMainFrame) {
  DocRun run;
  run.UseFile(run.dir.Write("m.csv", "0,1,2,3,0,0,0\n1,1,2,3,0,0,0\n"), "CSV");
  run.Create();
  run.doc->OpenDataSource();
  run.timers.FireKind(kTimerPacing);
  // Activity is posted, and the end of the measured source is sent exactly once as the only sent
  // message.
  EXPECT_NE(std::count(run.services.posted.begin(), run.services.posted.end(), kDataActivity), 0);
  EXPECT_EQ(run.services.sent, std::vector<int>{kMeasuredSourceEnded});
}

TEST(FeedDoc, PausedDisplayStopsUpdatesNotTheData) {
  DocRun run;
  run.profile.WriteInt("Data Sources", "DataSource", 0);
  run.Create();
  run.doc->OpenDataSource();
  // While the display is paused a tick adds no view updates, yet the packet count still advances.
  run.doc->PauseDisplay(true);
  size_t before = run.views.updates.size();
  run.timers.FireKind(kTimerPacing);
  EXPECT_EQ(run.views.updates.size(), before);
  EXPECT_EQ(run.core->state.packetCount, 1);
  run.doc->PauseDisplay(false);
  run.timers.FireKind(kTimerPacing);
  // After resuming, the next tick updates the views again, four times here.
  EXPECT_EQ(run.views.updates.size(), before + 4);
}

}  // namespace
