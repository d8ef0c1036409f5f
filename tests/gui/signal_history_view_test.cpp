/*
 * Tests for the signal history view. Each test gets a fresh FeedFixture and a 640x400 view, feeds
 * it tracker and navigation records built by the helpers below, and checks the grabbed picture
 * against the view's own geometry queries (PlotPoint, PlotRect, LegendSlotRect), which keeps pixel
 * checks independent of layout constants. Other tests cover the minutes setting stored in the
 * fixture's profile, CSV and PNG export through a stubbed save dialog, and the message boxes the
 * fixture records when an export fails.
 */
#include "views/signal_history_view.h"

#include <QPushButton>
#include <QSpinBox>
#include <QtTest>
#include <fstream>

#include "channel_records.h"
#include "feeds/feed_fixture.h"
#include "views/view_registry.h"

namespace {

// Week stamped on every record; T() and the CSV header check both depend on it.
constexpr uint16_t kWeek = 2100;

// Channels fill from slot 0 in list order; later slots keep whatever Tracker() put there.
MessageRecord TrackerAt(double seconds, std::initializer_list<std::pair<int, int>> channels) {
  MessageRecord record = Tracker();
  record.tracker.week = kWeek;
  // Time of week is kept in hundredths of a second: 1020.5 s becomes 102050, and the CSV shows
  // 1000 s as "1000.00".
  record.tracker.tow = static_cast<uint32_t>(seconds * 100);
  int i = 0;
  for (const auto& [satellite, cno] : channels) {
    record.tracker.channels[i].satellite = static_cast<uint8_t>(satellite);
    record.tracker.channels[i].AverageCNo = static_cast<uint8_t>(cno);
    ++i;
  }
  return record;
}

// Navigation record of type and id 2 whose fix list names the used satellites; the view draws
// these thicker and fills their legend swatches.
MessageRecord NavigationAt(double seconds, std::initializer_list<int> used) {
  MessageRecord record;
  record.type = 2;
  record.navigation.id = 2;
  record.navigation.week = kWeek;
  record.navigation.tow = static_cast<uint32_t>(seconds * 100);
  SetFixList(record, used);
  return record;
}

// Receiver seconds of `seconds` into the test week.
double T(double seconds) {
  // A week is 604800 s, so T(1000) = 2100 * 604800 + 1000 = 1270081000.
  return kWeek * 604800.0 + seconds;
}

// How many pixels of `colour` the column through `p` holds within 4 pixels of it.
int RunAcross(const QImage& image, QPointF p, QRgb colour) {
  // Looks at nine rows, dy from -4 to 4, and masks off alpha so the pixels compare with colours
  // masked the same way; a 3-pixel line through p gives 3 when nothing else of that colour is
  // nearby.
  int n = 0;
  for (int dy = -4; dy <= 4; ++dy)
    if ((image.pixel(qRound(p.x()), qRound(p.y()) + dy) & 0xFFFFFF) == colour) ++n;
  return n;
}

// Colour of the single pixel nearest p, alpha masked off.
QRgb At(const QImage& image, QPointF p) {
  return image.pixel(qRound(p.x()), qRound(p.y())) & 0xFFFFFF;
}

}  // namespace

class SignalHistoryViewTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<FeedFixture> fixture_;
  std::unique_ptr<CSignalHistoryView> view_;

  // The size is set before OnInitialUpdate so the first layout uses it; calling this again builds
  // a new view that reads its settings from the fixture's profile afresh.
  void Make() {
    view_ = std::make_unique<CSignalHistoryView>(*fixture_->core);
    view_->resize(640, 400);
    view_->OnInitialUpdate();
  }
  void Update(const MessageRecord& record) { view_->OnUpdate(kHintNewRecord, &record); }
  // PaintThrottle is released first so the grab shows every update sent so far.
  QImage Picture() {
    PaintThrottle::ReleaseAll();
    return view_->grab().toImage();
  }
  // A minute of satellite 5 at 40 dB-Hz used in the fix and satellite 9 at 25 dB-Hz not
  // used, from 1000 s; satellite 9 goes after 30 s.
  void OneMinute() {
    // 61 seconds, 1000 s to 1060 s inclusive; satellite 9 is in the tracker up to 1030 s. Each
    // second sends the tracker record before the navigation record.
    for (int i = 0; i <= 60; ++i) {
      if (i <= 30) {
        Update(TrackerAt(1000 + i, {{5, 40}, {9, 25}}));
      } else {
        Update(TrackerAt(1000 + i, {{5, 40}}));
      }
      Update(NavigationAt(1000 + i, {5}));
    }
  }
  // Satellites 1 to 32 in three tracker records of one second, as a receiver with more
  // satellites than channels might report them, the last eight in the fix: the widest
  // labels.
  void ThirtyTwoSatellites() {
    // first takes 1, 13 and 25, so the records hold satellites 1-12, 13-24 and 25-32, with C/No 30
    // + i (30 to 41) by slot.
    for (int first = 1; first <= 32; first += 12) {
      MessageRecord record = TrackerAt(2000, {});
      for (int i = 0; i < 12 && first + i <= 32; ++i) {
        record.tracker.channels[i].satellite = static_cast<uint8_t>(first + i);
        record.tracker.channels[i].AverageCNo = static_cast<uint8_t>(30 + i);
      }
      Update(record);
    }
    Update(NavigationAt(2000, {25, 26, 27, 28, 29, 30, 31, 32}));
  }
  // Whether the slot's label area holds any ink.
  static bool LabelInked(const QImage& image, const QRect& slot) {
    // Skips the 14-pixel swatch and the 6-pixel gap; any pixel darker than mid grey counts as ink.
    for (int y = slot.top(); y <= slot.bottom(); ++y)
      for (int x = slot.left() + 14 + 6; x <= slot.right(); ++x)
        if (qGray(image.pixel(x, y)) < 128) return true;
    return false;
  }
  // A 14x14 square at the legend's left, centred in the row: with a row height of 20 it starts 3
  // pixels below the row's top.
  QRect Swatch(int row) {
    const QPoint legend = view_->LegendTopLeft();
    const int h = view_->LegendRowHeight();
    return QRect(legend.x(), legend.y() + row * h + (h - 14) / 2, 14, 14);
  }

 private slots:
  void init() {
    fixture_ = std::make_unique<FeedFixture>();
    Make();
  }
  void cleanup() {
    view_.reset();
    fixture_.reset();
  }

  // The template found by id must create this class, and a new view starts at a 10-minute window.
  void registersWithItsTitle() {
    const ViewTemplate* t = FindViewTemplate(kSignalHistoryView);
    QVERIFY(t != nullptr);
    QCOMPARE(t->title, QString("Signal History"));
    std::unique_ptr<CFeedView> made(t->create(*fixture_->core, nullptr));
    QVERIFY(dynamic_cast<CSignalHistoryView*>(made.get()) != nullptr);
    QCOMPARE(view_->windowTitle(), QString("Signal History"));
    QCOMPARE(view_->minutesBox()->value(), 10);
  }

  void linesPerSatelliteThickWhileUsed() {
    OneMinute();
    const QImage image = Picture();
    const QRgb five = view_->SatelliteColour(5).rgb() & 0xFFFFFF;
    const QRgb nine = view_->SatelliteColour(9).rgb() & 0xFFFFFF;
    QVERIFY(five != nine);
    // 1020.5 s and 1010.5 s lie between samples, so the check crosses the drawn line rather than a
    // sample point.
    const QPointF a = view_->PlotPoint(T(1020.5), 40);
    const QPointF b = view_->PlotPoint(T(1010.5), 25);
    // Used in the fix: three pixels thick; not used: one.
    QCOMPARE(RunAcross(image, a, five), 3);
    QCOMPARE(RunAcross(image, b, nine), 1);
    // Satellite 9 stops where it went away.
    QCOMPARE(At(image, view_->PlotPoint(T(1045), 25)), qRgb(255, 255, 255) & 0xFFFFFFu);
    // The window is ten minutes: a minute of data fills the right tenth.
    QVERIFY(view_->PlotPoint(T(1000), 40).x() >
            view_->PlotRect().right() - view_->PlotRect().width() / 10 - 1);
  }

  void legendNamesEverySatelliteFilledWhenUsed() {
    OneMinute();
    // A 62nd second keeps satellite 9 present and unused, so it still has a legend row.
    Update(TrackerAt(1061, {{5, 40}, {9, 22}}));
    Update(NavigationAt(1061, {5}));
    const QImage image = Picture();
    const QRgb five = view_->SatelliteColour(5).rgb() & 0xFFFFFF;
    const QRgb nine = view_->SatelliteColour(9).rgb() & 0xFFFFFF;
    QCOMPARE(image.pixel(Swatch(0).center()) & 0xFFFFFF, five);  // filled: used
    // An unused satellite's swatch is only an outline: white in the middle, its colour at the
    // edge; the third row has no satellite, so its edge stays white.
    QCOMPARE(image.pixel(Swatch(1).center()) & 0xFFFFFF, qRgb(255, 255, 255) & 0xFFFFFFu);
    QCOMPARE(image.pixel(Swatch(1).topLeft() + QPoint(1, 7)) & 0xFFFFFF, nine);
    QCOMPARE(image.pixel(Swatch(2).topLeft() + QPoint(1, 7)) & 0xFFFFFF,
             qRgb(255, 255, 255) & 0xFFFFFFu);
  }

  // However many satellites are in view, each legend entry is readable: inside the
  // view, clear of the plot and of every other entry, wide enough for its label.
  void legendOfManySatellitesRunsInColumns() {
    ThirtyTwoSatellites();
    // Satellites from the three records add up to 32 entries.
    QCOMPARE(view_->history().satellites().size(), size_t{32});
    const QFontMetrics metrics(CSignalHistoryView::PlotFont());
    // The 250-pixel height cannot hold 32 rows in one column, so the legend must run in columns
    // there.
    for (const QSize size : {QSize(640, 400), QSize(640, 250), QSize(900, 700)}) {
      view_->resize(size);
      const QImage image = Picture();
      const QString where = QString("%1x%2").arg(size.width()).arg(size.height());
      QCOMPARE(view_->LegendSlots(), 32);
      QVERIFY2(view_->PlotRect().width() >= size.width() / 2 - 40, qPrintable(where));
      std::vector<QRect> taken;
      for (int slot = 0; slot < 32; ++slot) {
        const QRect at = view_->LegendSlotRect(slot);
        const QString label = view_->LegendLabel(slot);
        const QString what = where + " " + label;
        // Slots 24 to 31 are satellites 25 to 32, the ones in the fix list.
        QCOMPARE(label, QString(slot >= 24 ? "SV %1 used" : "SV %1").arg(slot + 1));
        QVERIFY2(view_->rect().contains(at), qPrintable(what));
        QVERIFY2(!at.intersects(view_->PlotRect()), qPrintable(what));
        QVERIFY2(at.width() >= 14 + 6 + metrics.horizontalAdvance(label), qPrintable(what));
        QVERIFY2(at.height() >= metrics.height(), qPrintable(what));
        for (const QRect& other : taken) QVERIFY2(!at.intersects(other), qPrintable(what));
        taken.push_back(at);
        // Painted where it is said to be: the swatch's edge in the satellite's colour
        // and the label beside it.
        const QPoint edge(at.left() + 1, at.top() + (at.height() - 14) / 2 + 7);
        QCOMPARE(image.pixel(edge) & 0xFFFFFF, Rgb(CSignalHistoryView::SatelliteColour(slot + 1)));
        QVERIFY2(LabelInked(image, at), qPrintable(what));
      }
    }
  }

  // A view too small for them all lists what fits and counts the rest in the last slot.
  void legendTooSmallCountsTheRest() {
    ThirtyTwoSatellites();
    view_->resize(300, 170);
    const QImage image = Picture();
    const int shown = view_->LegendSlots();
    QVERIFY(shown >= 2 && shown < 32);
    // The last slot counts itself too: with 10 slots, slots 0-8 show SV 1 to SV 9 and slot 9 reads
    // "+23 more" for SV 10 to SV 32.
    QCOMPARE(view_->LegendLabel(shown - 1), QString("+%1 more").arg(32 - shown + 1));
    QCOMPARE(view_->LegendLabel(shown - 2), QString("SV %1").arg(shown - 1));
    QVERIFY(view_->PlotRect().width() >= 300 / 2 - 40);
    for (int slot = 0; slot < shown; ++slot) {
      const QRect at = view_->LegendSlotRect(slot);
      QVERIFY(view_->rect().contains(at));
      QVERIFY(LabelInked(image, at));
    }
  }

  void shorterWindowDropsSamplesAndIsRemembered() {
    OneMinute();
    QCOMPARE(view_->history().satellites().size(), size_t{2});
    // One minute means a 60 s window, and the value is written to the profile at once.
    view_->minutesBox()->setValue(1);
    QCOMPARE(view_->history().window(), 60.0);
    QCOMPARE(fixture_->profile.GetInt("SignalHistoryView", "Minutes", 0), 1);
    // Samples up to 1095 s put the window's start at 1035 s, after satellite 9's last sample at
    // 1030 s.
    for (int i = 61; i <= 95; ++i) Update(TrackerAt(1000 + i, {{5, 40}}));
    QCOMPARE(view_->history().satellites().size(), size_t{1});  // satellite 9 is gone
    // A new view reads the stored minutes back from the profile.
    Make();
    QCOMPARE(view_->minutesBox()->value(), 1);
    // Opening a source drops every sample.
    view_->OnUpdate(kHintSourceOpening, nullptr);
    QCOMPARE(view_->history().SampleCount(), size_t{0});
  }

  void exportsPictureAndData() {
    OneMinute();
    const std::string csv = fixture_->dir.File("history.csv");
    const std::string png = fixture_->dir.File("history.png");
    QStringList asked;
    // The stub picks the path by the filter, so each button's dialog gets its own file.
    view_->askSaveName = [&](const QString& caption, const QString& filter) {
      asked << caption;
      return QString::fromStdString(filter.contains("csv") ? csv : png);
    };
    view_->findChild<QPushButton*>("saveCsv")->click();
    view_->findChild<QPushButton*>("savePng")->click();
    QCOMPARE(asked.size(), 2);
    QCOMPARE(TempDir::Read(csv), view_->history().CsvText());
    // The first data row is satellite 5 at 1000 s, C/No 40, used.
    QVERIFY(TempDir::Read(csv).rfind("week,tow,satellite,cno,used\n2100,1000.00,5,40,1\n", 0) == 0);
    QImage saved(QString::fromStdString(png));
    QVERIFY(!saved.isNull());
    // The saved file must match PlotImage after conversion to RGB32.
    QCOMPARE(saved.convertToFormat(QImage::Format_RGB32), view_->PlotImage());
    QVERIFY(fixture_->services.boxes.empty());
  }

  void failedExportNamesTheFileAndKeepsWhatWasThere() {
    OneMinute();
    // The blocker is a file, so a path beneath it cannot be created.
    const std::string blocker = fixture_->dir.Write("not-a-folder", "keep");
    const QString path = QString::fromStdString(blocker + "/history.csv");
    QVERIFY(!view_->SaveCsv(path));
    QVERIFY(!view_->SavePng(QString::fromStdString(blocker + "/history.png")));
    // Each failed save shows one box, and the first names the path it could not write.
    QCOMPARE(fixture_->services.boxes.size(), size_t{2});
    QVERIFY2(QString::fromStdString(fixture_->services.boxes[0].text)
                 .startsWith("Cannot write " + path + ": "),
             fixture_->services.boxes[0].text.c_str());
    // The failed writes leave the blocking file's content as it was.
    QCOMPARE(TempDir::Read(blocker), std::string("keep"));
  }
};

QTEST_MAIN(SignalHistoryViewTest)
#include "signal_history_view_test.moc"
