/*
 * Drives a map view widget through its public hooks and checks what it draws, shows and stores.
 * Each test starts from a fresh fixture whose profile names a small map file, builds the view
 * inside a parent frame and feeds it navigation records through OnUpdate. The helpers at the top
 * build such records, either as offsets in metres north and east of a fixed ground origin or
 * straight from ECEF values. Results are read back from the working canvas, the grabbed canvas
 * widget, the status-bar labels, the profile and the fixture's list of message boxes. Dialogs
 * never block, because tests replace the view's execDialog hook or call accept() themselves.
 */
#include "views/map_view.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest>
#include <cmath>

#include "feeds/feed_fixture.h"
#include "protocol/geodesy.h"
#include "views/map_preferences_dialog.h"
#include "views/signal_view_colours.h"
#include "views/view_registry.h"

namespace {

// The map's origin: a point on the ground in ECEF metres.
constexpr double kX0 = -2689284, kY0 = -4304117, kZ0 = 3850150;

// Turns the ECEF origin into degrees and writes it as the map file's "O" record, so the map and
// Fix() share one origin.
QString OriginRecord() {
  const GeodeticPosition g = EcefToGeodetic(kX0, kY0, kZ0);
  return QString::asprintf("O,%.12f,%.12f\n", g.latitude * kDegreesPerRadian,
                           g.longitude * kDegreesPerRadian);
}

// A fix `north` and `east` metres from the origin.
MessageRecord Fix(int type, double north, double east) {
  // The geodetic position is needed only to build the local rotation whose first two rows hold the
  // north and east axes in ECEF.
  const GeodeticPosition g = EcefToGeodetic(kX0, kY0, kZ0);
  const NedMatrix ned = NedRotation(g.latitude, g.longitude);
  MessageRecord record;
  record.type = static_cast<MessageId>(type);
  record.navigation.id = static_cast<uint8_t>(type);
  // North and east offsets are added along those axes and rounded to whole metres, since the
  // record stores integers; positions therefore carry up to half a metre of error in each axis.
  record.navigation.x =
      static_cast<int32_t>(std::lround(kX0 + north * ned[0][0] + east * ned[1][0]));
  record.navigation.y =
      static_cast<int32_t>(std::lround(kY0 + north * ned[0][1] + east * ned[1][1]));
  record.navigation.z =
      static_cast<int32_t>(std::lround(kZ0 + north * ned[0][2] + east * ned[1][2]));
  return record;
}

// A measured fix straight from ECEF metres and raw velocities.
MessageRecord EcefFix(int32_t x, int32_t y, int32_t z, int16_t vy = 0, int16_t vz = 0) {
  // The type and id are both 2, the measured kind that the trail tests use; the other navigation
  // fields keep their defaults.
  MessageRecord record;
  record.type = static_cast<MessageId>(2);
  record.navigation.id = 2;
  record.navigation.x = x;
  record.navigation.y = y;
  record.navigation.z = z;
  record.navigation.vy = vy;
  record.navigation.vz = vz;
  return record;
}

// Every status-bar text that does not fit its label, and every pair of labels or
// buttons that overlap, one line each.
QStringList StatusBarFaults(const QWidget& bar) {
  // findChildren is recursive, so nested widgets are checked as well as direct children.
  QStringList faults;
  const QFontMetrics metrics(bar.font());
  QList<QWidget*> parts;
  for (QWidget* w : bar.findChildren<QWidget*>()) parts << w;
  for (QWidget* w : parts) {
    const auto* label = qobject_cast<QLabel*>(w);
    // Any part that is not a QLabel is cast to QPushButton; the label's contentsRect is used so
    // that its frame and margins do not count as room for text.
    const QString text = label ? label->text() : qobject_cast<QPushButton*>(w)->text();
    const int width = label ? label->contentsRect().width() : w->width();
    if (metrics.horizontalAdvance(text) > width || w->height() < metrics.height())
      faults << QString("'%1' needs %2 x %3, has %4 x %5")
                    .arg(text)
                    .arg(metrics.horizontalAdvance(text))
                    .arg(metrics.height())
                    .arg(width)
                    .arg(w->height());
    // A part must end inside the bar's minimum width, so the bar cannot be shrunk to that width
    // and clip a field.
    if (w->geometry().right() >= bar.minimumWidth() || w->geometry().bottom() >= bar.height())
      faults << QString("'%1' lies outside the bar").arg(text);
  }
  // Every unordered pair is compared once, and faults are named by objectName.
  for (int i = 0; i < parts.size(); ++i)
    for (int j = i + 1; j < parts.size(); ++j)
      if (parts[i]->geometry().intersects(parts[j]->geometry()))
        faults << QString("%1 overlaps %2").arg(parts[i]->objectName(), parts[j]->objectName());
  return faults;
}

// Drops the alpha byte so that colours from QColor and pixels from images compare equal whatever
// their alpha.
QRgb Rgb(const QColor& c) {
  return c.rgb() & 0xFFFFFF;
}

}  // namespace

