/*
 * Feeds hand-built navigation records to the measured navigation view and checks the text of its
 * value boxes and satellite label. init sets the shared core state to generation 2, builds the
 * view over the fixture's core and runs OnInitialUpdate before any record arrives. Update then
 * delivers a record with the new-record hint, the only path here that changes the display. Other
 * tests cover registration in the view registry, the scaling and padding of numbers, mode and
 * validation text per generation, the satellite list, and which records and hints are ignored.
 */
#include "views/navigation_view.h"

#include <QLabel>
#include <QtTest>

#include "feeds/feed_fixture.h"
#include "tool_tip_asked.h"
#include "views/value_box_widget.h"
#include "views/view_registry.h"

namespace {

// Builds a type 2 record with only the position set, which is the record kind the view displays;
// tests fill in the other fields they need.
MessageRecord Navigation(int32_t x, int32_t y, int32_t z) {
  MessageRecord record;
  record.type = 2;
  record.navigation.id = 2;
  record.navigation.x = x;
  record.navigation.y = y;
  record.navigation.z = z;
  return record;
}

}  // namespace

class NavigationViewTest : public QObject {
  Q_OBJECT

 private:
  FeedFixture fixture_;
  std::unique_ptr<CNavigationView> view_;

  QString Text(const char* name) {
    auto* edit = view_->findChild<ValueBoxWidget*>(name);
    // A missing box yields a readable placeholder, so a failing QCOMPARE names the box instead of
    // dereferencing null.
    if (!edit) return QString("<no %1>").arg(name);
    return edit->text();
  }
  QString SatelliteList() { return view_->findChild<QLabel*>("satelliteList")->text(); }
  void Update(const MessageRecord& record) { view_->OnUpdate(kHintNewRecord, &record); }

 private slots:
  void init() {
    fixture_.core->state.RxSoftwareGeneration = 2;
    view_ = std::make_unique<CNavigationView>(*fixture_.core);
    view_->OnInitialUpdate();
  }
  void cleanup() { view_.reset(); }

  void registersWithItsTitle() {
    const ViewTemplate* view = FindViewTemplate(kNavigationView);
    QVERIFY(view != nullptr);
    QCOMPARE(view->title, QString("Measured Navigation Message View"));
    // create hands back a new view with no parent, so the unique_ptr owns it and deletes it.
    std::unique_ptr<CFeedView> made(view->create(*fixture_.core, nullptr));
    QVERIFY(dynamic_cast<CNavigationView*>(made.get()) != nullptr);
    QCOMPARE(view_->windowTitle(), QString("Measured Navigation Message View"));
  }

  // Before any record, boxes show zeros in their own formats: velocity is padded to ten characters
  // with three decimals and time has two; the satellite label shows 24 down to 13.
  void startsWithZerosAndTheTemplateList() {
    QCOMPARE(Text("positionX"), QString("0"));
    QCOMPARE(Text("velocityZ"), QString("     0.000"));
    QCOMPARE(Text("time"), QString("0.00"));
    QCOMPARE(Text("mode"), QString(""));
    QCOMPARE(SatelliteList(), QString("24 23 22 21 20 19 18 17 16 15 14 13"));
  }

