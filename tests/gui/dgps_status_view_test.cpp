/*
 * Feeds CDgpsStatusView hand-built DGPS status records through OnUpdate and reads back its
 * ValueBoxWidget children by object name. Status() gives a base record that tests alter field by
 * field. The view shows "N/A" until a status arrives. It then formats source, lock, frequency, bit
 * rate, signal values and twelve satellite slots with their corrections. It keeps that display
 * when other record types, other hints or a null record arrive.
 */
#include "views/dgps_status_view.h"

#include <QtTest>

#include "feeds/feed_fixture.h"
#include "views/value_box_widget.h"
#include "views/view_registry.h"

namespace {

// Status 0x03 reads as locked, frequency Auto and bit rate Manual. The 0x04 in
// statusBitsChooseTheWords reads as not locked, frequency Manual and bit rate Auto.
MessageRecord Status() {
  MessageRecord record;
  record.type = 27;
  DgpsStatusSection& s = record.dgpsStatus;
  s.id = 27;
  s.source = 3;
  s.frequency = 304000;
  s.bitRate = 100;
  s.status = 0x03;
  s.magnitude = -70000;
  s.strength = 42;
  s.snr = -3;
  return record;
}

}  // namespace

class DgpsStatusViewTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<FeedFixture> fixture_;
  std::unique_ptr<CDgpsStatusView> view_;

  QString Text(const QString& name) {
    auto* edit = view_->findChild<ValueBoxWidget*>(name);
    // A missing box yields "<no name>", so the comparison fails with a readable value instead of
    // dereferencing null.
    return edit ? edit->text() : QString("<no %1>").arg(name);
  }
  QStringList AllTexts() {
    QStringList texts;
    for (ValueBoxWidget* edit : view_->findChildren<ValueBoxWidget*>()) texts << edit->text();
    return texts;
  }
  void Update(const MessageRecord& record) { view_->OnUpdate(kHintNewRecord, &record); }

 private slots:
  void init() {
    fixture_ = std::make_unique<FeedFixture>();
    view_ = std::make_unique<CDgpsStatusView>(*fixture_->core);
    view_->OnInitialUpdate();
  }
  void cleanup() {
    view_.reset();
    fixture_.reset();
  }

  void registersWithItsTitle() {
    const ViewTemplate* view = FindViewTemplate(kDgpsStatusView);
    QVERIFY(view != nullptr);
    QCOMPARE(view->title, QString("DGPS Status View"));
    std::unique_ptr<CFeedView> made(view->create(*fixture_->core, nullptr));
    QVERIFY(dynamic_cast<CDgpsStatusView*>(made.get()) != nullptr);
    QCOMPARE(view_->windowTitle(), QString("DGPS Status View"));
  }

  void all31ValuesStartAsNotAvailable() {
    const QStringList texts = AllTexts();
    // Seven named boxes plus twelve satellite and twelve correction boxes make 31.
    QCOMPARE(texts.size(), 31);
    for (const QString& text : texts) QCOMPARE(text, QString("N/A"));
  }

  void showsTheBeaconReceiver() {
    Update(Status());
    QCOMPARE(Text("source"), QString("Internal DGPS Beacon Receiver     "));
    QCOMPARE(Text("locked"), QString("Yes"));
    // 304000 is shown divided by 1000 with three decimals: 304.000 kHz.
    QCOMPARE(Text("frequency"), QString("304.000 kHz (Auto)"));
    QCOMPARE(Text("bitRate"), QString("100 bps (Manual)"));
    QCOMPARE(Text("magnitude"), QString("-70000"));
    QCOMPARE(Text("strength"), QString("42 dB"));
    QCOMPARE(Text("snr"), QString("-3 dB"));
  }

  void statusBitsChooseTheWords() {
    MessageRecord record = Status();
    record.dgpsStatus.status = 0x04;
    record.dgpsStatus.frequency = 285500;
    Update(record);
    QCOMPARE(Text("locked"), QString("No"));
    QCOMPARE(Text("frequency"), QString("285.500 kHz (Manual)"));
    QCOMPARE(Text("bitRate"), QString("100 bps (Auto)"));
  }

  void namesTheSource_data() {
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("name");
    QTest::newRow("0") << 0 << "None";
    QTest::newRow("1") << 1 << "WAAS";
    QTest::newRow("2") << 2 << "External RTCM Data (Serial Port B)";
    QTest::newRow("4") << 4 << "Software";
    QTest::newRow("5") << 5 << "Error";
    QTest::newRow("7") << 7 << "Error";
    QTest::newRow("255") << 255 << "Error";
  }
  void namesTheSource() {
    QFETCH(int, source);
    MessageRecord record = Status();
    record.dgpsStatus.source = static_cast<uint8_t>(source);
    Update(record);
    // Names are padded with spaces to 34 characters, as the 29-character beacon name plus five
    // spaces shows. Sources 5 and above read as "Error".
    QCOMPARE(Text("source").size(), 34);
    QTEST(Text("source").trimmed(), "name");
  }

  void listsSatellitesOneToThirtyTwoWithCorrections() {
    MessageRecord record = Status();
    // Satellite numbers 0, 33 and 255 lie outside 1..32, so both boxes of their slots show N/A
    // even where a correction is set. Corrections are hundredths of a metre with a sign: -153 is
    // -1.53 m, 0 is +0.00 m, and the int16 extremes give +327.67 m and -327.68 m.
    const uint8_t satellites[12] = {12, 0, 33, 1, 32, 255, 7, 0, 0, 0, 0, 0};
    const int16_t corrections[12] = {-153, 99, 5, 0, 32767, 1, -32768, 0, 0, 0, 0, 0};
    std::copy(std::begin(satellites), std::end(satellites), record.dgpsStatus.satellites);
    std::copy(std::begin(corrections), std::end(corrections), record.dgpsStatus.corrections);
    Update(record);
    const char* expected[12][2] = {{"12", "-1.53 m"},  {"N/A", "N/A"},      {"N/A", "N/A"},
                                   {"1", "+0.00 m"},   {"32", "+327.67 m"}, {"N/A", "N/A"},
                                   {"7", "-327.68 m"}, {"N/A", "N/A"},      {"N/A", "N/A"},
                                   {"N/A", "N/A"},     {"N/A", "N/A"},      {"N/A", "N/A"}};
    for (int k = 0; k < 12; ++k) {
      QCOMPARE(Text(QString("satellite%1").arg(k)), QString(expected[k][0]));
      QCOMPARE(Text(QString("correction%1").arg(k)), QString(expected[k][1]));
    }
  }

  void aLaterMessageResetsSatellitesNoLongerListed() {
    MessageRecord record = Status();
    record.dgpsStatus.satellites[3] = 17;
    record.dgpsStatus.corrections[3] = 250;
    Update(record);
    QCOMPARE(Text("correction3"), QString("+2.50 m"));
    // Clearing the satellite number in a later record returns both boxes of that slot to N/A
    // rather than keeping the old correction.
    record.dgpsStatus.satellites[3] = 0;
    Update(record);
    QCOMPARE(Text("satellite3"), QString("N/A"));
    QCOMPARE(Text("correction3"), QString("N/A"));
  }

  void keepsTheLastStatusOverOtherRecordsAndHints() {
    Update(Status());
    MessageRecord navigation;
    navigation.type = 2;
    Update(navigation);
    MessageRecord other = Status();
    other.dgpsStatus.strength = 1;
    // Status data under the source-opening or settings-changed hint, or a new-record hint with no
    // record, leaves the strength at 42.
    view_->OnUpdate(kHintSourceOpening, &other);
    view_->OnUpdate(kHintSettingsChanged, &other);
    view_->OnUpdate(kHintNewRecord, nullptr);
    QCOMPARE(Text("strength"), QString("42 dB"));
    QCOMPARE(Text("locked"), QString("Yes"));
  }
};

QTEST_MAIN(DgpsStatusViewTest)
#include "dgps_status_view_test.moc"
