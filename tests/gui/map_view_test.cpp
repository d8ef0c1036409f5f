#include "views/map_view.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "feeds/feed_fixture.h"
#include "views/geodesy.h"
#include "views/map_preferences_dialog.h"
#include "views/signal_view_colours.h"
#include "views/view_registry.h"

namespace {

// The map's origin: a point on the ground in ECEF metres.
constexpr double kX0 = -2689284, kY0 = -4304117, kZ0 = 3850150;

QString OriginRecord() {
  const GeodeticPosition g = EcefToGeodetic(kX0, kY0, kZ0);
  return QString::asprintf("O,%.12f,%.12f\n", g.latitude * kDegreesPerRadian,
                           g.longitude * kDegreesPerRadian);
}

// A fix `north` and `east` metres from the origin.
MessageRecord Fix(int type, double north, double east) {
  const GeodeticPosition g = EcefToGeodetic(kX0, kY0, kZ0);
  const NedMatrix ned = NedRotation(g.latitude, g.longitude);
  MessageRecord record;
  record.type = static_cast<MessageId>(type);
  record.navigation.id = static_cast<uint8_t>(type);
  record.navigation.x =
      static_cast<int32_t>(std::lround(kX0 + north * ned[0][0] + east * ned[1][0]));
  record.navigation.y =
      static_cast<int32_t>(std::lround(kY0 + north * ned[0][1] + east * ned[1][1]));
  record.navigation.z =
      static_cast<int32_t>(std::lround(kZ0 + north * ned[0][2] + east * ned[1][2]));
  return record;
}

QRgb Rgb(const QColor& c) {
  return c.rgb() & 0xFFFFFF;
}

}  // namespace

class MapViewTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<FeedFixture> fixture_;
  std::unique_ptr<QWidget> frame_;
  CMapView* view_ = nullptr;
  std::string mapFile_;

  void Make() {
    frame_ = std::make_unique<QWidget>();
    view_ = new CMapView(*fixture_->core, frame_.get());
    view_->resize(400, 400);
    view_->OnInitialUpdate();
  }
  void Update(const MessageRecord& record) { view_->OnUpdate(kHintNewRecord, &record); }
  QRgb Canvas(int x, int y) { return view_->workingCanvas().pixel(x, y) & 0xFFFFFF; }
  QString Field(const char* name) {
    auto* label = view_->findChild<QLabel*>(name);
    return label ? label->text() : QString("<none>");
  }

 private slots:
  void init() {
    fixture_ = std::make_unique<FeedFixture>();
    // 100 m square at 0.5 m per pixel: 200 x 200 pixels.
    mapFile_ = fixture_->dir.Write(
        "test.smp", ("V,1\n" + OriginRecord() + "E,100,100\nL,-10,0,10,0\n").toStdString());
    fixture_->profile.WriteText("Map View", "Filename", mapFile_);
    Make();
  }
  void cleanup() {
    frame_.reset();
    fixture_.reset();
  }

  void loadsTheMap() {
    QVERIFY(FindViewTemplate(kMapView) != nullptr);
    QCOMPARE(FindViewTemplate(kMapView)->title, QString("Map View"));
    QCOMPARE(frame_->windowTitle(), QString("Map View"));
    QVERIFY(view_->loaded());
    QCOMPARE(view_->canvas().w, 200);
    QCOMPARE(view_->canvas().cx, 100);
    QCOMPARE(Canvas(100, 100), Rgb(BlackColour()));  // the line through the origin
    QCOMPARE(Canvas(81, 100), Rgb(BlackColour()));   // -10 m: trunc(-19.5) + 100
    QCOMPARE(Canvas(79, 100), Rgb(WhiteColour()));
    QCOMPARE(Canvas(100, 90), Rgb(WhiteColour()));
    QCOMPARE(Canvas(0, 50), Rgb(BlackColour()));  // border
    QVERIFY(fixture_->services.boxes.empty());
  }

  void fixAtTheOriginIsAtTheCentre() {
    Update(Fix(2, 0, 0));
    QCOMPARE(view_->TrailPoint(0), QPoint(100, 100));
    QCOMPARE(Canvas(100, 100), Rgb(RedColour()));
  }

  void fixOffTheMapLandsOnItsEdge() {
    Update(Fix(2, 1000, 0));
    QCOMPARE(view_->TrailPoint(0), QPoint(100, 0));
    Update(Fix(2, 20.25, -30.25));  // whole ECEF metres: within a pixel or two
    QVERIFY((view_->TrailPoint(1) - QPoint(40, 60)).manhattanLength() <= 3);
  }

  void trailOfEight() {
    QPoint points[9];
    for (int k = 0; k < 9; ++k) {
      Update(Fix(2, 0, -45 + 10 * k));
      points[k] = view_->TrailPoint(k % 8);
    }
    QCOMPARE(view_->trailCount(), 8);
    QCOMPARE(view_->lastWritten(), 0);
    QCOMPARE(view_->TrailPoint(0), points[8]);  // the ninth fix took the first slot
    QCOMPARE(Canvas(points[8].x(), points[8].y()), Rgb(RedColour()));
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
    QCOMPARE(Canvas(first.x(), first.y()), Rgb(QColor(220, 0, 20)));
    QCOMPARE(Canvas(second.x(), second.y()), Rgb(RedColour()));
  }

  void truthFixesAreRedCircles() {
    Update(Fix(1, 0, 0));
    QCOMPARE(view_->trailCount(), 0);
    QCOMPARE(Canvas(100 - 2, 100 - 1), Rgb(RedColour()));
    QCOMPARE(Canvas(100 - 1, 100 - 2), Rgb(RedColour()));
    QCOMPARE(Canvas(100, 100 - 5), Rgb(WhiteColour()));
  }

  void clearRestoresTheMap() {
    const QImage map = view_->workingCanvas().copy();
    Update(Fix(2, 10, 10));
    Update(Fix(1, -10, 10));
    QVERIFY(view_->workingCanvas() != map);
    view_->findChild<QPushButton*>("clear")->click();
    QCOMPARE(view_->workingCanvas(), map);
    QCOMPARE(view_->trailCount(), 0);
    Update(Fix(2, 10, 10));
    view_->OnUpdate(kHintSourceOpening, nullptr);
    QCOMPARE(view_->workingCanvas(), map);
  }

  void windowShowsTheCanvas() {
    Update(Fix(2, 0, 0));
    frame_->show();
    const QImage shown = view_->canvasWidget()->grab().toImage();
    const QSize client = view_->canvasWidget()->size();
    // The 200-pixel map fits in the window: its top-left corner is at the window's.
    QVERIFY(client.width() >= 200);
    QCOMPARE(shown.pixel(100, 100) & 0xFFFFFF, Rgb(RedColour()));
  }

  void centreFixedCentresOnTheLatestFix() {
    fixture_->profile.WriteInt("Map View", "Center Fixed", 1);
    Make();
    frame_->show();
    Update(Fix(2, 10, 20));  // canvas about (140, 80)
    const QSize client = view_->canvasWidget()->size();
    const QImage shown = view_->canvasWidget()->grab().toImage();
    QCOMPARE(shown.pixel(client.width() / 2, client.height() / 2) & 0xFFFFFF, Rgb(RedColour()));
    // The map's origin line runs through the canvas centre, left of and below the fix.
    const QPoint fix = view_->TrailPoint(0);
    QCOMPARE(
        shown.pixel(client.width() / 2 - (fix.x() - 100), client.height() / 2 + (100 - fix.y())) &
            0xFFFFFF,
        Rgb(BlackColour()));
  }

  void statusBar() {
    fixture_->core->state.RxSoftwareGeneration = 2;
    MessageRecord r = Fix(2, 0, 0);
    r.navigation.tow = 35999999;
    r.navigation.week = 987;
    r.navigation.hdop = 7;
    r.navigation.Mode1 = 0x84;
    r.navigation.Mode2 = 0x0E;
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
    QCOMPARE(Field("latitude"), QString::asprintf("%9.5f", 37.370158937));
    QCOMPARE(Field("heading"), QString("0\u00b0"));
    QCOMPARE(Field("speed"), QString("0.000"));
    // A truth fix moves the position fields but not the rest.
    MessageRecord truth = Fix(1, 0, 0);
    truth.navigation.vx = 8;
    Update(truth);
    QCOMPARE(Field("week"), QString(" 987"));
    QVERIFY(Field("speed") != "0.000");
  }

  void softwareVersionInTheTitle() {
    MessageRecord r;
    r.type = 6;
    std::snprintf(r.softwareVersion.text, sizeof r.softwareVersion.text, "%s", "GSW2.3.0");
    Update(r);
    QCOMPARE(frame_->windowTitle(), QString("Map View (SW Version: GSW2.3.0)"));
  }

  void missingFileCancelledLeavesTheViewUnloaded() {
    fixture_->profile.WriteText("Map View", "Filename", fixture_->dir.File("none.smp"));
    frame_ = std::make_unique<QWidget>();
    frame_->show();
    view_ = new CMapView(*fixture_->core, frame_.get());
    int dialogs = 0;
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
    QVERIFY(!frame_->isVisible());
    Update(Fix(2, 0, 0));
    QCOMPARE(view_->trailCount(), 0);
  }

  void missingFileRetriedWithTheChosenName() {
    fixture_->profile.WriteText("Map View", "Filename", fixture_->dir.File("none.smp"));
    frame_ = std::make_unique<QWidget>();
    view_ = new CMapView(*fixture_->core, frame_.get());
    view_->execDialog = [&](QDialog& dialog) -> int {
      dialog.findChild<QLineEdit*>("fileName")->setText(QString::fromStdString(mapFile_));
      dialog.findChild<QLineEdit*>("scale")->setText("1");
      dialog.accept();
      return dialog.result();
    };
    view_->OnInitialUpdate();
    QVERIFY(view_->loaded());
    QCOMPARE(view_->canvas().w, 100);
    QCOMPARE(fixture_->profile.GetText("Map View", "Filename", ""), mapFile_);
    QCOMPARE(fixture_->profile.GetText("Map View", "Scale", ""), std::string("1.00"));
  }

  void hugeExtentIsRefusedWithAMessage() {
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
    CMapPreferencesDialog dialog(fixture_->services, 0.5, 0, "ring30.smp");
    dialog.findChild<QLineEdit*>("scale")->setText(scale);
    dialog.findChild<QLineEdit*>("fileName")->setText(path);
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

QTEST_MAIN(MapViewTest)
#include "map_view_test.moc"