class MapViewTest : public QObject {
  Q_OBJECT

 private:
  // Owns the core, profile, directory and recorded message boxes that the view is built on.
  std::unique_ptr<FeedFixture> fixture_;
  // Parent of the view, so resetting it also deletes the view; view_ is only a borrowed pointer
  // into it.
  std::unique_ptr<QWidget> frame_;
  CMapView* view_ = nullptr;
  std::string mapFile_;

  // Replacing frame_ deletes any earlier frame together with its view, so tests can rebuild after
  // changing the profile.
  void Make() {
    frame_ = std::make_unique<QWidget>();
    view_ = new CMapView(*fixture_->core, frame_.get());
    // The size is set before OnInitialUpdate so that the first layout happens at 400 x 400.
    view_->resize(400, 400);
    view_->OnInitialUpdate();
  }
  void Update(const MessageRecord& record) { view_->OnUpdate(kHintNewRecord, &record); }
  // Reads the view's offscreen image, not the window, with alpha masked as in Rgb().
  QRgb Canvas(int x, int y) { return view_->workingCanvas().pixel(x, y) & 0xFFFFFF; }
  QString Field(const char* name) {
    auto* label = view_->findChild<QLabel*>(name);
    return label ? label->text() : QString("<none>");
  }

 private slots:
  // Runs before every test, so each one starts with a fresh profile that names the 100 m map.
  void init() {
    fixture_ = std::make_unique<FeedFixture>();
    // 100 m square at 0.5 m per pixel: 200 x 200 pixels.
    mapFile_ = fixture_->dir.Write(
        "test.smp", ("V,1\n" + OriginRecord() + "E,100,100\nL,-10,0,10,0\n").toStdString());
    fixture_->profile.WriteText("Map View", "Filename", mapFile_);
    Make();
  }
  void cleanup() {
    // The frame goes first so the view, built on fixture_'s core, is destroyed while that core
    // still exists.
    frame_.reset();
    fixture_.reset();
  }

  void loadsTheMap() {
    QVERIFY(FindViewTemplate(kMapView) != nullptr);
    QCOMPARE(FindViewTemplate(kMapView)->title, QString("Map View"));
    QCOMPARE(frame_->windowTitle(), QString("Map View"));
    // The extent of 100 m at 0.5 m per pixel gives 200 pixels, with the origin at pixel 100.
    QVERIFY(view_->loaded());
    QCOMPARE(view_->canvas().w, 200);
    QCOMPARE(view_->canvas().cx, 100);
    QCOMPARE(Canvas(100, 100), Rgb(BlackColour()));  // the line through the origin
    QCOMPARE(Canvas(81, 100), Rgb(BlackColour()));   // -10 m: trunc(-19.5) + 100
    QCOMPARE(Canvas(79, 100), Rgb(WhiteColour()));
    QCOMPARE(Canvas(100, 90), Rgb(WhiteColour()));
    QCOMPARE(Canvas(0, 50), Rgb(BlackColour()));  // border
    // Loading a good map must raise no message box.
    QVERIFY(fixture_->services.boxes.empty());
  }

  void fixAtTheOriginIsAtTheCentre() {
    Update(Fix(2, 0, 0));
    // The origin maps to the canvas centre (100, 100), and the newest fix is drawn red.
    QCOMPARE(view_->TrailPoint(0), QPoint(100, 100));
    QCOMPARE(Canvas(100, 100), Rgb(RedColour()));
  }

