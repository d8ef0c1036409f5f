// The first unattended start: the open views side by side at their own sizes, none
// covering another, inside a main window sized to hold them.
#include <QMdiArea>
#include <QtTest>
#include <vector>

#include "app/view_frame.h"
#include "shell_rig.h"

Q_DECLARE_METATYPE(std::vector<QSize>)

class ViewsWholeTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { RegisterRecordingViews(); }

  void viewsSideBySideInsideTheWindow_data() {
    QTest::addColumn<std::vector<QSize>>("sizes");  // of views 0, 1, ... in turn
    using S = std::vector<QSize>;
    QTest::newRow("one view") << S{{300, 200}};
    QTest::newRow("four of the same size") << S{{200, 150}, {200, 150}, {200, 150}, {200, 150}};
    QTest::newRow("four of mixed sizes") << S{{300, 220}, {160, 160}, {290, 260}, {200, 120}};
    QTest::newRow("five, one much wider")
        << S{{500, 100}, {120, 100}, {120, 140}, {150, 90}, {130, 130}};
  }
  void viewsSideBySideInsideTheWindow() {
    QFETCH(std::vector<QSize>, sizes);
    ShellRig rig;
    CMainFrame& frame = rig.Make();
    frame.resize(900, 700);
    frame.show();
    std::vector<CViewFrame*> frames;
    for (size_t index = 0; index < sizes.size(); ++index) {
      frame.ToggleView(static_cast<int>(index), false);
      CViewFrame* view = frame.viewFrame(static_cast<int>(index));
      QVERIFY(view);
      view->resize(sizes[index]);
      frames.push_back(view);
    }
    const QSize needed = frame.ShowViewsWhole();
    QApplication::processEvents();

    const QRect area(QPoint(0, 0), frame.mdiArea()->viewport()->size());
    QCOMPARE(area.size(), needed);
    for (size_t i = 0; i < frames.size(); ++i) {
      QCOMPARE(frames[i]->size(), sizes[i]);
      QVERIFY2(area.contains(frames[i]->geometry()), qPrintable(QString::number(i)));
      for (size_t j = i + 1; j < frames.size(); ++j)
        QVERIFY2(!frames[i]->geometry().intersects(frames[j]->geometry()),
                 qPrintable(QStringLiteral("%1 and %2").arg(i).arg(j)));
    }
  }
};

QTEST_MAIN(ViewsWholeTest)
#include "views_whole_test.moc"
