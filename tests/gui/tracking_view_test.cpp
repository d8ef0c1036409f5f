#include "views/tracking_view.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

#include "channel_records.h"
#include "feeds/feed_fixture.h"
#include "views/signal_view_colours.h"
#include "views/tracking_config_dialog.h"
#include "views/view_registry.h"

namespace {

// Checks the tracking view by feeding it tracker and navigation records through OnUpdate and
// reading single pixels of its grabbed image against the colour helpers. init gives every test a
// fresh FeedFixture and a 300 by 300 view, so the plot circle has radius 135 about (150, 150);
// cleanup drops the view before the fixture whose core it was built on. Plot sends a tracker
// record and then a navigation record, the order the view needs: a navigation record draws the sky
// only after a tracker record, and it uses that tracker up. Further tests cover the settings the
// view reads from the profile and its configuration dialog, whose modal run is replaced by a
// callback.
constexpr double kPi = 3.14159265358979323846;

// Fills one tracker slot; every C/N0 sample and the average get the same value, 40 by default, and
// a value of 0 is what turns a used satellite red in colours.
void SetChannel(MessageRecord& record, int slot, int satellite, int azimuth, int elevation,
                int cno = 40) {
  TrackerChannel& c = record.tracker.channels[slot];
  c.satellite = static_cast<uint8_t>(satellite);
  c.azimuth = static_cast<uint8_t>(azimuth);
  c.elevation = static_cast<uint8_t>(elevation);
  for (uint8_t& sample : c.cno) sample = static_cast<uint8_t>(cno);
  c.AverageCNo = static_cast<uint8_t>(cno);
}

// At latitude 0, longitude 0 north is ECEF z and east is ECEF y.
MessageRecord Navigation(int type, int north, int east, std::initializer_list<int> used = {},
                         int mode1 = 0) {
  MessageRecord record;
  record.type = static_cast<MessageId>(type);
  record.navigation.id = static_cast<uint8_t>(type);
  // 6378137 m on x is the WGS 84 equatorial radius, which puts the receiver at the latitude 0,
  // longitude 0 that the comment above assumes.
  record.navigation.x = 6378137;
  record.navigation.vz = static_cast<int16_t>(north);
  record.navigation.vy = static_cast<int16_t>(east);
  record.navigation.Mode1 = static_cast<uint8_t>(mode1);
  // Only the listed satellites are marked as used in the fix, which decides between green and blue
  // in colours.
  SetFixList(record, used);
  return record;
}

}  // namespace

class TrackingViewTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<FeedFixture> fixture_;
  std::unique_ptr<CRadarView> view_;

  // The view is sized before OnInitialUpdate, and every pixel position in these tests assumes this
  // 300 by 300 size.
  void Make() {
    view_ = std::make_unique<CRadarView>(*fixture_->core);
    view_->resize(300, 300);
    view_->OnInitialUpdate();
  }
  void Update(const MessageRecord& record) { view_->OnUpdate(kHintNewRecord, &record); }
  void Plot(const MessageRecord& tracker, const MessageRecord& navigation) {
    Update(tracker);
    Update(navigation);
  }
  // Grabs the whole widget on every call and masks off alpha, so the result compares directly with
  // the Rgb values of the colours.
  QRgb Pixel(int x, int y) { return view_->grab().toImage().pixel(x, y) & 0xFFFFFF; }
  QRgb Pixel(QPoint p) { return Pixel(p.x(), p.y()); }

 private slots:
  void init() {
    fixture_ = std::make_unique<FeedFixture>();
    Make();
  }
  void cleanup() {
    view_.reset();
    fixture_.reset();
  }

  void registersAndDrawsTheBackground() {
    const ViewTemplate* t = FindViewTemplate(kTrackingView);
    QVERIFY(t != nullptr);
    QCOMPARE(t->title, QString("Tracking View"));
    QCOMPARE(view_->windowTitle(), QString("Tracking View"));
    const QImage image = view_->grab().toImage();
    // 135 is 150 less a 15-pixel border, so the outer circle's top is at y 15.
    QCOMPARE(view_->radius(), 135);
    QCOMPARE(view_->centre(), QPoint(150, 150));
    QCOMPARE(image.pixel(150, 15) & 0xFFFFFF, Rgb(GreenColour()));       // outer circle
    // The inner circle is half the radius from the centre, 135 / 2 rounded down to 67.
    QCOMPARE(image.pixel(150, 15 + 67) & 0xFFFFFF, Rgb(GreenColour()));  // inner circle
    QCOMPARE(image.pixel(150, 150) & 0xFFFFFF, Rgb(BlackColour()));
    // A point between the circles that lies on no line stays black.
    QCOMPARE(image.pixel(150, 40) & 0xFFFFFF, Rgb(BlackColour()));
  }

  void satellitePositions_data() {
    QTest::addColumn<int>("azimuth");
    QTest::addColumn<int>("elevation");
    QTest::addColumn<QPoint>("at");
    // Azimuth 60 lands east and 120 south, so one azimuth unit is 1.5 degrees; elevation 180 is
    // overhead and 90 is 45 degrees, so one elevation unit is half a degree, and 90 places the
    // satellite 67 pixels from the centre.
    QTest::newRow("overhead") << 0 << 180 << QPoint(150, 150);
    QTest::newRow("horizon north") << 0 << 0 << QPoint(150, 15);
    QTest::newRow("45 degrees north") << 0 << 90 << QPoint(150, 150 - 67);
    QTest::newRow("east on the horizon") << 60 << 0 << QPoint(285, 150);
    QTest::newRow("south at 45") << 120 << 90 << QPoint(150, 150 + 67);
  }
  void satellitePositions() {
    QFETCH(int, azimuth);
    QFETCH(int, elevation);
    QFETCH(QPoint, at);
    MessageRecord t = Tracker();
    SetChannel(t, 0, 7, azimuth, elevation);
    Plot(t, Navigation(2, 0, 0, {7}));
    // The arms reach 14 pixels to either side of the symbol.
    QCOMPARE(Pixel(at.x() + 12, at.y()), Rgb(GreenColour()));
    QCOMPARE(Pixel(at.x() - 12, at.y()), Rgb(GreenColour()));
  }

  // Records come faster than paints; what is painted is the sky as the last fix saw it,
  // not a tracker record that came after it, nor any earlier fix.
  void thePaintedSkyIsTheLastFixs() {
    MessageRecord t = Tracker();
    SetChannel(t, 0, 7, 60, 0);  // east on the horizon
    Plot(t, Navigation(2, 0, 0, {7}));
    SetChannel(t, 0, 7, 0, 0);  // north on the horizon
    Plot(t, Navigation(2, 0, 0, {7}));
    SetChannel(t, 0, 7, 0, 180);  // overhead, with no fix after it
    Update(t);
    // Only the second fix's sky shows: the satellite north on the horizon, with its arm 12 pixels
    // right of (150, 15).
    QCOMPARE(Pixel(150 + 12, 15), Rgb(GreenColour()));
    // The position from the first fix, east on the horizon, is gone.
    QCOMPARE(Pixel(285 + 12, 150), Rgb(BlackColour()));
    // The tracker record sent after the last fix is not painted.
    QCOMPARE(Pixel(150 + 12, 150), Rgb(BlackColour()));
  }

  void colours_data() {
    QTest::addColumn<int>("satellite");
    QTest::addColumn<int>("cno");
    QTest::addColumn<int>("mode1");
    QTest::addColumn<QColor>("colour");
    // Satellite 7 is in the fix list of every row, while 9 is not, which makes it blue.
    QTest::newRow("used") << 7 << 40 << 0 << GreenColour();
    QTest::newRow("not used") << 9 << 40 << 0 << BlueColour();
    // Satellite 122 turns cyan only with 0x80 in Mode1, and 35 stays blue even with it.
    QTest::newRow("DGPS 122") << 122 << 40 << 0x80 << CyanColour();
    QTest::newRow("122 without DGPS") << 122 << 40 << 0 << BlueColour();
    QTest::newRow("35 is no DGPS satellite here") << 35 << 40 << 0x80 << BlueColour();
    // A C/N0 of 0 makes satellite 7 red even though it is in the fix.
    QTest::newRow("no signal though used") << 7 << 0 << 0 << RedColour();
  }
  void colours() {
    QFETCH(int, satellite);
    QFETCH(int, cno);
    QFETCH(int, mode1);
    QFETCH(QColor, colour);
    MessageRecord t = Tracker();
    SetChannel(t, 0, satellite, 0, 180, cno);
    Plot(t, Navigation(2, 0, 0, {7}, mode1));
    QCOMPARE(Pixel(150 + 12, 150), Rgb(colour));
    // Red satellites get brackets, the others straight panels.
    const bool red = colour == RedColour();
    // (164, 159) lies on a straight panel and (161, 161) on a bracket, so exactly one of the two
    // has the satellite's colour.
    QCOMPARE(Pixel(150 + 14, 150 + 9) == Rgb(colour), !red);
    QCOMPARE(Pixel(150 + 11, 150 + 11) == Rgb(colour), red);
  }

  void bodySizeFollowsTheLabel() {
    MessageRecord t = Tracker();
    SetChannel(t, 0, 7, 0, 180);
    Plot(t, Navigation(2, 0, 0, {7}));
    // The one-digit label 7 puts a body edge 8 pixels above the centre and nothing 10 pixels to
    // the left; the three-digit 122 gives the reverse, so the body's shape follows the label's
    // length.
    QCOMPARE(Pixel(150, 150 - 8), Rgb(GreenColour()));
    QCOMPARE(Pixel(150 - 10, 150 - 3), Rgb(BlackColour()));
    QCOMPARE(Pixel(150 - 10, 150 - 1), Rgb(BlackColour()));
    SetChannel(t, 0, 122, 0, 180);
    Plot(t, Navigation(2, 0, 0, {122}));
    QCOMPARE(Pixel(150, 150 - 8), Rgb(BlackColour()));
    // Left of where the label starts, so that no font's edge blends into it.
    QCOMPARE(Pixel(150 - 10, 150 - 1), Rgb(GreenColour()));
  }

  void skipsIdleSlotsAndSlotsBeyondTheCount() {
    MessageRecord t = Tracker();
    // channelCount 1 limits drawing to slot 0, and slot 0 holds satellite 0, an idle slot, so
    // nothing is drawn at either position.
    t.tracker.channelCount = 1;
    SetChannel(t, 0, 0, 0, 180);
    SetChannel(t, 1, 7, 60, 0);
    Plot(t, Navigation(2, 0, 0, {7}));
    QCOMPARE(Pixel(150 + 12, 150), Rgb(BlackColour()));
    QCOMPARE(Pixel(285 + 12, 150), Rgb(BlackColour()));
  }

  void arrowLength() {
    MessageRecord t = Tracker();
    // 4 m/s east, the outer radius velocity: the tip on the outer circle.
    Plot(t, Navigation(2, 0, 32));
    // With the tip on the outer circle at x 285, x 284 is on the shaft and x 290 is past it.
    QCOMPARE(Pixel(284, 150), Rgb(RedColour()));
    QCOMPARE(Pixel(200, 150), Rgb(RedColour()));
    QCOMPARE(Pixel(290, 150), Rgb(BlackColour()));
    // Faster: radius + 10.
    Plot(t, Navigation(2, 0, 33));
    // 33 units is 4.125 m/s, above the 4 m/s outer velocity, so the tip stops at 135 + 10 = 145
    // pixels, x 295.
    QCOMPARE(Pixel(294, 150), Rgb(RedColour()));
    QCOMPARE(Pixel(296, 150), Rgb(BlackColour()));
    // 2 m/s north: half way to the outer circle.
    Plot(t, Navigation(2, 16, 0));
    // 16 units is 2 m/s, half of 4, so the tip is 135 / 2 = 67 pixels up: y 84 is red and y 80 is
    // black.
    QCOMPARE(Pixel(150, 150 - 66), Rgb(RedColour()));
    QCOMPARE(Pixel(150, 150 - 70), Rgb(BlackColour()));
    QCOMPARE(Pixel(200, 150), Rgb(BlackColour()));  // the old plot is gone
  }

  void zeroVelocityCollapsesOnTheCentre() {
    Plot(Tracker(), Navigation(2, 0, 0));
    // At zero speed the arrow shrinks to a red dot on the centre, and two pixels above it stay
    // black.
    QCOMPARE(Pixel(150, 150), Rgb(RedColour()));
    QCOMPARE(Pixel(150, 148), Rgb(BlackColour()));
  }

  void northMarker() {
    Plot(Tracker(), Navigation(2, 0, 0));
    const QImage image = view_->grab().toImage();
    int green = 0;
    // Counts green pixels in a 21 by 21 square around (150, 15), the top of the outer circle where
    // north is marked; more than 10 must be green.
    for (int y = 5; y < 26; ++y)
      for (int x = 140; x < 161; ++x) green += (image.pixel(x, y) & 0xFFFFFF) == Rgb(GreenColour());
    QVERIFY(green > 10);
  }

  void headingUpTurnsEverything() {
    // The setting is written to the profile and takes effect only when the view receives
    // kHintSettingsChanged.
    fixture_->profile.WriteInt("Radar View", "Orientation", 1);
    view_->OnUpdate(kHintSettingsChanged, nullptr);
    QCOMPARE(view_->orientation(), 1);
    MessageRecord t = Tracker();
    SetChannel(t, 0, 7, 0, 0);           // north on the horizon
    Plot(t, Navigation(2, 0, 32, {7}));  // travelling east
    // The arrow points up; north and the satellite are on the left.
    QCOMPARE(Pixel(150, 20), Rgb(RedColour()));
    QCOMPARE(Pixel(200, 150), Rgb(BlackColour()));
    QCOMPARE(Pixel(15 + 12, 150), Rgb(GreenColour()));  // the arm of the satellite, now west
    QCOMPARE(Pixel(150 + 12, 15), Rgb(BlackColour()));
    // Polar(135, 0) now gives the left edge, (15, 150), where the north satellite's arm was found
    // above.
    QCOMPARE(view_->Polar(135, 0), QPoint(15, 150));
  }

  void nothingWithoutATrackerFirst() {
    const QImage before = view_->grab().toImage();
    // A navigation record with no tracker record before it leaves the image unchanged.
    Update(Navigation(2, 0, 32));
    QCOMPARE(view_->grab().toImage(), before);
    Update(Tracker());
    Update(Navigation(2, 0, 32));
    QVERIFY(view_->grab().toImage() != before);
    const QImage after = view_->grab().toImage();
    // The image stays as the first fix left it.
    Update(Navigation(2, 16, 0));  // the tracker was used up
    QCOMPARE(view_->grab().toImage(), after);
  }

  void positionMarkerWithTruthData() {
    // Both profile values are read when the view is made, so Make builds a new view after they are
    // written.
    fixture_->profile.WriteInt("Data Sources", "DataSource", 1);
    fixture_->profile.WriteInt("Data Sources", "UseTrue", 1);
    Make();
    // The type-1 record carries the truth position and is sent before the measured fix.
    MessageRecord truth = Navigation(1, 0, 0);
    Update(truth);
    MessageRecord measured = Navigation(2, 0, 0);
    measured.navigation.z = 10;  // 10 m north of the truth: half the outer radius position
    Plot(Tracker(), measured);
    const QPoint at(150, 150 - 67);
    // Three diagonal corners 4 pixels out are red and the point 4 pixels to the right is black,
    // which places the marker at (150, 83).
    QCOMPARE(Pixel(at.x() - 4, at.y() - 4), Rgb(RedColour()));
    QCOMPARE(Pixel(at.x() + 4, at.y() - 4), Rgb(RedColour()));
    QCOMPARE(Pixel(at.x() + 4, at.y() + 4), Rgb(RedColour()));
    QCOMPARE(Pixel(at.x() + 4, at.y()), Rgb(BlackColour()));
    // Without truth data enabled there is no marker.
    fixture_->profile.WriteInt("Data Sources", "UseTrue", 0);
    Make();
    Update(truth);
    Plot(Tracker(), measured);
    QCOMPARE(Pixel(at.x() - 4, at.y() - 4), Rgb(BlackColour()));
  }

  void configurationDialogStoresAndRereads() {
    QString shown;
    bool positionEnabled = true;
    bool refusedStayedOpen = false;
    // execDialog replaces the modal run, so this callback fills in the dialog, accepts it itself
    // and returns its result.
    view_->execDialog = [&](QDialog& dialog) -> int {
      auto& d = static_cast<CTrackingConfigDialog&>(dialog);
      auto* velocity = d.findChild<QLineEdit*>("velocity");
      shown = velocity->text();
      positionEnabled = d.findChild<QLineEdit*>("position")->isEnabled();
      // 2000.5 is over the 2000 limit: accept refuses it, the result stays not accepted, and one
      // message box is recorded.
      velocity->setText("2000.5");
      d.accept();
      refusedStayedOpen = d.result() != QDialog::Accepted;
      velocity->setText("12.345");
      d.findChild<QRadioButton*>("headingUp")->setChecked(true);
      d.accept();
      return d.result();
    };
    view_->OpenConfiguration();
    // The field showed the default outer radius velocity, 4.
    QCOMPARE(shown, QString("4"));
    QVERIFY(!positionEnabled);
    QVERIFY(refusedStayedOpen);
    QCOMPARE(fixture_->services.boxes.size(), size_t(1));
    QCOMPARE(fixture_->services.boxes[0].text,
             std::string("Please enter a number between 0.01 and 2000."));
    // 12.345 is stored with two decimals as 12.35, and the view reads it back.
    QCOMPARE(fixture_->profile.GetText("Radar View", "Outer Radius Velocity", ""),
             std::string("12.35"));
    QCOMPARE(fixture_->profile.GetInt("Radar View", "Orientation", 0), 1);
    // The position field was left alone and keeps 20.
    QCOMPARE(fixture_->profile.GetInt("Radar View", "Outer Radius Position", 0), 20);
    QCOMPARE(view_->orientation(), 1);
    QCOMPARE(view_->outerRadiusVelocity(), 12.35);
  }

  void configurationCancelChangesNothing() {
    // Rejecting writes nothing to the profile, so the default "none" comes back.
    view_->execDialog = [](QDialog&) -> int { return QDialog::Rejected; };
    view_->OpenConfiguration();
    QCOMPARE(fixture_->profile.GetText("Radar View", "Outer Radius Velocity", "none"),
             std::string("none"));
  }

  void dialogValidation_data() {
    QTest::addColumn<QString>("velocity");
    QTest::addColumn<QString>("position");
    QTest::addColumn<bool>("accepted");
    // Velocity must be a number from 0.01 to 2000 and position an integer from 2 to 2000; each
    // bound itself is accepted and a value just past it is not.
    QTest::newRow("lowest") << "0.01"
                            << "2" << true;
    QTest::newRow("highest") << "2000"
                             << "2000" << true;
    QTest::newRow("slow") << "0.009"
                          << "20" << false;
    QTest::newRow("not a number") << "fast"
                                  << "20" << false;
    QTest::newRow("position too small") << "4"
                                        << "1" << false;
    QTest::newRow("position too large") << "4"
                                        << "2001" << false;
    QTest::newRow("position not an integer") << "4"
                                             << "2.5" << false;
  }
  void dialogValidation() {
    QFETCH(QString, velocity);
    QFETCH(QString, position);
    QFETCH(bool, accepted);
    // Built directly with 4.0 and 20 as its starting values and never run; calling accept() alone
    // validates the fields.
    CTrackingConfigDialog dialog(fixture_->services, 0, 4.0, 20);
    dialog.findChild<QLineEdit*>("velocity")->setText(velocity);
    dialog.findChild<QLineEdit*>("position")->setText(position);
    dialog.accept();
    QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
    // Every refusal shows a message box, and an accepted dialog shows none.
    QCOMPARE(fixture_->services.boxes.empty(), accepted);
  }
};

QTEST_MAIN(TrackingViewTest)
#include "tracking_view_test.moc"
