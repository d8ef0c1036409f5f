// The repaint throttle of the busy views: the first change after a quiet spell shows
// at once, later ones wait for the interval (a minute here, so no test waits on it)
// and are painted together, and ReleaseAll paints everything held before a picture.
#include <QPaintEvent>
#include <QtTest>

#include "views/paint_throttle.h"

namespace {

class CountingWidget : public QWidget {
 public:
  int paints = 0;
  QRect painted;

 protected:
  void paintEvent(QPaintEvent* event) override {
    ++paints;
    painted = event->rect();
  }
};

}  // namespace

class PaintThrottleTest : public QObject {
  Q_OBJECT

 private:
  // Shows a fresh widget and lets its first paint pass.
  static void Settle(CountingWidget& w) {
    w.resize(200, 100);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCoreApplication::processEvents();
    w.paints = 0;
  }

 private slots:
  void FirstUpdateShowsAtOnceLaterOnesWait() {
    CountingWidget w;
    Settle(w);
    PaintThrottle throttle(&w, 60000);
    throttle.Update(QRect(10, 10, 5, 5));
    QCoreApplication::processEvents();
    QCOMPARE(w.paints, 1);
    QCOMPARE(w.painted, QRect(10, 10, 5, 5));

    throttle.Update(QRect(50, 20, 5, 5));
    throttle.Update(QRect(100, 60, 10, 10));
    QCoreApplication::processEvents();
    QCOMPARE(w.paints, 1);

    PaintThrottle::ReleaseAll();
    QCoreApplication::processEvents();
    QCOMPARE(w.paints, 2);
    QCOMPARE(w.painted, QRect(50, 20, 60, 50));  // the bounding box of both
  }

  void TouchHoldsUpdatesUntilReleased() {
    CountingWidget w;
    Settle(w);
    PaintThrottle throttle(&w, 60000);
    throttle.Touch();  // quiet: paints normally
    QVERIFY(w.updatesEnabled());
    throttle.Touch();  // within the interval: held
    QVERIFY(!w.updatesEnabled());
    PaintThrottle::ReleaseAll();
    QVERIFY(w.updatesEnabled());
  }

  void ReleaseAllLeavesQuietWidgetsAlone() {
    CountingWidget w;
    Settle(w);
    PaintThrottle throttle(&w, 60000);
    PaintThrottle::ReleaseAll();
    QCoreApplication::processEvents();
    QCOMPARE(w.paints, 0);
  }
};

QTEST_MAIN(PaintThrottleTest)
#include "paint_throttle_test.moc"
