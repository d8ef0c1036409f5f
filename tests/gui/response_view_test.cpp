/*
 * Tests the response view through `TextViewRig`, which builds the view, feeds it message records
 * with `Update` and reads back its shown lines. Acknowledgements, rejections, version and clock
 * status each add fixed text. Type 19 is laid out in a short or long form chosen by the program
 * state's software generation, and values without a matching word are shown as plain numbers. The
 * view keeps only the newest 300 lines, survives settings and source hints, and mirrors trace
 * output while it exists.
 */
#include "views/response_view.h"

#include <QtTest>
#include <cstring>
#include <fstream>
#include <sstream>

#include "protocol/message_catalogue.h"
#include "text_view_rig.h"

namespace {

MessageRecord Ack(int type, uint8_t id) {
  MessageRecord record;
  record.type = static_cast<MessageId>(type);
  (type == 11 ? record.ack : record.nak).commandId = id;
  return record;
}

// Fills every short-form field with a value that has a word, apart from the scaled ones. Those
// show the scaling: 75 becomes 7.5 deg, 15 becomes 1.5 m/s^2 and 2 becomes 0.2 m/s.
RxMgrShortSection FirstForm() {
  RxMgrShortSection s{};
  s.id = 19;
  s.altConstraint = 1;
  s.altMode = 2;
  s.altSource = 1;
  s.altitude = -120;
  s.degradedMode = 3;
  s.degradedTimeout = 30;
  s.drTimeout = 15;
  s.trackSmoothMode = 0;
  s.dopMaskMode = 1;
  s.dgpsMode = 3;
  s.dgpsTimeout = 60;
  s.elevMask = 75;
  s.powerMask = 28;
  s.editResidualThreshold = -5;
  s.steadyDetectThreshold = 15;
  s.staticNavThreshold = 2;
  s.lpState = 3;
  s.lpDutyCycle = 50;
  s.lpOnTime = 200;
  return s;
}

}  // namespace

class ResponseViewTest : public QObject, protected TextViewRig<CResponseView> {
  Q_OBJECT

