// The status-bar link indicator: what it says for a run of counter readings, and the
// main frame feeding it from the open source once a second.
#include "app/link_indicator.h"

#include <QStatusBar>
#include <QtTest>
#include <vector>

#include "feeds/measured_feed.h"
#include "protocol/outgoing_frame.h"
#include "protocol/receiver_message_encoder.h"
#include "shell_rig.h"

namespace {

// One refresh: the time in milliseconds since the source opened at 0, and the counters read at
// that time.
struct Reading {
  uint64_t atMs;
  LinkCounters link;
};

// Builds a counter snapshot; gone marks the device removed, and returns counts its comebacks.
LinkCounters Counts(uint64_t bytes, uint64_t records, uint64_t errors = 0, bool gone = false,
                    uint64_t returns = 0) {
  LinkCounters link;
  link.bytes = bytes;
  link.records = records;
  link.checksumErrors = errors;
  link.deviceGone = gone;
  link.returns = returns;
  return link;
}

// Frames a navigation section carrying the given week, so the frames in a capture differ from one
// another.
std::string NavigationFrame(uint16_t week) {
  NavigationSection nav{};
  nav.id = 2;
  nav.week = week;
  std::vector<uint8_t> bytes = FrameBytes(EncodeNavigation(nav));
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

// Lets a vector of readings serve as a test data column.
Q_DECLARE_METATYPE(std::vector<Reading>)

class LinkIndicatorTest : public QObject {
  Q_OBJECT

 private slots:
  void saysWhatTheReadingsShow_data() {
    QTest::addColumn<bool>("framed");
    QTest::addColumn<std::vector<Reading>>("readings");  // the source opened at 0 ms
    QTest::addColumn<QString>("text");
    using R = std::vector<Reading>;
    // Rates divide by the time since the previous refresh. For example, 1920 bytes in the first
    // 1000 ms gives 1920 B/s, and 3000 minus 1000 bytes over 2000 ms gives 1000 B/s.
    QTest::newRow("rates over the first second")
        << true << R{{1000, Counts(1920, 20)}} << "1920 B/s, 20 frames/s, 0 checksum errors";
    QTest::newRow("rates over the time since the last refresh")
        << true << R{{1000, Counts(1000, 10)}, {3000, Counts(3000, 30)}}
        << "1000 B/s, 10 frames/s, 0 checksum errors";
    // Fast rates show in kB/s with one decimal: 92160 bytes in one second shows as 92.2 kB/s.
    QTest::newRow("fast link in kB/s")
        << true << R{{1000, Counts(92160, 900)}} << "92.2 kB/s, 900 frames/s, 0 checksum errors";
    QTest::newRow("one checksum error")
        << true << R{{1000, Counts(500, 5, 1)}} << "500 B/s, 5 frames/s, 1 checksum error";
    // Checksum errors show the running total of 4, while rates use differences: 400 bytes and 4
    // frames in one second.
    QTest::newRow("checksum errors are totals")
        << true << R{{1000, Counts(500, 5, 3)}, {2000, Counts(900, 9, 4)}}
        << "400 B/s, 4 frames/s, 4 checksum errors";
    QTest::newRow("a short pause is no silence")
        << true << R{{1000, Counts(100, 1)}, {2000, Counts(100, 1)}}
        << "0 B/s, 0 frames/s, 0 checksum errors";
    // Silence counts from 1000 ms, the refresh where the byte count last changed, so at 8000 ms it
    // reads 7 s. One quiet second still shows rates, and with no bytes ever received it counts
    // from the opening.
    QTest::newRow("silence counted from the last byte")
        << true << R{{1000, Counts(100, 1)}, {2000, Counts(100, 1)}, {8000, Counts(100, 1)}}
        << "no data for 7 s, 0 checksum errors";
    QTest::newRow("nothing since the source opened")
        << true << R{{1000, Counts(0, 0)}, {2000, Counts(0, 0)}}
        << "no data for 2 s, 0 checksum errors";
    QTest::newRow("bytes without frames are data")
        << true << R{{1000, Counts(100, 0)}, {2000, Counts(200, 0)}, {3000, Counts(300, 0)}}
        << "100 B/s, 0 frames/s, 0 checksum errors";
    // A removed device replaces the whole text.
    QTest::newRow("device removed")
        << true << R{{1000, Counts(100, 1)}, {6000, Counts(100, 1, 2, true)}}
        << "device removed, retrying";
    // After a return the text gets the back prefix, and the rate comes from the last second: 600
    // minus 100 bytes.
    QTest::newRow("back when the watchdog reopened it")
        << true
        << R{{1000, Counts(100, 1)},
             {6000, Counts(100, 1, 0, true)},
             {11000, Counts(100, 1, 0, false, 1)},
             {12000, Counts(600, 6, 0, false, 1)}}
        << "back: 500 B/s, 5 frames/s, 0 checksum errors";
    // The prefix lasts only a few seconds. At 7000 ms, 5 s after the return, it is gone, and 500
    // bytes over 5000 ms give 100 B/s.
    QTest::newRow("back for a few seconds only") << true
                                                 << R{{1000, Counts(0, 0, 0, true)},
                                                      {2000, Counts(100, 1, 0, false, 1)},
                                                      {7000, Counts(600, 6, 0, false, 1)}}
                                                 << "100 B/s, 1 frames/s, 0 checksum errors";
    // Without frames, only records per second are shown.
    QTest::newRow("records of a source without frames")
        << false << R{{1000, Counts(0, 7)}} << "7 records/s";
    // Counters that fall below the previous reading start a new count: 300 bytes in one second and
    // no errors.
    QTest::newRow("a new source starts its own count")
        << true << R{{1000, Counts(5000, 50, 9)}, {2000, Counts(300, 3, 0)}}
        << "300 B/s, 3 frames/s, 0 checksum errors";
  }
  void saysWhatTheReadingsShow() {
    QFETCH(bool, framed);
    QFETCH(std::vector<Reading>, readings);
    QFETCH(QString, text);
    CLinkIndicator indicator;
    // Reset marks the source as opened at time 0.
    indicator.Reset(0);
    for (const Reading& r : readings) indicator.Refresh(&r.link, framed, r.atMs);
    QCOMPARE(indicator.text(), text);
  }

  void blankWithoutASource() {
    CLinkIndicator indicator;
    indicator.Reset(0);
    const LinkCounters link = Counts(10, 1);
    indicator.Refresh(&link, true, 1000);
    // A null counters pointer blanks the text.
    indicator.Refresh(nullptr, true, 2000);
    QVERIFY(indicator.text().isEmpty());
  }

  void mainFrameShowsTheReplayOnceASecond() {
    // Two good frames and one whose checksum is off.
    std::string capture = NavigationFrame(1) + NavigationFrame(2);
    std::string bad = NavigationFrame(3);
    // Flipping a byte near the end of the frame spoils its checksum, so the capture holds two good
    // frames and one counted error.
    bad[bad.size() - 3] ^= 0x5A;
    capture += bad;
    ShellRig rig;
    const std::string file = rig.dir.Write("capture.bin", capture);
    rig.profile.WriteText("Data Sources", "DataSource", "1");
    rig.profile.WriteText("Data Sources", "MeasSource", "0");
    rig.profile.WriteText("Data Sources", "MeasBFileName", file);
    rig.profile.WriteText("Data Sources", "MeasBFileType", "Binary");
    CMainFrame& frame = rig.Make();
    QCOMPARE(frame.statusBar()->findChild<CLinkIndicator*>(), frame.linkIndicator());
    frame.ToggleView(kSignalView, false);
    frame.ToggleDataSource();
    QVERIFY(frame.dataSourceOpen());

    rig.TickAll();  // the whole capture in one chunk
    // One millisecond before the refresh interval the text is unchanged; at the interval it
    // updates, with every byte of the capture counted in that one interval.
    rig.clock.Advance(CMainFrame::kLinkRefreshMs - 1);
    frame.OnHousekeepingTick();
    const QString before = frame.linkIndicator()->text();
    rig.clock.Advance(1);
    frame.OnHousekeepingTick();
    QCOMPARE(frame.linkIndicator()->text(),
             QStringLiteral("%1 B/s, 2 frames/s, 1 checksum error").arg(capture.size()));
    QVERIFY(before != frame.linkIndicator()->text());

    // Four quiet intervals later the text reads 4 s of silence and still carries the error total.
    rig.clock.Advance(4 * CMainFrame::kLinkRefreshMs);
    frame.OnHousekeepingTick();
    QCOMPARE(frame.linkIndicator()->text(), QStringLiteral("no data for 4 s, 1 checksum error"));

    // Closing the source blanks the indicator.
    frame.ToggleDataSource();
    QVERIFY(frame.linkIndicator()->text().isEmpty());
  }
};

QTEST_MAIN(LinkIndicatorTest)
#include "link_indicator_test.moc"
