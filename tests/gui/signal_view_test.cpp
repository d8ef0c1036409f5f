/*
 * Tests for the 12-channel signal view. Each strip shows one tracker channel's text columns
 * (satellite, state, azimuth, elevation, C/No) and a scrolling graph of its newest seconds of C/No
 * samples, coloured by the channel's state and by whether the following navigation record's fix
 * list uses the satellite. Tests build records with SetChannel and Navigation, send them through
 * OnUpdate, usually tracker first, then check the layout queries, ColumnText, and pixel colours of
 * the grabbed widget. init gives each test a fresh fixture and a 300x330 view already reset by
 * kHintSourceOpening. Several tests compare the picture after a long run of updates with one drawn
 * from scratch from only the last updates.
 */
#include "views/signal_view.h"

#include <QLabel>
#include <QtTest>

#include "channel_records.h"
#include "feeds/feed_doc.h"
#include "feeds/feed_fixture.h"
#include "protocol/receiver_message_encoder.h"
#include "views/signal_view_colours.h"
#include "views/view_registry.h"

namespace {

// Every entry of cno gets the same value, so the whole second's samples draw at one height; state
// defaults to 0xBF, and azimuth and elevation are fixed unless a test overwrites them.
void SetChannel(MessageRecord& record, int slot, int satellite, int cno, int average,
                int state = 0xBF) {
  TrackerChannel& c = record.tracker.channels[slot];
  c.satellite = static_cast<uint8_t>(satellite);
  c.azimuth = 10;
  c.elevation = 20;
  c.state = static_cast<uint16_t>(state);
  for (uint8_t& sample : c.cno) sample = static_cast<uint8_t>(cno);
  c.AverageCNo = static_cast<uint8_t>(average);
}

// A replay file's message line: the count (fields + 2), then the payload bytes in hex.
std::string CsvMessageLine(const std::vector<uint8_t>& payload) {
  char field[8];
  // The count is written in hex: a 20-byte payload gives 20 + 3 = 23, written as "17".
  std::snprintf(field, sizeof field, "%zx", payload.size() + 3);
  std::string line = field;
  for (uint8_t b : payload) {
    // Each byte is lowercase hex without padding, so 0x0A is written ",a".
    std::snprintf(field, sizeof field, ",%x", b);
    line += field;
  }
  return line + "\n";
}

// Mode1 is set for the DGPS colour cases, which use 0x80.
MessageRecord Navigation(std::initializer_list<int> used, int mode1 = 0) {
  MessageRecord record;
  record.type = 2;
  record.navigation.id = 2;
  record.navigation.Mode1 = static_cast<uint8_t>(mode1);
  SetFixList(record, used);
  return record;
}

// One update of a channel: a tracker record, then a navigation record that lists the
// satellite as used or not.
struct ChannelStep {
  // Values for strip 1 of one step; used decides whether the navigation record lists the
  // satellite.
  int satellite, state, azimuth, elevation, average;
  bool used;
};
using ChannelSteps = QList<ChannelStep>;

}  // namespace

// Lets ChannelSteps be a QTest data column.
Q_DECLARE_METATYPE(ChannelSteps)

class SignalViewTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<FeedFixture> fixture_;
  std::unique_ptr<CSignalView> view_;

  // Each call builds a new view; kHintSourceOpening leaves it as it is just after a source opens.
  void Make(int width, int height = 330) {
    view_ = std::make_unique<CSignalView>(*fixture_->core);
    view_->resize(width, height);
    view_->OnInitialUpdate();
    view_->OnUpdate(kHintSourceOpening, nullptr);
  }
  void Update(const MessageRecord& record) { view_->OnUpdate(kHintNewRecord, &record); }
  QImage Grab() { return view_->grab().toImage(); }
  // Grabs the whole widget for every pixel read, so each read sees a fresh paint.
  QRgb Pixel(int x, int y) { return Grab().pixel(x, y) & 0xFFFFFF; }
  // Bars of the newest second sit at x 41..50 of the graph with one pixel per sample.
  int BarX(int n = 4) const { return CSignalView::kGraphLeft + 41 + n; }
  // Three pixels above the strip's end: 18 below its top for a 21-pixel strip.
  int Bottom(int strip) const { return view_->StripTop(strip) + view_->StripHeight(strip) - 3; }
  // Whether any pixel of the strip's graph and text area has the colour.
  bool StripHas(const QImage& image, int strip, QRgb colour) {
    // Scans the full width, so both the texts and the graph are covered.
    const int top = view_->StripTop(strip);
    for (int y = top; y < top + view_->StripHeight(strip); ++y)
      for (int x = 0; x < image.width(); ++x)
        if ((image.pixel(x, y) & 0xFFFFFF) == colour) return true;
    return false;
  }

 private slots:
  void init() {
    fixture_ = std::make_unique<FeedFixture>();
    Make(300);
  }
  void cleanup() {
    view_.reset();
    fixture_.reset();
  }

  // The view is created inside a frame widget, and the title and the 210-pixel minimum width are
  // set on that frame, not on the view.
  void registersWithItsTitle() {
    const ViewTemplate* t = FindViewTemplate(kSignalView);
    QVERIFY(t != nullptr);
    QCOMPARE(t->title, QString("12-Channel Signal Level View"));
    QWidget frame;
    CFeedView* made = t->create(*fixture_->core, &frame);
    QVERIFY(dynamic_cast<CSignalView*>(made) != nullptr);
    made->resize(400, 300);
    made->OnInitialUpdate();
    made->OnUpdate(kHintSourceOpening, nullptr);
    QCOMPARE(frame.windowTitle(), QString("12-Channel Signal Level View"));
    QCOMPARE(frame.minimumWidth(), 210);
  }

  void layoutOfAThreeHundredPixelView() {
    // Row pitch (330 - 30) / 12 = 25; strips 21 pixels high.
    QCOMPARE(view_->StripTop(0), 30);
    QCOMPARE(view_->StripTop(11), 30 + 11 * 25);
    QCOMPARE(view_->StripHeight(0), 21);
    // At 300 pixels wide, one pixel per sample.
    QCOMPARE(view_->StripStep(0), 1);
    QCOMPARE(view_->GraphWidth(0), 52);
    const QImage image = Grab();
    // Grid lines of cell 0 and the shared border of cells 0 and 1, white inside.
    QCOMPARE(image.pixel(210, 40) & 0xFFFFFF, Rgb(BlackColour()));
    QCOMPARE(image.pixel(220, 40) & 0xFFFFFF, Rgb(BlackColour()));
    QCOMPARE(image.pixel(215, 40) & 0xFFFFFF, Rgb(WhiteColour()));
    QCOMPARE(image.pixel(215, 30) & 0xFFFFFF, Rgb(BlackColour()));
  }

  // No header5 label exists; the other eleven sit on one 20-pixel row starting at y 10.
  void headerLabels() {
    auto label = [&](int n) { return view_->findChild<QLabel*>(QString("header%1").arg(n)); };
    QVERIFY(label(5) == nullptr);
    const char* texts[] = {"SV",     "St", "Az", "El", "C/No", "",
                           "-5 sec", "-4", "-3", "-2", "-1",   "0"};
    for (int n = 0; n < 12; ++n) {
      if (n == 5) continue;
      QVERIFY(label(n) != nullptr);
      QCOMPARE(label(n)->text(), QString(texts[n]));
      QCOMPARE(label(n)->geometry().top(), 10);
      QCOMPARE(label(n)->geometry().height(), 20);
    }
    QCOMPARE(label(0)->geometry().left(), 5);
    QCOMPARE(label(3)->geometry().left(), 128);
    QCOMPARE(label(4)->geometry().left(), 159);
    QCOMPARE(label(6)->geometry().left(), 210);
    QCOMPARE(label(7)->geometry().left(), 220);
    // In integer arithmetic 2 * 11 / 3 is 7, so label 7 ends at x 223; 11 / 3 is 3, so label 11
    // starts at x 253.
    QCOMPARE(label(7)->geometry().right() + 1, 231 - 2 * 11 / 3);
    QCOMPARE(label(11)->geometry().left(), 250 + 11 / 3);
    QVERIFY(label(11)->alignment() & Qt::AlignRight);
  }

  void texts() {
    MessageRecord t = Tracker();
    SetChannel(t, 0, 7, 40, 40, 0x1BF);
    t.tracker.channels[0].azimuth = 239;
    t.tracker.channels[0].elevation = 179;
    SetChannel(t, 1, 12, 40, 5, 0x0F);
    Update(t);
    Update(Navigation({7}));
    // Columns are fixed-width and padded with blanks; state is upper-case hex, and C/No is two
    // digits with a leading zero (5 shows as "05").
    QCOMPARE(view_->ColumnText(0, 0), QString("  7       "));
    QCOMPARE(view_->ColumnText(0, 1), QString("1BF       "));
    QCOMPARE(view_->ColumnText(0, 2), QString("358       "));
    QCOMPARE(view_->ColumnText(0, 3), QString("89        "));
    QCOMPARE(view_->ColumnText(0, 4), QString("40 "));
    QCOMPARE(view_->ColumnText(1, 1), QString("0F       "));
    QCOMPARE(view_->ColumnText(1, 4), QString("05 "));
    // The texts are painted in the channel's colour.
    QVERIFY(StripHas(Grab(), 0, Rgb(GreenColour())));
  }

  // Whatever changed before, a row reads exactly as its five texts drawn once on a fresh
  // view: trailing blanks of one column reach into the next, and texts of different
  // lengths and colours follow one another.
  void rowsReadAsFreshlyDrawn_data() {
    // Eight cases, each with and without a paint after every step, each at three font and height
    // settings: 48 rows. At height 200 the row pitch is (200 - 30) / 12 = 14, less than the
    // 16-pixel font, so neighbouring text rows overlap.
    QTest::addColumn<ChannelSteps>("steps");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("paintEach");
    const struct {
      const char* name;
      ChannelSteps steps;
    } cases[] = {
        {"azimuth changes, elevation stays",
         {{7, 0xBF, 40, 124, 43, true}, {7, 0xBF, 207, 124, 43, true}}},
        {"elevation changes, C/No stays",
         {{7, 0xBF, 40, 124, 43, true}, {7, 0xBF, 40, 20, 43, true}}},
        {"state changes, azimuth stays",
         {{7, 0x1BF, 207, 124, 43, true}, {7, 0x0F, 207, 124, 43, true}}},
        {"every column shorter", {{122, 0x1BF, 239, 179, 43, true}, {2, 0x0F, 0, 4, 5, false}}},
        {"hex letters and digits of other widths",
         {{7, 0xBF, 40, 124, 43, true},
          {7, 0x11, 40, 124, 43, true},
          {7, 0xFF, 40, 124, 43, true}}},
        {"colour alone changes", {{7, 0xBF, 40, 124, 43, true}, {7, 0xBF, 40, 124, 43, false}}},
        {"blanked and back",
         {{7, 0xBF, 40, 124, 43, true}, {0, 0, 0, 0, 0, false}, {9, 0xBF, 41, 125, 44, true}}},
        {"a long run",
         {{26, 0xBF, 207, 124, 41, true},
          {26, 0xBF, 206, 124, 41, true},
          {26, 0xBF, 206, 123, 40, true},
          {26, 0x3F, 6, 123, 40, false},
          {126, 0x1BF, 6, 10, 40, false},
          {26, 0xBF, 206, 124, 41, true}}},
    };
    // Texts are drawn when the view is painted: after the last step only, or after each.
    for (const auto& c : cases) {
      for (bool paintEach : {false, true}) {
        const char* painted = paintEach ? ", painted each step" : "";
        QTest::addRow("%s, view's font%s", c.name, painted) << c.steps << 0 << 330 << paintEach;
        QTest::addRow("%s, 16 pixels%s", c.name, painted) << c.steps << 16 << 330 << paintEach;
        QTest::addRow("%s, rows overlapping%s", c.name, painted)
            << c.steps << 16 << 200 << paintEach;
      }
    }
  }
  // The first view goes through every step; a second view gets only the last step. Their text
  // areas must be identical pixel for pixel.
  void rowsReadAsFreshlyDrawn() {
    QFETCH(ChannelSteps, steps);
    QFETCH(int, pixelSize);
    QFETCH(int, height);
    QFETCH(bool, paintEach);
    auto make = [&] {
      Make(300, height);
      if (pixelSize > 0) {
        QFont font = view_->font();
        font.setPixelSize(pixelSize);
        view_->setFont(font);
      }
    };
    // Strips 0 and 2 keep one satellite, strip 1 goes through the steps.
    auto apply = [&](const ChannelStep& step) {
      MessageRecord t = Tracker();
      SetChannel(t, 0, 3, 40, 40);
      SetChannel(t, 2, 30, 40, 40);
      SetChannel(t, 1, step.satellite, 40, step.average, step.state);
      t.tracker.channels[1].azimuth = static_cast<uint8_t>(step.azimuth);
      t.tracker.channels[1].elevation = static_cast<uint8_t>(step.elevation);
      Update(t);
      // Satellite 3 in strip 0 is always used; satellite 30 in strip 2 never is.
      Update(step.used ? Navigation({3, step.satellite}) : Navigation({3}));
    };
    make();
    for (const ChannelStep& step : steps) {
      apply(step);
      if (paintEach) Grab();
    }
    // Everything left of the graph, from the first strip's top to the view's bottom.
    const QRect texts(0, view_->StripTop(0), CSignalView::kGraphLeft, height - view_->StripTop(0));
    const QImage stepped = Grab().copy(texts);
    make();
    apply(steps.back());
    QCOMPARE(stepped, Grab().copy(texts));
  }

  // Top of the scale: 50 fills the strip's graph from one pixel below its top line down to Bottom.
  void sampleOfFiftyReachesTheTopRow() {
    MessageRecord t = Tracker();
    SetChannel(t, 0, 7, 50, 50);
    SetChannel(t, 1, 8, 30, 30);
    Update(t);
    Update(Navigation({7, 8}));
    const int top = view_->StripTop(0);
    QCOMPARE(Pixel(BarX(), top + 1), Rgb(GreenColour()));
    QCOMPARE(Pixel(BarX(), Bottom(0)), Rgb(GreenColour()));
    QCOMPARE(Pixel(BarX(), top), Rgb(BlackColour()));  // the grid's top line
    // 30 of 15..50 over 17 pixels: y = 21 - 7 - 3 = 11.
    const int top1 = view_->StripTop(1);
    QCOMPARE(Pixel(BarX(), top1 + 11), Rgb(GreenColour()));
    QCOMPARE(Pixel(BarX(), top1 + 10), Rgb(WhiteColour()));
    // Only the newest second holds samples.
    QCOMPARE(Pixel(CSignalView::kGraphLeft + 35, top + 5), Rgb(WhiteColour()));
  }

  // The second update has an average of 0 and an empty fix list, so its newest second is red while
  // the previous second, moved 10 pixels left, stays green.
  void eachUpdateScrollsOneSecond() {
    MessageRecord t = Tracker();
    SetChannel(t, 0, 7, 50, 50);
    Update(t);
    Update(Navigation({7}));
    SetChannel(t, 0, 7, 50, 0);
    Update(t);
    Update(Navigation({}));
    const int y = view_->StripTop(0) + 5;
    QCOMPARE(Pixel(BarX() - 10, y), Rgb(GreenColour()));
    QCOMPARE(Pixel(BarX(), y), Rgb(RedColour()));
  }

  // The graph holds five seconds: after a long run it shows exactly what the last
  // updates alone would have drawn, grid lines included, however far it has scrolled.
  void aLongRunShowsWhatItsLastSecondsDraw_data() {
    // Graph Type 0 draws bars, 1 draws lines; widths 300, 400 and 900 give different pixels per
    // sample.
    QTest::addColumn<int>("graphType");
    QTest::addColumn<int>("width");
    QTest::newRow("bars") << 0 << 400;
    QTest::newRow("lines") << 1 << 400;
    QTest::newRow("bars, one pixel a sample") << 0 << 300;
    QTest::newRow("lines, wide") << 1 << 900;
  }
  void aLongRunShowsWhatItsLastSecondsDraw() {
    QFETCH(int, graphType);
    QFETCH(int, width);
    // Written before each run's Make so every new view reads it.
    fixture_->profile.WriteInt("Signal View", "Graph Type", graphType);
    // Slots 0 to 2 hold satellites 5 to 7; the fix lists 5 and 7, so slot 1 is unused. Samples
    // vary with second, sample and slot between 10 and 54.
    auto run = [&](int first, int last) {
      Make(width);
      for (int second = first; second < last; ++second) {
        MessageRecord t = Tracker();
        for (int slot = 0; slot < 3; ++slot) {
          SetChannel(t, slot, 5 + slot, 40, 40);
          for (int n = 0; n < 10; ++n)
            t.tracker.channels[slot].cno[n] =
                static_cast<uint8_t>(10 + (second * 7 + n * 3 + slot) % 45);
        }
        Update(t);
        Update(Navigation({5, 7}));
      }
      return Grab();
    };
    const int seconds = 200;  // many times the spare width of the graph's bitmap
    // Six updates are enough to fill the five-second graph; the whole picture, texts included,
    // must match.
    QCOMPARE(run(0, seconds), run(seconds - 6, seconds));
  }

  // At 280 pixels the strip step is 0: texts are drawn in the channel's colour but no graph is
  // drawn.
  void narrowViewShowsTextOnly() {
    Make(280);
    QCOMPARE(view_->StripStep(0), 0);
    MessageRecord t = Tracker();
    SetChannel(t, 0, 7, 50, 50);
    Update(t);
    Update(Navigation({7}));
    QCOMPARE(view_->ColumnText(0, 0), QString("  7       "));
    const QImage image = Grab();
    QVERIFY(StripHas(image, 0, Rgb(GreenColour())));
    for (int y = view_->StripTop(0); y < view_->StripTop(1); ++y)
      for (int x = CSignalView::kGraphLeft; x < image.width(); ++x)
        QVERIFY((image.pixel(x, y) & 0xFFFFFF) != Rgb(GreenColour()));
  }

  void channelColours_data() {
    QTest::addColumn<int>("satellite");
    QTest::addColumn<int>("average");
    QTest::addColumn<int>("mode1");
    QTest::addColumn<QColor>("colour");
    // Fix list {1, 5} and Mode1 0x80 drive the choice: a used satellite is green even under DGPS,
    // satellite 35 turns cyan only with 0x80, satellite 32 never does, an unused satellite is
    // blue, and an average of 0 is red.
    QTest::newRow("used") << 5 << 40 << 0 << GreenColour();
    QTest::newRow("used beats DGPS") << 5 << 40 << 0x80 << GreenColour();
    QTest::newRow("DGPS satellite 35") << 35 << 40 << 0x80 << CyanColour();
    QTest::newRow("satellite 35 without DGPS") << 35 << 40 << 0 << BlueColour();
    QTest::newRow("satellite 32 is not DGPS") << 32 << 40 << 0x80 << BlueColour();
    QTest::newRow("unused with signal") << 9 << 20 << 0 << BlueColour();
    QTest::newRow("lost") << 11 << 0 << 0 << RedColour();
  }
  void channelColours() {
    QFETCH(int, satellite);
    QFETCH(int, average);
    QFETCH(int, mode1);
    QFETCH(QColor, colour);
    MessageRecord t = Tracker();
    SetChannel(t, 3, satellite, 40, average);
    Update(t);
    Update(Navigation({1, 5}, mode1));
    QCOMPARE(Pixel(BarX(), Bottom(3)), Rgb(colour));
  }

  void onlyTheFirstCountEntriesOfTheFixListCount() {
    MessageRecord t = Tracker();
    SetChannel(t, 0, 6, 40, 40);
    Update(t);
    MessageRecord n = Navigation({5, 6});
    // The record lists 5 and 6 but counts only 1, so satellite 6 is unused and drawn blue.
    n.navigation.satellitesInFix = 1;
    Update(n);
    QCOMPARE(Pixel(BarX(), Bottom(0)), Rgb(BlueColour()));
  }

  void idleChannelIsBlanked() {
    // Three pixels per sample: the newest sample stays off the cell border.
    Make(400);
    MessageRecord t = Tracker();
    SetChannel(t, 0, 5, 40, 40);
    Update(t);
    Update(Navigation({5}));
    QVERIFY(StripHas(Grab(), 0, Rgb(GreenColour())));
    // Satellite 0 marks the channel idle; the strip loses all green and keeps its grid lines.
    SetChannel(t, 0, 0, 0, 0);
    Update(t);
    Update(Navigation({5}));
    const QImage image = Grab();
    QVERIFY(!StripHas(image, 0, Rgb(GreenColour())));
    for (int k = 0; k <= 5; ++k)
      QCOMPARE(image.pixel(210 + 30 * k, view_->StripTop(0) + 5) & 0xFFFFFF, Rgb(BlackColour()));
  }

  // An idle channel is blanked on every update; after the first blanking the picture
  // stays exactly as it is, in either graph style.
  void blankingAgainChangesNoPixel_data() {
    QTest::addColumn<int>("graphType");
    QTest::newRow("bars") << 0;
    QTest::newRow("lines") << 1;
  }
  void blankingAgainChangesNoPixel() {
    QFETCH(int, graphType);
    fixture_->profile.WriteInt("Signal View", "Graph Type", graphType);
    // Each run starts a new view, so the runs differ only in how many times strip 0 is blanked.
    auto run = [&](int blankings) {
      Make(400);
      MessageRecord t = Tracker();
      SetChannel(t, 0, 5, 45, 40);
      SetChannel(t, 1, 9, 20, 30);
      Update(t);
      Update(Navigation({5}));
      SetChannel(t, 0, 0, 0, 0);
      for (int n = 0; n < blankings; ++n) {
        Update(t);
        Update(Navigation({9}));
      }
      // Strip 1 goes on drawing; only the blanked strip 0 is compared.
      return Grab().copy(0, view_->StripTop(0), 400, view_->StripTop(1) - view_->StripTop(0));
    };
    const QImage once = run(1);
    QCOMPARE(run(4), once);
  }

  void navigationWithoutTrackerChangesNothing() {
    MessageRecord t = Tracker();
    SetChannel(t, 0, 5, 40, 40);
    Update(t);
    Update(Navigation({5}));
    const QImage before = Grab();
    // A navigation record with no tracker record before it leaves the picture as it was.
    Update(Navigation({}));
    QCOMPARE(Grab(), before);
  }

  void trackerWithBitEightDrawsRedAtOnce() {
    MessageRecord t = Tracker();
    // State 0x1BF has bit 8 set and draws red without waiting for a navigation record; 0x0BF draws
    // nothing until one arrives.
    SetChannel(t, 2, 5, 40, 40, 0x1BF);
    SetChannel(t, 3, 6, 40, 40, 0x0BF);
    Update(t);
    QCOMPARE(Pixel(BarX(), Bottom(2)), Rgb(RedColour()));
    QCOMPARE(Pixel(BarX(), Bottom(3)), Rgb(WhiteColour()));
  }

  void otherTypesAndHintsAreIgnored() {
    const QImage before = Grab();
    MessageRecord t = Tracker();
    SetChannel(t, 0, 5, 40, 40, 0x1BF);
    // Type 5 with the new-record hint and hint 7 with a tracker record both leave the picture as
    // it was.
    t.type = 5;
    Update(t);
    view_->OnUpdate(7, &t);
    QCOMPARE(Grab(), before);
  }

  // With truth pairing on, the document hands each truth navigation record (type 1,
  // without the receiver's fix list) to the views just before the measured one.
  void truthPairingKeepsTheCNoScaleAndTheUsedColours() {
    // DataSource 1 with UseTrue on puts the view in value mode 2.
    fixture_->profile.WriteInt("Data Sources", "DataSource", 1);
    fixture_->profile.WriteInt("Data Sources", "UseTrue", 1);
    Make(300);
    QCOMPARE(view_->valueMode(), 2);
    MessageRecord t = Tracker();
    SetChannel(t, 0, 5, 50, 50);  // 50 is the top of the C/No scale
    SetChannel(t, 1, 7, 50, 40);  // tracked, not in the fix
    Update(t);
    MessageRecord truth = Navigation({});
    truth.type = 1;
    truth.navigation.id = 1;
    // The truth record has an empty fix list; used colours still come from the measured record
    // after it.
    Update(truth);
    Update(Navigation({5}));
    QCOMPARE(Pixel(BarX(), view_->StripTop(0) + 1), Rgb(GreenColour()));
    QCOMPARE(Pixel(BarX(), view_->StripTop(1) + 1), Rgb(BlueColour()));
  }

  // The same through the document: a measured replay paired with a truth file.
  void truthPairingThroughTheDocumentKeepsTheUsedColours() {
    MessageRecord t = Tracker();
    t.tracker.week = 1200;
    SetChannel(t, 0, 5, 50, 50);
    SetChannel(t, 1, 7, 50, 40);
    MessageRecord n = Navigation({5});
    n.navigation.week = 1200;
    // The measured replay file holds one encoded tracker line and one encoded navigation line,
    // both in week 1200.
    fixture_->UseFile(
        fixture_->dir.Write("measured.csv", CsvMessageLine(EncodeTracker(t.tracker)) +
                                                CsvMessageLine(EncodeNavigation(n.navigation))),
        "CSV");
    // A truth tracker (id 3, week 1200, no channels) and a truth position, both at 0 s.
    fixture_->profile.WriteInt("Data Sources", "UseTrue", 1);
    fixture_->profile.WriteText(
        "Data Sources", "TrueFileName",
        fixture_->dir.Write("truth.pos", "a,3,4,B0,0,0,0,0\n0,1,2,3,0,0,0\n"));
    fixture_->profile.WriteText("Data Sources", "TrueWeekNo", "1200");
    fixture_->profile.WriteText("Data Sources", "TrueTOW", "0");
    Make(300);

    struct Forward : ViewUpdater {
      CSignalView* view = nullptr;
      std::vector<int> types;
      // Records each type, then forwards the update to the view.
      void UpdateAllViews(int hint, const MessageRecord* record) override {
        if (record) types.push_back(record->type);
        view->OnUpdate(hint, record);
      }
    } views;
    views.view = view_.get();
    CFeedDoc doc(fixture_->core->context, views);
    // Routes the fixture's notifications into this document.
    fixture_->services.onNotify = [&](int code, const MessageRecord* r) { doc.OnNotify(code, r); };
    QCOMPARE(doc.OpenDataSource(), 1);
    // The pacing timer is fired at most ten times, stopping once four records have reached the
    // view.
    for (int tick = 0; tick < 10 && views.types.size() < 4; ++tick)
      fixture_->timers.FireKind(kTimerPacing);
    // Cleared here because the lambda captures the local document by reference.
    fixture_->services.onNotify = nullptr;
    // Expected order: truth tracker, measured tracker, truth navigation, measured navigation.
    QCOMPARE(views.types, (std::vector<int>{3, 4, 1, 2}));
    QCOMPARE(view_->valueMode(), 2);
    QCOMPARE(Pixel(BarX(), view_->StripTop(0) + 1), Rgb(GreenColour()));
    QCOMPARE(Pixel(BarX(), view_->StripTop(1) + 1), Rgb(BlueColour()));
  }

  void lineStyleAfterPreferences() {
    fixture_->profile.WriteInt("Signal View", "Graph Type", 1);
    // The view reads Graph Type again on kHintSettingsChanged.
    view_->OnUpdate(kHintSettingsChanged, nullptr);
    MessageRecord t = Tracker();
    SetChannel(t, 0, 5, 50, 50);
    Update(t);
    Update(Navigation({5}));
    // A line along the top instead of bars down to the baseline.
    QCOMPARE(Pixel(BarX(), view_->StripTop(0) + 1), Rgb(GreenColour()));
    QCOMPARE(Pixel(BarX(), Bottom(0)), Rgb(WhiteColour()));
  }

  // After a source opens, the picture is the same as a new view's.
  void sourceOpeningEmptiesTheGraphs() {
    const QImage empty = Grab();
    MessageRecord t = Tracker();
    SetChannel(t, 0, 5, 40, 40);
    Update(t);
    Update(Navigation({5}));
    QVERIFY(Grab() != empty);
    view_->OnUpdate(kHintSourceOpening, nullptr);
    QCOMPARE(Grab(), empty);
  }

  // A left double click and a right release each open preferences once; a left release does not.
  void preferencesOnDoubleClickAndRightRelease() {
    int opened = 0;
    view_->openPreferences = [&] { ++opened; };
    view_->show();
    QTest::mouseDClick(view_.get(), Qt::LeftButton, {}, QPoint(50, 50));
    QCOMPARE(opened, 1);
    QTest::mouseRelease(view_.get(), Qt::RightButton, {}, QPoint(50, 50));
    QCOMPARE(opened, 2);
    QTest::mouseRelease(view_.get(), Qt::LeftButton, {}, QPoint(50, 50));
    QCOMPARE(opened, 2);
  }
};

QTEST_MAIN(SignalViewTest)
#include "signal_view_test.moc"
