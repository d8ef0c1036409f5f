#include <QtTest>

#include "tool_tip_asked.h"
#include "views/value_box_widget.h"

// Whether a value fits its box decides its ellipsis and tool tip; the quick estimate
// must agree with the laid-out text at every length around the box's edge.
class ValueBoxWidgetTest : public QObject {
  Q_OBJECT

 private slots:
  void fitsAgreesWithTheLaidOutText_data() {
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<QString>("alphabet");
    QTest::newRow("digits, sans") << "Liberation Sans" << 8 << "-0123456789.";
    QTest::newRow("letters, sans, large") << "Liberation Sans" << 16 << "WAVATo.,-";
    QTest::newRow("digits, mono") << "Liberation Mono" << 10 << "0123456789 ";
    QTest::newRow("accented, serif") << "Liberation Serif" << 11 << "\u00e9\u00c5\u00fcAVW";
  }
  void fitsAgreesWithTheLaidOutText() {
    QFETCH(QString, family);
    QFETCH(int, pointSize);
    QFETCH(QString, alphabet);
    ValueBoxWidget box;
    box.resize(90, 20);
    box.setFont(QFont(family, pointSize));
    QString text;
    for (int length = 1; length <= 40; ++length) {
      text += alphabet[length % alphabet.size()];
      box.setText(text.toLatin1().constData());
      const bool laidOut = box.fontMetrics().horizontalAdvance(text.trimmed()) <=
                           box.TextArea().width();
      QCOMPARE(box.Fits(), laidOut);
      QCOMPARE(ToolTipAsked(box), laidOut ? QString() : text);
    }
  }

  // A larger font makes a value that fitted too wide: the measure is taken again.
  void aNewFontMeasuresAgain() {
    ValueBoxWidget box;
    box.resize(80, 20);
    box.setFont(QFont("Liberation Sans", 8));
    box.setText("123456");
    QVERIFY(box.Fits());
    box.setFont(QFont("Liberation Sans", 30));
    QVERIFY(!box.Fits());
    QCOMPARE(ToolTipAsked(box), QString("123456"));
  }
};

QTEST_MAIN(ValueBoxWidgetTest)
#include "value_box_widget_test.moc"