 private:
  std::string TraceFile() {
    std::ifstream file(fixture_->dir.File("trace.log"));
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

 private slots:
  // The rig is opened and closed around each test, so each test starts with an empty view.
  void init() { OpenRig(); }
  void cleanup() { CloseRig(); }

  void registersWithItsTitle() { ExpectRegistered(kResponseView, "Response View"); }

  void showsAcknowledgementsRejectionsAndVersion() {
    Update(Ack(11, 136));
    Update(Ack(12, 136));
    MessageRecord version;
    version.type = 6;
    std::strcpy(version.softwareVersion.text, "GSW2.2.0");
    Update(version);
    QCOMPARE(Lines(), QStringList({"Acknowledged MID_SetNavMode", "Rejected MID_SetNavMode",
                                   "SW Version GSW2.2.0"}));
  }

  void clockStatusGivesTwoEntries() {
    MessageRecord clock;
    clock.type = 7;
    // The largest 32-bit time of week, 4294967295, must appear unchanged, so it is printed as
    // unsigned. The last value in the list shows in neither line.
    clock.clockStatus = {1100, 4294967295u, 9, 94000, 123456, 345600000, 7};
    Update(clock);
    QCOMPARE(Lines(), QStringList({"Week:1100  TOW:4294967295  EstGPSTime:345600000 ms  SVCnt:9",
                                   "Clock Drift:94000 Hz  Clock Bias:123456 ns"}));
  }

  void firstFormGivesNineteenEntries() {
    // Generation 1 selects the short form of type 19.
    fixture_->core->state.RxSoftwareGeneration = 1;
    MessageRecord record;
    record.type = 19;
    record.rxMgrShort = FirstForm();
    Update(record);
    QCOMPARE(Lines(),
             QStringList({"AltConstraint: enabled", "AltMode: never use", "AltSource: fixed",
                          "Altitude: -120", "DegradedMode: time only", "DegradedTimeout: 30 s",
                          "DRTimeout: 15 s", "TrackSmoothMode: disabled", "DOPMaskMode: PDOP",
                          "DGPSMode: mixed", "DGPSTimeout: 60 s", "ElevMask: 7.5 deg",
                          "PowerMask: 28 dBHz", "EditResidualThreshold: -5",
                          "SteadyDetectThreshold: 1.5 m/s^2", "StaticNavThreshold: 0.2 m/s",
                          "LP state: doze cycle", "LP DutyCycle: 50%", "LP OnTime: 200 ms"}));
  }

  void aValueWithoutAWordShowsItsNumber() {
    fixture_->core->state.RxSoftwareGeneration = 1;
    MessageRecord record;
    record.type = 19;
    record.rxMgrShort = FirstForm();
    record.rxMgrShort.altMode = 5;
    record.rxMgrShort.lpState = 200;
    Update(record);
    QCOMPARE(Line(1), QString("AltMode: 5"));
    QCOMPARE(Line(16), QString("LP state: 200"));
  }

  // Every field that has words given a value outside its words, each a different one:
  // each must show as sent, however many a text holds.
  void everyValueWithoutAWordShowsAsSent() {
    fixture_->core->state.RxSoftwareGeneration = 1;
    MessageRecord first;
    first.type = 19;
    first.rxMgrShort = FirstForm();
    RxMgrShortSection& a = first.rxMgrShort;
    a.altConstraint = 201;
    a.altMode = 202;
    a.altSource = 203;
    a.degradedMode = 204;
    a.trackSmoothMode = 205;
    a.dopMaskMode = 206;
    a.dgpsMode = 207;
    a.lpState = 208;
    Update(first);
    QCOMPARE(Count(), 19);
    // These are the indexes of the short-form lines that have words. Field k gets the value 201 +
    // k, so each line must end with its own number.
    const int firstLines[] = {0, 1, 2, 4, 7, 8, 9, 16};
    for (int k = 0; k < 8; ++k)
      QVERIFY2(Line(firstLines[k]).endsWith(": " + QString::number(201 + k)),
               qPrintable(Line(firstLines[k])));

    // Switching to generation 2 makes the same view lay out type 19 in the long form. Its 18 lines
    // are appended after the earlier 19, and fields left unset show as zero.
    fixture_->core->state.RxSoftwareGeneration = 2;
    MessageRecord second;
    second.type = 19;
    RxMgrLongSection& b = second.rxMgrLong;
    b.altMode = 201;
    b.altSource = 202;
    b.degradedMode = 203;
    b.trkSmoothMode = 204;
    b.staticNav = 205;
    b.threeSvLsq = 206;
    b.dopMaskMode = 207;
    b.dgpsSrc = 208;
    b.dgpsMode = 209;
    Update(second);
    QCOMPARE(Count(), 19 + 18);
    QCOMPARE(Lines().mid(19, 15),
             QStringList({"AltMode: 201", "AltSource: 202", "Altitude: 0", "DegradedMode: 203",
                          "DegradedTimeout: 0 s", "DRTimeout: 0 s", "TrkSmoothMode: 204",
                          "StaticNav: 205", "3SV LSQ: 206", "DOPMaskMode: 207", "ElevMask: 0.0 deg",
                          "PwrMask: 0 dBHz", "DGPSSrc: 208", "DGPSMode: 209", "DGPSTimeout: 0 s"}));
  }

  void secondFormShowsThePowerText_data() {
    QTest::addColumn<int>("wakeOnCall");
    QTest::addColumn<int>("dozeCycle");
    QTest::addColumn<int>("cyclePeriod");
    QTest::addColumn<int>("userTasks");
    QTest::addColumn<QString>("power");
    QTest::addColumn<QString>("tasks");
    QTest::newRow("doze") << 0 << 1 << 1000 << 0
                          << "DozeCycle enabled with 200 ms on, 20.000000% duty cycle"
                          << "User tasks disabled";
    QTest::newRow("doze, no period")
        << 0 << 1 << 0 << 1 << "DozeCycle enabled with 200 ms on, 0.000000% duty cycle"
        << "User tasks enabled, period = 4";
    QTest::newRow("wake on call wins") << 1 << 1 << 1000 << 0 << "Wake-On-Call enabled"
                                       << "User tasks disabled";
    QTest::newRow("continuous") << 0 << 0 << 1000 << 0 << "Continuous power enabled"
                                << "User tasks disabled";
  }
  // The duty cycle is on time divided by cycle period: 200 / 1000 = 20%. A zero period shows 0%
  // instead of dividing by zero. Wake-on-call takes precedence over doze, and enabled user tasks
  // print their period, 4.
  void secondFormShowsThePowerText() {
    QFETCH(int, wakeOnCall);
    QFETCH(int, dozeCycle);
    QFETCH(int, cyclePeriod);
    QFETCH(int, userTasks);
    fixture_->core->state.RxSoftwareGeneration = 2;
    MessageRecord record;
    record.type = 19;
    RxMgrLongSection& s = record.rxMgrLong;
    s.altMode = 1;
    s.altSource = 2;
    s.altitude = 350;
    s.degradedMode = 4;
    s.staticNav = 1;
    s.threeSvLsq = 1;
    s.dopMaskMode = 3;
    // A negative mask is scaled like the short form: -25 shows as -2.5 deg.
    s.elevMask = -25;
    s.pwrMask = 30;
    s.dgpsSrc = 3;
    s.dgpsMode = 1;
    s.dgpsTimeout = 20;
    s.wakeOnCall = static_cast<uint8_t>(wakeOnCall);
    s.dozeCycle = static_cast<uint8_t>(dozeCycle);
    s.lpOnTime = 200;
    s.lpCyclePeriod = static_cast<uint32_t>(cyclePeriod);
    s.userTasks = static_cast<uint8_t>(userTasks);
    s.userTaskPeriod = 4;
    s.maxAcqTime = 120000;
    s.maxOffTime = 30000;
    Update(record);
    QCOMPARE(Count(), 18);
    QCOMPARE(Lines().mid(0, 15),
             QStringList({"AltMode: always", "AltSource: dynamic", "Altitude: 350",
                          "DegradedMode: disabled", "DegradedTimeout: 0 s", "DRTimeout: 0 s",
                          "TrkSmoothMode: disabled", "StaticNav: enabled", "3SV LSQ: enabled",
                          "DOPMaskMode: GDOP", "ElevMask: -2.5 deg", "PwrMask: 30 dBHz",
                          "DGPSSrc: Internal Beacon", "DGPSMode: exclusive", "DGPSTimeout: 20 s"}));
    QTEST(Line(15), "power");
    QTEST(Line(16), "tasks");
    QCOMPARE(Line(17), QString("MaxAcqTime = 120000 ms; MaxOffTime = 30000 ms"));
  }

  // Generation 0 matches neither form, so type 19 adds no lines. The other listed types add none
  // either.
  void parametersOfUnknownSoftwareAndOtherTypesAddNothing() {
    fixture_->core->state.RxSoftwareGeneration = 0;
    MessageRecord record;
    record.type = 19;
    record.rxMgrShort = FirstForm();
    Update(record);
    for (int type : {1, 2, 4, 10, 13, 27, 255}) {
      MessageRecord other;
      other.type = static_cast<MessageId>(type);
      Update(other);
    }
    QCOMPARE(Count(), 0);
  }

  void keepsTheNewest300LinesAcrossHints() {
    for (int i = 0; i < 301; ++i) Update(Ack(11, static_cast<uint8_t>(128 + i % 40)));
    QCOMPARE(Count(), 300);
    QCOMPARE(Line(0), QString("Acknowledged %1").arg(MessageIdName(129)));
    QCOMPARE(Line(299), QString("Acknowledged %1").arg(MessageIdName(128 + 300 % 40)));
    // Neither new settings nor a new data source clear the answers.
    view_->OnUpdate(kHintSettingsChanged, nullptr);
    view_->OnUpdate(kHintSourceOpening, nullptr);
    QCOMPARE(Count(), 300);
  }

  void traceLinesGoToTheViewUntilItIsDestroyed() {
    // The view is rebuilt after tracing is switched on, so the new view hooks into the trace as it
    // is created.
    view_.reset();
    fixture_->core->state.traceEnabled = 1;
    MakeView();
    fixture_->core->trace.Write("first line", "a");
    // The entering line reaches only the trace file, while the exiting line and later writes also
    // reach the view.
    QCOMPARE(Lines(), QStringList({"Exiting CQueryView::OnInitialUpdate", "first line"}));
    QVERIFY(TraceFile().find("Entering CQueryView::OnInitialUpdate") != std::string::npos);
    QVERIFY(TraceFile().find("| Switching to a messaging view") != std::string::npos);

    // Once the view is destroyed, trace writes still reach the file.
    view_.reset();
    fixture_->core->trace.Write("after the view", "a");
    QVERIFY(TraceFile().find("after the view") != std::string::npos);
  }

  void theLatestScrollsIntoView() {
    view_->resize(300, 120);
    view_->show();
    for (int i = 0; i < 50; ++i) Update(Ack(11, 136));
    // 50 lines do not fit in 120 pixels, so the list scrolls to keep the newest, row 49, at the
    // bottom.
    QCOMPARE(List()->bottomRow(), 49);
    QVERIFY(List()->topRow() > 0);
    // A taller view shows more of the older lines and still ends with the newest.
    view_->resize(300, 400);
    QCoreApplication::processEvents();
    QCOMPARE(List()->bottomRow(), 49);
  }
};

QTEST_MAIN(ResponseViewTest)
#include "response_view_test.moc"