  void fixOffTheMapLandsOnItsEdge() {
    // A fix 1000 m north lies 2000 pixels up, so it is held at the top edge, y = 0, while x stays
    // at the centre.
    Update(Fix(2, 1000, 0));
    QCOMPARE(view_->TrailPoint(0), QPoint(100, 0));
    // 20.25 m north and -30.25 m east give 40.5 pixels up and 60.5 pixels left, roughly (40, 60);
    // rounding to whole ECEF metres moves it a little.
    Update(Fix(2, 20.25, -30.25));  // whole ECEF metres: within a pixel or two
    QVERIFY((view_->TrailPoint(1) - QPoint(40, 60)).manhattanLength() <= 3);
  }

  void trailOfEight() {
    QPoint points[9];
    // Nine fixes 10 m apart run from 45 m west to 35 m east, and k % 8 reads the slot each one
    // should land in.
    for (int k = 0; k < 9; ++k) {
      Update(Fix(2, 0, -45 + 10 * k));
      points[k] = view_->TrailPoint(k % 8);
    }
    // The trail holds eight points, so the ninth wraps round into slot 0.
    QCOMPARE(view_->trailCount(), 8);
    QCOMPARE(view_->lastWritten(), 0);
    QCOMPARE(view_->TrailPoint(0), points[8]);  // the ninth fix took the first slot
    QCOMPARE(Canvas(points[8].x(), points[8].y()), Rgb(RedColour()));
    // After the wrap the second fix is the oldest kept and is blue, and the one just before the
    // newest is dark red.
    QCOMPARE(Canvas(points[1].x(), points[1].y()), Rgb(QColor(0, 0, 255)));  // now the oldest
    QCOMPARE(Canvas(points[7].x(), points[7].y()), Rgb(QColor(220, 0, 20)));
    // The first fix left the trail in the colour it last had.
    QCOMPARE(Canvas(points[0].x(), points[0].y()), Rgb(QColor(0, 0, 255)));
  }

  void trailColoursWhileFilling() {
    Update(Fix(2, 0, -20));
    const QPoint first = view_->TrailPoint(0);
    Update(Fix(2, 0, 20));
    const QPoint second = view_->TrailPoint(1);
    // While the trail fills, the previous fix already takes the dark red used for the second
    // newest.
    QCOMPARE(Canvas(first.x(), first.y()), Rgb(QColor(220, 0, 20)));
    QCOMPARE(Canvas(second.x(), second.y()), Rgb(RedColour()));
  }

  void truthFixesAreRedCircles() {
    // Type 1 records are truth fixes: they are drawn but never enter the trail.
    Update(Fix(1, 0, 0));
    QCOMPARE(view_->trailCount(), 0);
    // Pixels at about 2.2 pixels from the centre are red while one 5 pixels up stays white, so the
    // circle is small and drawn around the fix.
    QCOMPARE(Canvas(100 - 2, 100 - 1), Rgb(RedColour()));
    QCOMPARE(Canvas(100 - 1, 100 - 2), Rgb(RedColour()));
    QCOMPARE(Canvas(100, 100 - 5), Rgb(WhiteColour()));
  }

  void clearRestoresTheMap() {
    // copy() keeps a snapshot of the bare map that later drawing cannot change.
    const QImage map = view_->workingCanvas().copy();
    Update(Fix(2, 10, 10));
    Update(Fix(1, -10, 10));
    QVERIFY(view_->workingCanvas() != map);
    view_->findChild<QPushButton*>("clear")->click();
    QCOMPARE(view_->workingCanvas(), map);
    QCOMPARE(view_->trailCount(), 0);
    Update(Fix(2, 10, 10));
    // Opening a source must also wipe the drawn fixes, just as the Clear button does.
    view_->OnUpdate(kHintSourceOpening, nullptr);
    QCOMPARE(view_->workingCanvas(), map);
  }

  void windowShowsTheCanvas() {
    Update(Fix(2, 0, 0));
    frame_->show();
    // The grab shows what the window paints, after any scrolling, rather than the offscreen image.
    const QImage shown = view_->canvasWidget()->grab().toImage();
    const QSize client = view_->canvasWidget()->size();
    // The 200-pixel map fits in the window: its top-left corner is at the window's.
    QVERIFY(client.width() >= 200);
    QCOMPARE(shown.pixel(100, 100) & 0xFFFFFF, Rgb(RedColour()));
  }

