/*
 * Drives a CDevelopmentView the way the framing layer does: each test writes a text into the
 * FeedFixture core's shared ProgramState, announces it with a new-record hint, and reads back the
 * rows of the view's TextLinesWidget named "lines". init builds a fresh fixture and view for every
 * test, and cleanup destroys them again. The cases cover registration, how one text becomes one
 * row, the 300-row cap, paused painting during bursts and which view receives the core's trace
 * output.
 */
#include "views/development_view.h"

#include <QtTest>
#include <cstring>

#include "feeds/feed_fixture.h"
#include "views/text_lines_widget.h"
#include "views/view_registry.h"

class DevelopmentViewTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<FeedFixture> fixture_;
  std::unique_ptr<CDevelopmentView> view_;

  TextLinesWidget* List() { return view_->findChild<TextLinesWidget*>("lines"); }
  int Count() { return List()->count(); }
  QString Line(int row) { return List()->line(row); }

  // A text as the framing layer leaves it: the bytes, their count and a zero.
  void Text(const std::string& text, int type = 255) {
    ProgramState& state = fixture_->core->state;
    // Clearing the whole buffer first leaves no tail of a longer earlier text and makes the byte
    // after the text zero.
    std::memset(state.AsciiText, 0, sizeof state.AsciiText);
    std::memcpy(state.AsciiText, text.data(), text.size());
    // The count is stored in one byte; 255, used by aFullLengthTextIsKeptWhole, is the largest
    // that fits.
    state.AsciiTextLength = static_cast<uint8_t>(text.size());
    MessageRecord record;
    // The view turns type 255 into a line; emptyTextsAndOtherRecordsAddNothing shows that types 2
    // and 10 add nothing.
    record.type = static_cast<MessageId>(type);
    view_->OnUpdate(kHintNewRecord, &record);
  }

 private slots:
  void init() {
    fixture_ = std::make_unique<FeedFixture>();
    view_ = std::make_unique<CDevelopmentView>(*fixture_->core);
    view_->OnInitialUpdate();
  }
  void cleanup() {
    // The view goes first because it was built from the fixture's core.
    view_.reset();
    fixture_.reset();
  }

  void registersWithItsTitle() {
    const ViewTemplate* view = FindViewTemplate(kDevelopmentView);
    QVERIFY(view != nullptr);
    QCOMPARE(view->title, QString("Development Data View"));
    std::unique_ptr<CFeedView> made(view->create(*fixture_->core, nullptr));
    QVERIFY(dynamic_cast<CDevelopmentView*>(made.get()) != nullptr);
    QCOMPARE(view_->windowTitle(), QString("Development Data View"));
  }

  // toStdString keeps every byte, so embedded zeros reach the buffer and are counted in the
  // length. The view stops at the first zero and turns each carriage return or line feed into one
  // space, so "\nab\n\ncd\r\n" becomes " ab  cd  ".
  void eachTextIsOneEntry_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("entry");
    QTest::newRow("sentence") << QByteArray("$GPGGA,123519,4807.038,N*47")
                              << "$GPGGA,123519,4807.038,N*47";
    QTest::newRow("carriage return") << QByteArray("ab\rcd") << "ab cd";
    QTest::newRow("line feeds") << QByteArray("\nab\n\ncd\r\n") << " ab  cd  ";
    QTest::newRow("stops at a zero") << QByteArray("ab\0cd", 5) << "ab";
    QTest::newRow("starts with a zero") << QByteArray("\0cd", 3) << " ";
    QTest::newRow("high bytes") << QByteArray("\xb0 C") << QString::fromLatin1("\xb0 C");
  }
  void eachTextIsOneEntry() {
    QFETCH(QByteArray, text);
    Text(text.toStdString());
    QCOMPARE(Count(), 1);
    QTEST(Line(0), "entry");
  }

  void replacesLineEndsInTheSharedText() {
    Text("a\rb\nc");
    // The line ends are rewritten in the core's own buffer, not just in the view's row. Reading it
    // as a C string relies on the zero left after the text.
    QCOMPARE(QByteArray(fixture_->core->state.AsciiText), QByteArray("a b c"));
  }

  void emptyTextsAndOtherRecordsAddNothing() {
    Text("");
    Text("not a text record", 2);
    Text("nor this", 10);
    MessageRecord text;
    text.type = 255;
    view_->OnUpdate(kHintSettingsChanged, &text);
    QCOMPARE(Count(), 0);
  }

  void aFullLengthTextIsKeptWhole() {
    const std::string text(255, 'x');
    Text(text);
    QCOMPARE(Line(0), QString::fromStdString(text));
  }

  void keepsTheNewest300Lines() {
    for (int i = 0; i < 301; ++i) Text("line " + std::to_string(i));
    QCOMPARE(Count(), 300);
    QCOMPARE(Line(0), QString("line 1"));
    QCOMPARE(Line(299), QString("line 300"));
    view_->OnUpdate(kHintSourceOpening, nullptr);
    QCOMPARE(Count(), 300);
  }

  void aBurstIsPaintedOnceItEnds() {
    view_->show();
    Text("first");
    QVERIFY(List()->updatesEnabled());
    // Texts are sent until the list stops repainting, with 1000 as a limit. The row count is then
    // the number sent, capped at 300.
    int sent = 1;
    while (List()->updatesEnabled() && sent < 1000) Text("line " + std::to_string(sent++));
    QVERIFY(!List()->updatesEnabled());
    QCOMPARE(Count(), std::min(sent, 300));
    // Painting resumes by itself once the burst's interval is over.
    QTRY_VERIFY_WITH_TIMEOUT(List()->updatesEnabled(), 1000);
  }

  void theLastViewToRegisterGetsTheTrace() {
    view_.reset();
    // Tracing must be on before the views register, so the first view is rebuilt after setting it.
    fixture_->core->state.traceEnabled = 1;
    view_ = std::make_unique<CDevelopmentView>(*fixture_->core);
    view_->OnInitialUpdate();
    auto second = std::make_unique<CDevelopmentView>(*fixture_->core);
    second->OnInitialUpdate();
    // The first view's three rows come from the second view's OnInitialUpdate, written while the
    // first was still the sink.
    fixture_->core->trace.Write("to the second", "a");
    // The first view saw the second one take over.
    QCOMPARE(Count(), 3);
    QCOMPARE(Line(0), QString("Exiting CDebugDataView::OnInitialUpdate"));
    QCOMPARE(Line(1), QString("Entering CDebugDataView::OnInitialUpdate"));
    QCOMPARE(Line(2), QString("| Switching to a messaging view"));
    TextLinesWidget* secondList = second->findChild<TextLinesWidget*>("lines");
    QCOMPARE(secondList->line(secondList->count() - 1), QString("to the second"));
    // The first view going away leaves the second as the sink.
    view_.reset();
    fixture_->core->trace.Write("still the second", "a");
    QCOMPARE(secondList->line(secondList->count() - 1), QString("still the second"));
  }
};

QTEST_MAIN(DevelopmentViewTest)
#include "development_view_test.moc"