  void showsPositionAsLatitudeLongitudeAndAltitude_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("z");
    QTest::addColumn<QString>("latitude");
    QTest::addColumn<QString>("longitude");
    QTest::addColumn<QString>("altitude");
    // Latitude and longitude carry five decimals and, like altitude, are padded on the right to
    // ten characters.
    QTest::newRow("west coast") << -2700000 << -4300000 << 3850000 << "37.35706  "
                                << "-122.12500"
                                << "1704      ";
    QTest::newRow("centre") << 0 << 0 << 0 << "90.00000  "
                            << "0.00000   "
                            << "0         ";
    QTest::newRow("equator") << 6378137 << 0 << 0 << "0.00000   "
                             << "0.00000   "
                             << "0         ";
  }
  void showsPositionAsLatitudeLongitudeAndAltitude() {
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, z);
    Update(Navigation(x, y, z));
    QCOMPARE(Text("positionX"), QString::number(x));
    QCOMPARE(Text("positionY"), QString::number(y));
    QCOMPARE(Text("positionZ"), QString::number(z));
    QTEST(Text("latitude"), "latitude");
    QTEST(Text("longitude"), "longitude");
    QTEST(Text("altitude"), "altitude");
  }

  // A value wider than its box ends in an ellipsis and keeps its whole text in the tool
  // tip; one that fits has none. The font is never made smaller for it.
  void aValueTooWideForItsBoxIsMarkedNotCut_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<bool>("fits");
    QTest::newRow("on the ground") << -2700000 << true;
    // INT_MIN is written as -2147483647 - 1 because the literal 2147483648 does not fit in int
    // before negation.
    QTest::newRow("widest 32-bit value") << int(-2147483647 - 1) << false;
  }
  void aValueTooWideForItsBoxIsMarkedNotCut() {
    QFETCH(int, x);
    QFETCH(bool, fits);
    Update(Navigation(x, 0, 0));
    auto* box = view_->findChild<ValueBoxWidget*>("positionX");
    QCOMPARE(box->text(), QString::number(x));
    QCOMPARE(box->Fits(), fits);
    QCOMPARE(ToolTipAsked(*box), fits ? QString() : QString::number(x));
    QCOMPARE(box->font(), view_->font());
  }

  // Expected texts trace the scaling: velocity is divided by 8 (-9 gives -1.125, 32767 gives
  // 4095.875), HDOP by 5 (7 gives 1.4) and time of week by 100 (35999999 gives 359999.99).
  void showsScaledVelocityDopWeekAndTime() {
    MessageRecord record = Navigation(1, 2, 3);
    record.navigation.vx = -9;
    record.navigation.vy = 8;
    record.navigation.vz = 32767;
    record.navigation.hdop = 7;
    record.navigation.week = 1234;
    record.navigation.tow = 35999999;
    Update(record);
    QCOMPARE(Text("velocityX"), QString("    -1.125"));
    QCOMPARE(Text("velocityY"), QString("     1.000"));
    QCOMPARE(Text("velocityZ"), QString("  4095.875"));
    QCOMPARE(Text("dop"), QString("1.4"));
    QCOMPARE(Text("gpsWeek"), QString("1234"));
    QCOMPARE(Text("time"), QString("359999.99"));
    QVERIFY(view_->findChild<ValueBoxWidget*>("velocityX")->alignment() & Qt::AlignRight);
  }

  void showsModeAndValidation_data() {
    QTest::addColumn<int>("generation");
    QTest::addColumn<int>("mode1");
    QTest::addColumn<int>("mode2");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("fix");
    QTest::newRow("bad DOP, DR timed out") << 2 << 0x44 << 0x04 << "Bad DOP, DR timed out"
                                           << "Unvalidated";
    QTest::newRow("3D with DGPS") << 2 << 0x84 << 0x02 << "3D+DGPS"
                                  << "Validated";
    QTest::newRow("altitude held") << 2 << 0x25 << 0x00 << "LS2D(AltUser)"
                                   << "Unvalidated";
    QTest::newRow("generation 1 full") << 1 << 0x04 << 0x0A << "Full 3D, edited by UI"
                                       << "Validated";
    QTest::newRow("generation 1 count") << 1 << 0x83 << 0x00 << "3 SV+DGPS"
                                        << "Unvalidated";
  }
  void showsModeAndValidation() {
    QFETCH(int, generation);
    QFETCH(int, mode1);
    QFETCH(int, mode2);
    // Changing the shared generation after the view was built still changes the decoding, so the
    // view reads it as each record arrives.
    fixture_.core->state.RxSoftwareGeneration = generation;
    MessageRecord record = Navigation(0, 0, 0);
    record.navigation.Mode1 = static_cast<uint8_t>(mode1);
    record.navigation.Mode2 = static_cast<uint8_t>(mode2);
    Update(record);
    QTEST(Text("mode"), "mode");
    QTEST(Text("fix"), "fix");
  }

  // Only the first satellitesInFix entries are read, zeros are skipped, and each number is
  // followed by a space: {5, 0, 17} with a count of 3 gives "5 17 ", and the 9 is left out.
  void listsOnlyTheUsedNonZeroSatellites() {
    MessageRecord record = Navigation(0, 0, 0);
    record.navigation.satellitesInFix = 3;
    const uint8_t list[] = {5, 0, 17, 9};
    std::copy(std::begin(list), std::end(list), record.navigation.satellites);
    Update(record);
    QCOMPARE(SatelliteList(), QString("5 17 "));
    QCOMPARE(Text("satellitesUsed"), QString("3"));
  }

  // The list stops at twelve entries however large the count, while the count box still shows the
  // count as sent.
  void aCountAboveTwelveListsTwelve() {
    MessageRecord record = Navigation(0, 0, 0);
    record.navigation.satellitesInFix = 200;
    for (int i = 0; i < kFixSatellites; ++i) record.navigation.satellites[i] = i + 1;
    Update(record);
    QCOMPARE(SatelliteList(), QString("1 2 3 4 5 6 7 8 9 10 11 12 "));
    QCOMPARE(Text("satellitesUsed"), QString("200"));
  }

  // Type 1 and type 4 records, other hints, and a null record with the new-record hint all leave
  // the first solution on screen.
  void ignoresTruthOtherTypesAndOtherHints() {
    Update(Navigation(-2700000, -4300000, 3850000));
    MessageRecord truth = Navigation(1, 1, 1);
    truth.type = 1;
    Update(truth);
    MessageRecord tracker;
    tracker.type = 4;
    Update(tracker);
    MessageRecord other = Navigation(5, 5, 5);
    view_->OnUpdate(kHintSettingsChanged, &other);
    view_->OnUpdate(kHintSourceOpening, &other);
    view_->OnUpdate(kHintNewRecord, nullptr);
    // The last solution stays, also when a data source is about to open.
    QCOMPARE(Text("positionX"), QString("-2700000"));
    QCOMPARE(Text("latitude"), QString("37.35706  "));
  }
};

QTEST_MAIN(NavigationViewTest)
#include "navigation_view_test.moc"