  void centreFixedCentresOnTheLatestFix() {
    // The setting is written first and the view is rebuilt so the new profile value is read at
    // start-up.
    fixture_->profile.WriteInt("Map View", "Center Fixed", 1);
    Make();
    frame_->show();
    // 10 m north and 20 m east at 0.5 m per pixel is 20 pixels up and 40 right of (100, 100), so
    // about (140, 80).
    Update(Fix(2, 10, 20));  // canvas about (140, 80)
    const QSize client = view_->canvasWidget()->size();
    const QImage shown = view_->canvasWidget()->grab().toImage();
    QCOMPARE(shown.pixel(client.width() / 2, client.height() / 2) & 0xFFFFFF, Rgb(RedColour()));
    // The map's origin line runs through the canvas centre, left of and below the fix.
    const QPoint fix = view_->TrailPoint(0);
    // The map centre appears offset from the window centre by the opposite of the fix's offset:
    // left by fix.x - 100 and down by 100 - fix.y.
    QCOMPARE(
        shown.pixel(client.width() / 2 - (fix.x() - 100), client.height() / 2 + (100 - fix.y())) &
            0xFFFFFF,
        Rgb(BlackColour()));
  }

  void statusBar() {
    fixture_->core->state.RxSoftwareGeneration = 2;
    MessageRecord r = Fix(2, 0, 0);
    // tow counts hundredths of a second in this display: 35999999 is shown as 359999.99.
    r.navigation.tow = 35999999;
    r.navigation.week = 987;
    r.navigation.hdop = 7;
    r.navigation.Mode1 = 0x84;
    r.navigation.Mode2 = 0x0E;
    // Only the first three satellite slots are listed; slot 1 was never set and shows 0, and slot
    // 3 (9) is left out, which gives "5 0 17 ".
    r.navigation.satellitesInFix = 3;
    r.navigation.satellites[0] = 5;
    r.navigation.satellites[2] = 17;
    r.navigation.satellites[3] = 9;
    Update(r);
    QCOMPARE(Field("time"), QString(" 359999.99"));
    QCOMPARE(Field("week"), QString(" 987"));
    QCOMPARE(Field("dop"), QString("1.4"));
    QCOMPARE(Field("mode"), QString("3D+DGPS"));
    QCOMPARE(Field("fix"), QString("Validated"));
    QCOMPARE(Field("count"), QString("3"));
    QCOMPARE(Field("satellites"), QString("5 0 17 "));
    // The fix lies on the origin, so the expected latitude is the origin's.
    QCOMPARE(Field("latitude"), QString::asprintf("%9.5f", 37.370158937));
    // All velocities are zero, so heading and speed read zero.
    QCOMPARE(Field("heading"), QString("0\u00b0"));
    QCOMPARE(Field("speed"), QString("0.000"));
    // A truth fix moves the position fields but not the rest.
    MessageRecord truth = Fix(1, 0, 0);
    // A non-zero velocity on the truth record shows that its speed reaches the status bar while
    // the week stays from the measured fix.
    truth.navigation.vx = 8;
    Update(truth);
    QCOMPARE(Field("week"), QString(" 987"));
    QVERIFY(Field("speed") != "0.000");
  }

