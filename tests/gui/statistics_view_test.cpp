/*
 * Checks the statistics view: its registration, and the time to first fix and fix counts built
 * from navigation records and hints. It also checks the accuracy figures shown only when truth
 * pairing is on, the tooltips, the row layout, the scatter plot with CEP circles and the time
 * window choice. init gives each slot a fresh FeedFixture and view. cleanup destroys the view
 * before the fixture it refers to. One test drives a full document over a capture file and a
 * positions-only truth file.
 */
#include "views/statistics_view.h"

#include <QComboBox>
#include <QPushButton>
#include <QtTest>
#include <cmath>

#include "channel_records.h"
#include "document/fix_statistics.h"
#include "feeds/feed_doc.h"
#include "feeds/feed_fixture.h"
#include "protocol/outgoing_frame.h"
#include "protocol/receiver_message_encoder.h"
#include "views/signal_view_colours.h"
#include "views/tracking_view.h"
#include "views/view_registry.h"

namespace {

constexpr int32_t kEquator = 6378137;

// A measured (type 2) or truth (type 1) navigation record. On the equator at longitude
// 0 the north, east and up offsets are the z, y and x offsets.
MessageRecord Navigation(int type, double time, int Mode1, int north = 0, int east = 0,
                         int up = 0) {
  // tow is kept in hundredths of a second, so time 131 becomes 13100; every record shares week
  // 2100.
  MessageRecord record;
  record.type = static_cast<MessageId>(type);
  NavigationSection& n = record.navigation;
  n.id = static_cast<uint8_t>(type);
  n.Mode1 = static_cast<uint8_t>(Mode1);
  n.week = 2100;
  n.tow = static_cast<uint32_t>(time * 100);
  n.x = kEquator + up;
  n.y = east;
  n.z = north;
  return record;
}

// Whether `colour` is at `at` or one pixel around it.
bool ColourNear(const QImage& image, QPointF at, const QColor& colour) {
  // Scans the 3 by 3 block around the floored point and skips pixels outside the image. Only the
  // RGB bits are compared, so alpha does not matter.
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const QPoint p(static_cast<int>(std::floor(at.x())) + dx,
                     static_cast<int>(std::floor(at.y())) + dy);
      if (image.rect().contains(p) && (image.pixel(p) & 0xFFFFFF) == Rgb(colour)) return true;
    }
  return false;
}

// Frames the payload and copies its bytes into a string, so a capture can be built by
// concatenation.
std::string Frame(const Payload& payload) {
  const std::vector<uint8_t> bytes = FrameBytes(payload);
  return std::string(bytes.begin(), bytes.end());
}

// Hands every update of the document to one view.
class OneView : public ViewUpdater {
 public:
  explicit OneView(CFeedView& view) : view_(view) {}
  // Passes the hint and record straight through, so the document drives this one view and no
  // other.
  void UpdateAllViews(int hint, const MessageRecord* record) override {
    view_.OnUpdate(hint, record);
  }

 private:
  CFeedView& view_;
};

// Returns the leftmost column in [from, to) that has a pixel darker than mid-grey within the row's
// rectangle, or -1 if there is none.
int FirstDarkColumn(const QImage& image, const QRect& row, int from, int to) {
  for (int x = from; x < to; ++x)
    for (int y = row.top(); y <= row.bottom(); ++y)
      if (qGray(image.pixel(x, y)) < 128) return x;
  return -1;
}

}  // namespace

class StatisticsViewTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<FeedFixture> fixture_;
  std::unique_ptr<CStatisticsView> view_;

  // Builds a new view on the fixture's core, so calling it again rereads the profile. The tests
  // use this to check settings that were saved or written earlier.
  void Make() {
    view_ = std::make_unique<CStatisticsView>(*fixture_->core);
    view_->resize(640, 520);
    view_->OnInitialUpdate();
  }
  void Update(const MessageRecord& record) { view_->OnUpdate(kHintNewRecord, &record); }
  // Calls PaintThrottle::ReleaseAll before grabbing, so the image does not miss throttled paints.
  QImage Picture() {
    PaintThrottle::ReleaseAll();
    return view_->grab().toImage();
  }
  // Gives the index of the line whose name matches exactly, or -1 when the view does not show that
  // line.
  int RowOf(const char* name) {
    const std::vector<SummaryLine> lines = view_->Lines();
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].name == name) return static_cast<int>(i);
    return -1;
  }
  std::string Value(const char* name) {
    const int row = RowOf(name);
    return row < 0 ? "<none>" : view_->Lines()[row].value;
  }
  // Writes data source 1 and truth use to the profile, then rebuilds the view. The CEP rows appear
  // only after this rebuild.
  void UseTruth() {
    fixture_->profile.WriteInt("Data Sources", "DataSource", 1);
    fixture_->profile.WriteInt("Data Sources", "UseTrue", 1);
    Make();
  }
  // Four fixes with truth whose horizontal errors are 5, 0, 10 and 3 m.
  void FourPairs() {
    // Each entry is a north, east, up offset. Horizontally {3,4} gives 5 m, {0,0} gives 0 m, {6,8}
    // gives 10 m and {-3,0} gives 3 m; up is ignored. Each truth record comes just before its
    // measured fix at the same second.
    const int errors[][3] = {{3, 4, 0}, {0, 0, 2}, {6, 8, -1}, {-3, 0, 4}};
    double t = 10;
    for (const auto& e : errors) {
      Update(Navigation(1, t, 0));
      Update(Navigation(2, t, 4, e[0], e[1], e[2]));
      t += 1;
    }
  }

 private slots:
  void init() {
    fixture_ = std::make_unique<FeedFixture>();
    Make();
  }
  // The view is destroyed first because it was made from the fixture's core.
  void cleanup() {
    view_.reset();
    fixture_.reset();
  }

  // The registry's template must create a CStatisticsView and carry the same title that the view
  // shows.
  void registersWithItsTitle() {
    const ViewTemplate* t = FindViewTemplate(kStatisticsView);
    QVERIFY(t != nullptr);
    QCOMPARE(t->title, QString("Statistics"));
    std::unique_ptr<CFeedView> made(t->create(*fixture_->core, nullptr));
    QVERIFY(dynamic_cast<CStatisticsView*>(made.get()) != nullptr);
    QCOMPARE(view_->windowTitle(), QString("Statistics"));
  }

  // Time to first fix runs from the first record after a start hint to the first record with a
  // non-zero Mode1. 100 to 131 gives 31.0 and 140 to 151 gives 11.0, so the mean is 21.0. Two of
  // the four epochs have a fix, which gives 50.0.
  void timeToFirstFixFromOpeningAndFromEachInitialisation() {
    view_->OnUpdate(kHintSourceOpening, nullptr);
    Update(Navigation(2, 100, 0));
    Update(Navigation(2, 131, 4));
    QCOMPARE(Value("Time to first fix"), std::string("31.0"));
    view_->OnUpdate(kHintReceiverStarting, nullptr);
    Update(Navigation(2, 140, 0));
    // Mode1 0x84 is counted as a DGPS fix, as the DGPS count of 1 shows.
    Update(Navigation(2, 151, 0x84));
    QCOMPARE(Value("Time to first fix"), std::string("11.0"));
    QCOMPARE(Value("Best time to first fix"), std::string("11.0"));
    QCOMPARE(Value("Mean time to first fix"), std::string("21.0"));
    QCOMPARE(Value("DGPS fixes"), std::string("1"));
    QCOMPARE(Value("Epochs with a fix"), std::string("50.0"));
    // Opening the source again starts the counts afresh; the starts stay.
    view_->OnUpdate(kHintSourceOpening, nullptr);
    QCOMPARE(Value("Epochs"), std::string("0"));
    QCOMPARE(Value("Starts with a fix"), std::string("2"));
  }

  // The paired errors 0, 3, 5 and 10 m, interpolated at 50% and 95% of their sorted positions,
  // give CEP50 = 3 + 0.5 × 2 = 4.00 and CEP95 = 5 + 0.85 × 5 = 9.25. 2DRMS is 2 × √((25 + 0 + 100
  // + 9) / 4) = 11.58.
  void accuracyOnlyWithTruthPairing() {
    QCOMPARE(RowOf("CEP50"), -1);
    UseTruth();
    QVERIFY(RowOf("CEP50") >= 0);
    FourPairs();
    // A measured fix without a truth record before it, and a no-fix epoch with one,
    // are not paired.
    Update(Navigation(2, 20, 4, 50));
    Update(Navigation(1, 21, 0));
    Update(Navigation(2, 21, 0, 50));
    QCOMPARE(view_->statistics().Accuracy().pairs, size_t{4});
    QCOMPARE(Value("CEP50"), std::string("4.00"));
    QCOMPARE(Value("CEP95"), std::string("9.25"));
    QCOMPARE(Value("2DRMS"), std::string("11.58"));
  }

  // Tooltips are looked up by point. Row centres give each figure's definition, a point one row
  // below the last gives an empty text, and the plot centre mentions CEP95.
  void toolTipsDefineTheFigures() {
    UseTruth();
    const QString cep50 = view_->ToolTipAt(view_->RowRect(RowOf("CEP50")).center());
    QVERIFY2(cep50.contains("median horizontal error"), qPrintable(cep50));
    const QString twoDrms = view_->ToolTipAt(view_->RowRect(RowOf("2DRMS")).center());
    QCOMPARE(twoDrms, QString("Twice the horizontal RMS"));
    // RowRect of one past the last index gives where a next row would be.
    const int below = view_->RowRect(static_cast<int>(view_->Lines().size())).center().y();
    QCOMPARE(view_->ToolTipAt(QPoint(view_->RowRect(0).center().x(), below)), QString());
    QVERIFY(view_->ToolTipAt(view_->PlotRect().center()).contains("CEP95"));
  }

  // Rebuilds the expected layout. The value column is a margin of 8, plus the widest name from
  // SummaryLines(FixStatistics(), true), plus a 12-pixel gap. Each row must sit one lineSpacing
  // below the one before it.
  void figuresArePaintedInRowsOfTheFiguresFont() {
    Update(Navigation(2, 100, 4));
    const QImage image = Picture();
    const QFontMetrics metrics(CStatisticsView::FiguresFont());
    int widest = 0;
    for (const SummaryLine& line : SummaryLines(FixStatistics(), true))
      widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(line.name)));
    const int valueColumn = 8 + widest + 12;
    const int rows = static_cast<int>(view_->Lines().size());
    for (int row = 0; row < rows; ++row) {
      const QRect at = view_->RowRect(row);
      QCOMPARE(at.top(), view_->RowRect(0).top() + row * metrics.lineSpacing());
      // The name starts at the margin, the value at its column; nothing in the gap.
      const int name = FirstDarkColumn(image, at, 0, valueColumn);
      // The name may start up to two columns past the 8-pixel margin.
      QVERIFY2(name >= 8 && name <= 10, qPrintable(QString("row %1: %2").arg(row).arg(name)));
      // The search starts one column past the widest name, so only the value's ink is found. That
      // ink must begin within three columns of the value column.
      const int value = FirstDarkColumn(image, at, 8 + widest + 1, at.right());
      QVERIFY2(value >= valueColumn && value <= valueColumn + 3,
               qPrintable(QString("row %1: %2").arg(row).arg(value)));
    }
    // Nothing under the last row.
    const QRect after = view_->RowRect(rows);
    // A band one row high below the last row must contain no dark pixel at all.
    QCOMPARE(FirstDarkColumn(image, after.adjusted(0, 0, 0, after.height()), 0, after.right()), -1);
  }

  // PlotPoint(north, east) maps metres to pixels, with the origin at the plot centre. Blue dots
  // are looked for at the fix errors, and the circles are looked for at 4 m and 9.25 m west.
  void scatterPlotWithCepCircles() {
    UseTruth();
    FourPairs();
    const QImage image = Picture();
    const QRect plot = view_->PlotRect();
    QVERIFY(!plot.isEmpty());
    QCOMPARE(view_->PlotRange(), 20.0);  // 1.25 x CEP95 = 11.6, rounded up to 1, 2, 5 x 10^n
    const QPointF centre = view_->PlotPoint(0, 0);
    QCOMPARE(centre, QRectF(plot).center());
    // Each error where it belongs: 6 m north, 8 m east and 3 m south.
    QVERIFY(ColourNear(image, view_->PlotPoint(6, 8), BlueColour()));
    QVERIFY(ColourNear(image, view_->PlotPoint(-3, 0), BlueColour()));
    // (3, -4) is the first error with its east offset mirrored, so a dot there would mean east is
    // drawn the wrong way.
    QVERIFY(!ColourNear(image, view_->PlotPoint(3, -4), BlueColour()));
    // CEP50 (4 m) green and CEP95 (9.25 m) red, looked for straight west of the centre.
    QVERIFY(ColourNear(image, view_->PlotPoint(0, -4), GreenColour()));
    QVERIFY(ColourNear(image, view_->PlotPoint(0, -9.25), RedColour()));
    // Halfway between the two radii, at 6.5 m, neither circle colour may appear.
    QVERIFY(!ColourNear(image, view_->PlotPoint(0, -6.5), GreenColour()));
    QVERIFY(!ColourNear(image, view_->PlotPoint(0, -6.5), RedColour()));
  }

  // The box has four choices. Index 2 sets a 600 s window, which is saved to the profile as 10 and
  // restored when the view is rebuilt.
  void windowChoiceAndReset() {
    QComboBox* box = view_->windowBox();
    QCOMPARE(box->count(), 4);
    QCOMPARE(box->currentText(), QString("All fixes"));
    box->setCurrentIndex(2);
    QCOMPARE(view_->statistics().window(), 600.0);
    QCOMPARE(fixture_->profile.GetInt("StatisticsView", "Window", -1), 10);
    Make();  // the choice comes back
    QCOMPARE(view_->windowBox()->currentText(), QString("Last 10 min"));
    QCOMPARE(view_->statistics().window(), 600.0);

    view_->OnUpdate(kHintSourceOpening, nullptr);
    Update(Navigation(2, 10, 0));
    Update(Navigation(2, 12, 4));
    // Reset clears the epoch count but keeps the time to first fix of 2.0, measured from 10 to 12.
    QTest::mouseClick(view_->resetButton(), Qt::LeftButton);
    QCOMPARE(Value("Epochs"), std::string("0"));
    QCOMPARE(Value("Time to first fix"), std::string("2.0"));
  }

  // A session on a positions-only truth file, as the simulator writes it, and a receiver
  // capture with a tracker record beside each fix, before it on some seconds and after
  // it on others: every fix meets the truth of its own second.
  void everyFixPairsWithPositionsOnlyTruth() {
    // Each second gets a truth line at kEquator and a fix 3 m north and 4 m east of it, so every
    // pair has a horizontal error of 5 m.
    constexpr int kSeconds = 6;
    std::string truth;
    std::string capture;
    for (int i = 0; i < kSeconds; ++i) {
      const double second = 10 + i;
      truth += std::to_string(10 + i) + "," + std::to_string(kEquator) + ",0,0,0,0,0\n";
      TrackerSection tracker{};
      tracker.id = 4;
      tracker.week = 2100;
      tracker.tow = static_cast<uint32_t>(second * 100);
      const std::string fix = Frame(EncodeNavigation(Navigation(2, second, 4, 3, 4).navigation));
      const std::string track = Frame(EncodeTracker(tracker));
      // Odd seconds put the fix before its tracker record; even seconds put it after.
      capture += i % 2 ? fix + track : track + fix;
    }
    FeedFixture& fx = *fixture_;
    fx.UseFile(fx.dir.Write("capture.bin", capture), "Binary");
    // Truth use, the truth file and a truth week of 2100, matching the records' week, are written
    // before Make, so the view reads them.
    fx.profile.WriteInt("Data Sources", "UseTrue", 1);
    fx.profile.WriteText("Data Sources", "TrueFileName", fx.dir.Write("truth.pos", truth));
    fx.profile.WriteText("Data Sources", "TrueWeekNo", "2100");
    fx.profile.WriteText("Data Sources", "TrueTOW", "0");
    Make();
    OneView views(*view_);
    CFeedDoc doc(fx.core->context, views);
    // While the source is open, notifications from the fixture's services are routed to the
    // document, which hands them to this view.
    fx.services.onNotify = [&doc](int code, const MessageRecord* r) { doc.OnNotify(code, r); };
    QCOMPARE(doc.OpenDataSource(), 1);
    // Fires pacing timers until FireKind reports none left, or until 100 ticks have passed.
    for (int tick = 0; tick < 100 && fx.timers.FireKind(kTimerPacing); ++tick) {
    }
    doc.CloseDataSource();
    fx.services.onNotify = nullptr;
    // All six fixes must be 3-D and paired. Since every error is 5 m, CEP50 and the maximum both
    // come out as 5.00.
    QCOMPARE(Value("3-D fixes"), std::to_string(kSeconds));
    QCOMPARE(Value("Fixes paired with truth"), std::to_string(kSeconds));
    QCOMPARE(Value("CEP50"), std::string("5.00"));
    QCOMPARE(Value("Horizontal error max"), std::string("5.00"));
  }

  // The offsets the statistics take from truth place the tracking view's X marker.
  void northEastOffsetsAgreeWithTheTrackingMarker() {
    // For each offset, the red X must be drawn at the north and east offsets that OffsetFromTruth
    // gives. These are scaled so that 20 m, the outer radius written to the profile, reaches
    // radar.radius().
    fixture_->profile.WriteInt("Data Sources", "DataSource", 1);
    fixture_->profile.WriteInt("Data Sources", "UseTrue", 1);
    fixture_->profile.WriteInt("Radar View", "Outer Radius Position", 20);
    struct Case {
      int dx, dy, dz;
    };
    const Case cases[] = {{12, -7, 9}, {-3, 10, -6}, {0, 0, 14}, {5, 5, -5}};
    for (const Case& c : cases) {
      CRadarView radar(*fixture_->core);
      radar.resize(300, 300);
      radar.OnInitialUpdate();
      MessageRecord truth;
      truth.type = 1;
      truth.navigation.id = 1;
      // This truth point is away from the equator, so north, east and up are not simply the z, y
      // and x offsets, unlike in the Navigation helper.
      truth.navigation.x = -2700000;
      truth.navigation.y = -4300000;
      truth.navigation.z = 3850000;
      MessageRecord measured = truth;
      measured.type = 2;
      measured.navigation.id = 2;
      measured.navigation.x += c.dx;
      measured.navigation.y += c.dy;
      measured.navigation.z += c.dz;
      radar.OnUpdate(kHintNewRecord, &truth);
      // A tracker record is fed between the truth record and the measured fix.
      const MessageRecord tracker = Tracker();
      radar.OnUpdate(kHintNewRecord, &tracker);
      radar.OnUpdate(kHintNewRecord, &measured);
      PaintThrottle::ReleaseAll();
      const QImage image = radar.grab().toImage();

      const NorthEastUp e = OffsetFromTruth(measured.navigation, truth.navigation);
      const double length = radar.radius() * std::hypot(e.north, e.east) / 20;
      // The length is cut to whole pixels before the angle is applied. atan2(east, north) measures
      // the angle from north, so sin gives the x step and the negated cos gives the screen y step.
      const int L = static_cast<int>(length);
      const double angle = std::atan2(e.east, e.north);
      const QPoint at(static_cast<int>(radar.centre().x() + L * std::sin(angle)),
                      static_cast<int>(radar.centre().y() - L * std::cos(angle)));
      const QString where = QString("offset %1 %2 %3").arg(c.dx).arg(c.dy).arg(c.dz);
      // All four points 4 pixels diagonally from the expected spot must be red.
      for (QPoint corner : {QPoint(-4, -4), QPoint(4, -4), QPoint(-4, 4), QPoint(4, 4)})
        QVERIFY2((image.pixel(at + corner) & 0xFFFFFF) == Rgb(RedColour()), qPrintable(where));
    }
  }
};

QTEST_MAIN(StatisticsViewTest)
#include "statistics_view_test.moc"
