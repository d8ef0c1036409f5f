// The lines list paints, at every scroll position and height, exactly the pixels of
// each row's text drawn at its baseline over the base colour.
#include "views/text_lines_widget.h"

#include <QPainter>
#include <QScrollBar>
#include <QtTest>
#include <string>
#include <vector>

#include "views/paint_throttle.h"

namespace {

// What the rows on screen look like drawn one by one with QPainter::drawText.
QImage Reference(TextLinesWidget& list) {
  QWidget* viewport = list.viewport();
  QImage image(viewport->size(), QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setFont(viewport->font());
  painter.fillRect(image.rect(), list.palette().color(QPalette::Base));
  painter.setPen(list.palette().color(QPalette::Text));
  const QFontMetrics metrics(viewport->font());
  const int height = std::max(1, metrics.height());
  for (int row = list.topRow(); row <= list.bottomRow(); ++row)
    painter.drawText(2, (row - list.topRow()) * height + metrics.ascent(), list.line(row));
  return image;
}

// Some pixel differs from the top-left one: text was drawn.
bool HasInk(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != image.pixel(0, 0)) return true;
  return false;
}

QImage Shown(TextLinesWidget& list) {
  PaintThrottle::ReleaseAll();
  return list.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Receiver text of every kind: plain, Latin-1 bytes, tabs and control bytes, blank
// lines, lines wider than the list.
std::string MixedText(int lines) {
  const char* kinds[] = {"Error: Status = 0x%04x  (%d)",
                         "Lat \xb0 Lon \xe9\xfc\xdf tail",
                         "tab\there\tand\tthere",
                         "carriage\rreturn \x01\x7f\x9f bytes",
                         "",
                         "   leading spaces",
                         "A very long line that runs far past the right edge of the list, "
                         "well beyond any width the view gets, 0123456789 0123456789 0123456789"};
  std::string text;
  for (int i = 0; i < lines; ++i) {
    text += std::to_string(i) + ": " + kinds[i % 7] + "\n";
  }
  return text;
}

}  // namespace

class TextLinesWidgetTest : public QObject {
  Q_OBJECT

 private slots:
  void paintsTheRowsOnScreenAsDrawnText_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("scrollBack");  // rows above the newest position
    QTest::newRow("fewer lines than rows") << 3 << 200 << 0;
    QTest::newRow("newest rows, partial last row") << 40 << 157 << 0;
    QTest::newRow("scrolled back, partial row") << 40 << 157 << 11;
    QTest::newRow("scrolled to the top") << 40 << 131 << 1000;
    QTest::newRow("full list after evictions") << 450 << 203 << 37;
  }
  void paintsTheRowsOnScreenAsDrawnText() {
    QFETCH(int, lines);
    QFETCH(int, height);
    QFETCH(int, scrollBack);
    TextLinesWidget list;
    list.resize(260, height);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // Appended in pieces, so rows laid out for one paint stay on through later ones.
    const std::string text = MixedText(lines);
    for (size_t at = 0; at < text.size(); at += 97) {
      list.AppendText(std::string_view(text).substr(at, 97));
      if (at % (97 * 5) == 0) Shown(list);
    }
    QScrollBar* bar = list.verticalScrollBar();
    bar->setValue(std::max(0, bar->value() - scrollBack));
    const QImage shown = Shown(list);
    const QImage expected = Reference(list);
    QVERIFY(list.bottomRow() >= list.topRow());
    QCOMPARE(shown.size(), expected.size());
    QVERIFY(HasInk(expected));
    QVERIFY(shown == expected);
  }

  void newFontLaysTheRowsOutAgain() {
    TextLinesWidget list;
    list.resize(300, 180);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.AppendText(MixedText(30));
    Shown(list);
    QFont larger = list.font();
    larger.setPointSize(larger.pointSize() + 6);
    list.setFont(larger);
    list.AppendText("after the change\n");
    const QImage shown = Shown(list);
    QVERIFY(HasInk(shown));
    QVERIFY(shown == Reference(list));
  }
};

QTEST_MAIN(TextLinesWidgetTest)
#include "text_lines_widget_test.moc"