  // Values of every length a receiver can send, at several font sizes: each label of
  // the status bar is wide enough for its text, and none covers another.
  void statusFieldsShowTheirWholeText_data() {
    // Three font sizes times three records give nine rows.
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("record");
    for (int points : {8, 11, 16}) {
      const QByteArray size = QByteArray::number(points) + " pt";
      QTest::newRow(size + " far west, at orbit height") << points << 0;
      QTest::newRow(size + " west, below the ground") << points << 1;
      QTest::newRow(size + " largest values") << points << 2;
    }
  }
  void statusFieldsShowTheirWholeText() {
    QFETCH(int, points);
    QFETCH(int, record);
    // The generation is set as in statusBar, before any record is shown.
    fixture_->core->state.RxSoftwareGeneration = 2;
    QWidget* bar = view_->findChild<QWidget*>("statusBar");
    QFont font = bar->font();
    font.setPointSize(points);
    bar->setFont(font);
    MessageRecord r;
    if (record == 0) {
      // Longitude -179.99999, 19938115 m up, moving at 5792.6 m/s.
      r = EcefFix(-(6378137 + 19938115), -5, 0, -32768, -32768);
    } else if (record == 1) {
      // Longitude -100.00204, 111923 m below the ellipsoid.
      const double lon = -100.00204 / kDegreesPerRadian, radius = 6378137 - 111923;
      // A point on the equator at that longitude but 111923 m inside the ellipsoid's equatorial
      // radius, so its altitude is negative.
      r = EcefFix(static_cast<int32_t>(std::lround(radius * std::cos(lon))),
                  static_cast<int32_t>(std::lround(radius * std::sin(lon))), 0, 9000, -9000);
    } else {
      r = EcefFix(-(6378137 + 19938115), -5, 0, -32768, -32768);
      // tow at its largest, 4294967295, is shown as 42949672.95, the widest time string.
      r.navigation.tow = 0xFFFFFFFF;
      r.navigation.week = 65535;
      r.navigation.hdop = 255;
      r.navigation.Mode1 = 0xBE;  // LS3D, altitude forced, DGPS, doze cycle
      r.navigation.satellitesInFix = 12;
      // Every satellite slot at 255 gives the longest satellite list.
      for (uint8_t& sv : r.navigation.satellites) sv = 255;
    }
    Update(r);
    if (record == 0) {
      QCOMPARE(Field("longitude"), QString("-179.99999"));
      // An altitude near 19938115 m takes eight characters.
      QVERIFY(Field("altitude").size() == 8);
      QVERIFY(Field("speed").startsWith("579"));
    } else if (record == 1) {
      QVERIFY(Field("longitude").startsWith("-100.002"));
      QVERIFY(Field("altitude").startsWith("-1119"));
    } else {
      QCOMPARE(Field("time"), QString("42949672.95"));
      QCOMPARE(Field("mode"), QString("LS3D(AltForced)+DGPS;DC"));
    }
    const QStringList faults = StatusBarFaults(*bar);
    // All faults found are joined into the failure message.
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
    // The frame opened by default must be wider than the bar's minimum, or the bar would be
    // clipped on opening.
    QVERIFY(view_->DefaultFrameSize().width() > bar->minimumWidth());
  }

  void headingLabelIsWhole() {
    QLabel* heading = nullptr;
    // The heading caption has no objectName, so it is found by its text.
    for (QLabel* label : view_->findChildren<QLabel*>())
      if (label->text() == QString::fromUtf8("Hdg: \u00b1")) heading = label;
    QVERIFY(heading != nullptr);
    QVERIFY(QFontMetrics(heading->font()).horizontalAdvance(heading->text()) <=
            heading->contentsRect().width());
    // The caption must not cover the value label beside it, which is named "heading".
    QVERIFY(!heading->geometry().intersects(view_->findChild<QLabel*>("heading")->geometry()));
  }

  // A truth record ahead of the first measured one still gives the position a time.
  void timeIsNeverBlankBesideAPosition() {
    MessageRecord truth = Fix(1, 0, 0);
    // 12345678 hundredths is shown as 123456.78, and the week is right-aligned to four characters,
    // so 2345 has no leading space while 987 has one.
    truth.navigation.tow = 12345678;
    truth.navigation.week = 2345;
    Update(truth);
    QVERIFY(!Field("latitude").trimmed().isEmpty());
    QCOMPARE(Field("time"), QString(" 123456.78"));
    QCOMPARE(Field("week"), QString("2345"));
    // While no measured fix has arrived, each truth record keeps moving the time.
    truth.navigation.tow = 12345700;
    Update(truth);
    QCOMPARE(Field("time"), QString(" 123457.00"));
    MessageRecord measured = Fix(2, 0, 0);
    measured.navigation.tow = 12345800;
    measured.navigation.week = 2345;
    Update(measured);
    QCOMPARE(Field("time"), QString(" 123458.00"));
    // Once measured, the time is the measured solution's.
    truth.navigation.tow = 1;
    Update(truth);
    QCOMPARE(Field("time"), QString(" 123458.00"));
  }

