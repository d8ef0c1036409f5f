// Window > Cascade with the program's own eight views (not stand-ins): every view stays
// visible, at a usable size, inside the area, in a staircase with the active one in front.
#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>

#include "app/command_ids.h"
#include "app/view_frame.h"
#include "shell_rig.h"

class ShellCascadeTest : public QObject {
  Q_OBJECT

 private slots:
  void cascadeKeepsEveryViewUsable_data() {
    QTest::addColumn<QSize>("window");
    QTest::addColumn<int>("maximised");  // a view maximised before, -1 for none
    QTest::newRow("1024 x 768") << QSize(1024, 768) << -1;
    QTest::newRow("800 x 600") << QSize(800, 600) << -1;
    QTest::newRow("640 x 480, map maximised") << QSize(640, 480) << int(kMapView);
  }
  void cascadeKeepsEveryViewUsable() {
    QFETCH(QSize, window);
    QFETCH(int, maximised);
    // The shipped map, so the map view opens without asking for one.
    ShellRig rig("[Data Sources]\nDataSource=0\n[Map View]\nFilename=" CORVANE_TEST_DATA
                 "/../../data/ring30.smp\n");
    CMainFrame& frame = rig.Make();
    frame.resize(window);
    frame.show();
    for (int index = 0; index < kViewCount; ++index) frame.ToggleView(index, false);
    QVERIFY(rig.boxes.empty());
    if (maximised >= 0) frame.viewFrame(maximised)->showMaximized();
    frame.OnCommand(cmd::kWindowCascade);

    const QRect area = frame.mdiArea()->viewport()->rect();
    const QList<QMdiSubWindow*> stack = frame.mdiArea()->subWindowList(QMdiArea::StackingOrder);
    QCOMPARE(stack.size(), int(kViewCount));
    QPoint previous(-1, -1);
    int step = -1;
    for (QMdiSubWindow* view : stack) {
      const QRect rect = view->geometry();
      const QByteArray name = view->windowTitle().toUtf8();
      QVERIFY2(view->isVisible() && !view->isMinimized() && !view->isMaximized(), name);
      QVERIFY2(area.contains(rect), name);
      // Room for a few lines of the view under its title bar.
      QVERIFY2(rect.width() >= 200 && rect.height() >= 120, name);
      if (previous.x() >= 0) {
        const QPoint offset = rect.topLeft() - previous;
        QVERIFY2(offset.x() > 0 && offset.x() == offset.y(), name);
        if (step >= 0) QCOMPARE(offset.x(), step);
        step = offset.x();
      }
      previous = rect.topLeft();
    }
    QCOMPARE(frame.mdiArea()->activeSubWindow(), stack.last());
    for (int index = 0; index < kViewCount; ++index)
      QVERIFY(frame.action(cmd::kViewCommands[index])->isChecked());
  }
};

QTEST_MAIN(ShellCascadeTest)
#include "shell_cascade_test.moc"