  // A map larger than the window, 1200 x 1200 pixels, with a cross on its origin.
  void UseBigMap() {
    // 600 m at the default 0.5 m per pixel is 1200 pixels; only the profile changes, so a view
    // must be built afterwards to use it.
    const std::string big = fixture_->dir.Write(
        "big.smp",
        ("V,1\n" + OriginRecord() + "E,600,600\nL,-5,0,5,0\nL,0,-5,0,5\n").toStdString());
    fixture_->profile.WriteText("Map View", "Filename", big);
  }
  // The canvas pixel in the middle of the window.
  QPoint Middle() {
    const QSize client = view_->canvasWidget()->size();
    // scrollPosition is the canvas pixel at the window's top-left corner, so adding half the
    // client size gives the canvas pixel shown at the middle.
    return view_->scrollPosition() + QPoint(client.width() / 2, client.height() / 2);
  }
  // As the program opens a view: loaded while hidden at its construction size, then
  // given its frame size and shown.
  void OpenLikeTheProgram() {
    // Replaces the frame and view that init built, deleting them.
    frame_ = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(frame_.get());
    // With zero margins the view fills the whole frame, so the frame size decides the view size.
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new CMapView(*fixture_->core, frame_.get());
    layout->addWidget(view_);
    frame_->resize(view_->DefaultFrameSize());
    view_->OnInitialUpdate();
    frame_->show();
  }

  void opensCentredOnTheOrigin() {
    UseBigMap();
    OpenLikeTheProgram();
    QCOMPARE(view_->canvas().w, 1200);
    // The origin is at canvas (600, 600); one pixel of slack allows for odd client sizes.
    QVERIFY((Middle() - QPoint(600, 600)).manhattanLength() <= 1);
    const QImage shown = view_->canvasWidget()->grab().toImage();
    const QPoint at = QPoint(600, 600) - view_->scrollPosition();
    QCOMPARE(shown.pixel(at) & 0xFFFFFF, Rgb(BlackColour()));
  }

  void firstFixIsBroughtIntoViewAndCenterReturnsToTheLast() {
    UseBigMap();
    OpenLikeTheProgram();
    // 150 m north and east is 300 pixels from (600, 600) each way.
    Update(Fix(2, 150, 150));  // canvas about (900, 300): off the opening window
    QVERIFY((Middle() - view_->TrailPoint(0)).manhattanLength() <= 1);
    // Later fixes leave the window where it is.
    const QPoint scroll = view_->scrollPosition();
    // This fix at about (800, 800) must not scroll the window; only the first fix after opening or
    // Clear does.
    Update(Fix(2, -100, 100));
    QCOMPARE(view_->scrollPosition(), scroll);
    view_->findChild<QPushButton*>("center")->click();
    QVERIFY((Middle() - view_->TrailPoint(1)).manhattanLength() <= 1);
    // A resize keeps the middle.
    const QPoint middle = Middle();
    // Growing the frame by 60 x 40 must keep the same canvas pixel in the middle, within one
    // pixel.
    frame_->resize(frame_->size() + QSize(60, 40));
    QVERIFY((Middle() - middle).manhattanLength() <= 1);
    // After Clear the next fix is the first again.
    view_->Clear();
    Update(Fix(2, -150, -150));
    QVERIFY((Middle() - view_->TrailPoint(0)).manhattanLength() <= 1);
  }

  void scrollingMovesTheMap_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QPoint>("direction");
    // The smallest move, in pixels, that the action must cause along its direction.
    QTest::addColumn<int>("least");  // pixels
    QTest::newRow("arrow right") << "arrow right" << QPoint(1, 0) << 10;
    QTest::newRow("arrow up") << "arrow up" << QPoint(0, -1) << 10;
    QTest::newRow("page right") << "page right" << QPoint(1, 0) << 100;
    QTest::newRow("page down") << "page down" << QPoint(0, 1) << 100;
    QTest::newRow("wheel down") << "wheel down" << QPoint(0, 1) << 30;
    QTest::newRow("wheel up") << "wheel up" << QPoint(0, -1) << 30;
    QTest::newRow("wheel sideways") << "wheel right" << QPoint(1, 0) << 30;
  }
  void scrollingMovesTheMap() {
    QFETCH(QString, action);
    QFETCH(QPoint, direction);
    QFETCH(int, least);
    UseBigMap();
    OpenLikeTheProgram();
    // The canvas widget is expected to sit directly inside a scroll area.
    auto* area = qobject_cast<QAbstractScrollArea*>(view_->canvasWidget()->parentWidget());
    QVERIFY(area != nullptr);
    const QPoint before = view_->scrollPosition();
    // Sends a wheel event at (20, 20) straight to the canvas widget; an angle of -120 on y is one
    // notch toward the user and scrolls down, -120 on x scrolls right.
    auto wheel = [&](QPoint angle) {
      const QPointF at(20, 20);
      QWheelEvent event(at, view_->canvasWidget()->mapToGlobal(at), QPoint(), angle, Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(view_->canvasWidget(), &event);
    };
    if (action == "arrow right")
      area->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    else if (action == "arrow up")
      area->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (action == "page right")
      area->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    else if (action == "page down")
      area->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    else if (action == "wheel down")
      wheel(QPoint(0, -120));
    else if (action == "wheel up")
      wheel(QPoint(0, 120));
    else
      wheel(QPoint(-120, 0));
    const QPoint moved = view_->scrollPosition() - before;
    // along is the move projected on the expected direction, and across is the perpendicular part,
    // which must be zero: a right arrow must not also move the map vertically.
    const int along = moved.x() * direction.x() + moved.y() * direction.y();
    const int across = moved.x() * direction.y() - moved.y() * direction.x();
    QVERIFY2(along >= least && across == 0,
             qPrintable(QString("moved %1, %2").arg(moved.x()).arg(moved.y())));
    // The window shows the canvas from the new position.
    const QImage shown =
        view_->canvasWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage expected =
        view_->workingCanvas().copy(QRect(view_->scrollPosition(), view_->canvasWidget()->size()));
    QCOMPARE(shown, expected);
  }

  void softwareVersionInTheTitle() {
    MessageRecord r;
    // Type 6 carries a software version text rather than a fix.
    r.type = 6;
    // snprintf bounds the copy by the buffer and ends it with a nul.
    std::snprintf(r.softwareVersion.text, sizeof r.softwareVersion.text, "%s", "GSW2.3.0");
    Update(r);
    QCOMPARE(frame_->windowTitle(), QString("Map View (SW Version: GSW2.3.0)"));
  }

  void missingFileCancelledLeavesTheViewUnloaded() {
    // The profile names a file that does not exist, so loading fails at start-up.
    fixture_->profile.WriteText("Map View", "Filename", fixture_->dir.File("none.smp"));
    frame_ = std::make_unique<QWidget>();
    frame_->show();
    view_ = new CMapView(*fixture_->core, frame_.get());
    int dialogs = 0;
    // The hook replaces the modal exec, counts its calls and cancels the dialog as a user would.
    view_->execDialog = [&](QDialog&) -> int {
      ++dialogs;
      return QDialog::Rejected;
    };
    view_->OnInitialUpdate();
    QCOMPARE(dialogs, 1);
    QCOMPARE(fixture_->services.boxes.size(), size_t(1));
    QCOMPARE(fixture_->services.boxes[0].text,
             "Map file could not be opened: " + fixture_->dir.File("none.smp"));
    QVERIFY(!view_->loaded());
    // The frame was shown before start-up; after the cancel it is expected to be hidden.
    QVERIFY(!frame_->isVisible());
    // With no map loaded, fixes must be ignored and the trail stays empty.
    Update(Fix(2, 0, 0));
    QCOMPARE(view_->trailCount(), 0);
  }

  void missingFileRetriedWithTheChosenName() {
    fixture_->profile.WriteText("Map View", "Filename", fixture_->dir.File("none.smp"));
    frame_ = std::make_unique<QWidget>();
    view_ = new CMapView(*fixture_->core, frame_.get());
    view_->execDialog = [&](QDialog& dialog) -> int {
      // The dialog's fields are filled as a user would before accepting, so the view retries with
      // this file.
      dialog.findChild<QLineEdit*>("fileName")->setText(QString::fromStdString(mapFile_));
      dialog.findChild<QLineEdit*>("scale")->setText("1");
      dialog.accept();
      return dialog.result();
    };
    view_->OnInitialUpdate();
    QVERIFY(view_->loaded());
    // The 100 m map at 1 m per pixel is 100 pixels wide.
    QCOMPARE(view_->canvas().w, 100);
    QCOMPARE(fixture_->profile.GetText("Map View", "Filename", ""), mapFile_);
    // The chosen scale is saved with two decimals, so "1" is stored as "1.00".
    QCOMPARE(fixture_->profile.GetText("Map View", "Scale", ""), std::string("1.00"));
  }

  void hugeExtentIsRefusedWithAMessage() {
    // 10^9 m at 0.5 m per pixel would be 2 * 10^9 pixels, so loading is refused with a message
    // about pixels.
    fixture_->dir.Write("huge.smp", "V,1\nO,37,-122\nE,1000000000,1000000000\n");
    fixture_->profile.WriteText("Map View", "Filename", fixture_->dir.File("huge.smp"));
    Make();
    QVERIFY(!view_->loaded());
    QCOMPARE(fixture_->services.boxes.size(), size_t(1));
    QVERIFY(fixture_->services.boxes[0].text.find("pixels") != std::string::npos);
    Update(Fix(2, 0, 0));
    QCOMPARE(view_->trailCount(), 0);
  }

  void preferencesReloadTheMap() {
    Update(Fix(2, 0, 0));
    view_->execDialog = [&](QDialog& dialog) -> int {
      // A scale of 0.25 turns the 100 m map into 400 pixels, and the reload also empties the
      // trail.
      dialog.findChild<QLineEdit*>("scale")->setText("0.25");
      dialog.findChild<QCheckBox*>("centerFixed")->setChecked(true);
      dialog.accept();
      return dialog.result();
    };
    view_->OpenPreferences();
    QCOMPARE(fixture_->profile.GetText("Map View", "Scale", ""), std::string("0.25"));
    QCOMPARE(fixture_->profile.GetInt("Map View", "Center Fixed", 0), 1);
    QCOMPARE(view_->canvas().w, 400);
    QCOMPARE(view_->trailCount(), 0);
    QCOMPARE(view_->centerFixed(), 1);
  }

  void preferencesDialogChecks_data() {
    QTest::addColumn<QString>("scale");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::newRow("good") << "0.25"
                          << "map"
                          << "";
    // The rows show the accepted range as 0.25 to 10000, both ends included.
    QTest::newRow("largest scale") << "10000"
                                   << "map"
                                   << "";
    QTest::newRow("scale too small") << "0.24"
                                     << "map"
                                     << "Please enter a number between 0.25 and 10000.";
    QTest::newRow("scale not a number") << "big"
                                        << "map"
                                        << "Please enter a number.";
    QTest::newRow("no file name") << "1"
                                  << ""
                                  << "A filename is required for opening a Map File.";
    // x.smp is never written, so this name points at nothing.
    QTest::newRow("file missing")
        << "1"
        << "missing"
        << "Map File can not be opened as specified.  Check if path is correct.";
  }
  void preferencesDialogChecks() {
    QFETCH(QString, scale);
    QFETCH(QString, file);
    QFETCH(QString, message);
    const QString path = file == "map"       ? QString::fromStdString(mapFile_)
                         : file == "missing" ? QString::fromStdString(fixture_->dir.File("x.smp"))
                                             : QString();
    // The values given to the constructor are overwritten below, so only the edited fields decide
    // the result.
    CMapPreferencesDialog dialog(fixture_->services, 0.5, 0, "ring30.smp");
    dialog.findChild<QLineEdit*>("scale")->setText(scale);
    dialog.findChild<QLineEdit*>("fileName")->setText(path);
    // accept() runs the dialog's checks; when a field fails, the dialog is expected to show one
    // message and not end as Accepted.
    dialog.accept();
    if (message.isEmpty()) {
      QCOMPARE(dialog.result(), int(QDialog::Accepted));
      QVERIFY(fixture_->services.boxes.empty());
      QCOMPARE(dialog.fileName(), path);
    } else {
      QVERIFY(dialog.result() != QDialog::Accepted);
      QCOMPARE(fixture_->services.boxes.size(), size_t(1));
      QCOMPARE(QString::fromStdString(fixture_->services.boxes[0].text), message);
    }
  }
};

// QTEST_MAIN builds the application and runs each private slot as a test, calling init before and
// cleanup after each one, and runs a test once per row of its _data slot.
QTEST_MAIN(MapViewTest)
#include "map_view_test.moc"
