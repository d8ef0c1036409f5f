/*
 * Tests the DialogValidation helpers on a bare QDialog holding two line edits. The parse functions
 * turn text into an optional integer or double. The Read functions parse an edit's text and check
 * it against its type or a range. On refusal they show one message, focus the edit and select its
 * text. DialogMessageCapture replaces the message boxes so each refusal's text can be compared.
 */
#include "app/dialog_validation.h"

#include <QDialog>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

#include "dialog_validation_capture.h"

class DialogValidationTest : public QObject {
  Q_OBJECT

 private:
  // The dialog parents both edits, so resetting it in cleanup deletes them too.
  std::unique_ptr<QDialog> dialog_;
  QLineEdit* edit_ = nullptr;
  QLineEdit* other_ = nullptr;

 private slots:
  void init() {
    dialog_ = std::make_unique<QDialog>();
    auto* layout = new QVBoxLayout(dialog_.get());
    other_ = new QLineEdit(dialog_.get());
    edit_ = new QLineEdit(dialog_.get());
    layout->addWidget(other_);
    layout->addWidget(edit_);
    // Focus starts on the other edit, so a refusal can be seen moving it and an acceptance seen
    // leaving it.
    other_->setFocus();
  }
  void cleanup() { dialog_.reset(); }

  void parsesWholeNumbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qlonglong>("value");
    QTest::newRow("plain") << "42" << true << 42LL;
    // Surrounding blanks and a leading plus sign are accepted. Trailing characters, a lone sign or
    // a value past 64 bits give no value.
    QTest::newRow("blanks") << "  -17 " << true << -17LL;
    QTest::newRow("plus") << "+5" << true << 5LL;
    QTest::newRow("empty") << "" << false << 0LL;
    QTest::newRow("trailing letters") << "12abc" << false << 0LL;
    QTest::newRow("decimal") << "1.5" << false << 0LL;
    QTest::newRow("sign only") << "-" << false << 0LL;
    QTest::newRow("beyond 64 bits") << "99999999999999999999" << false << 0LL;
  }
  void parsesWholeNumbers() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(qlonglong, value);
    const std::optional<long long> parsed = DialogValidation::ParseInteger(text);
    QCOMPARE(parsed.has_value(), valid);
    if (valid) QCOMPARE(*parsed, value);
  }

  void parsesNumbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("value");
    QTest::newRow("decimal") << "7.5" << true << 7.5;
    QTest::newRow("negative") << " -20 " << true << -20.0;
    // Exponents and a leading point are accepted. A comma as decimal mark and the inf and nan
    // spellings are refused.
    QTest::newRow("leading point") << ".5" << true << 0.5;
    QTest::newRow("exponent") << "1e1" << true << 10.0;
    QTest::newRow("comma") << "7,5" << false << 0.0;
    QTest::newRow("infinity") << "inf" << false << 0.0;
    QTest::newRow("nan") << "nan" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
  }
  void parsesNumbers() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, value);
    const std::optional<double> parsed = DialogValidation::ParseNumber(text);
    QCOMPARE(parsed.has_value(), valid);
    if (valid) QCOMPARE(*parsed, value);
  }

  void refusalShowsTheMessageAndFocusesTheField_data() {
    // The kind column picks which Read call the row tests; the bounds are fixed in the switch
    // below.
    QTest::addColumn<int>(
        "kind");  // 0 int, 1 int range, 2 unsigned, 3 unsigned range, 4 byte, 5 real
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("int letters") << 0 << "abc"
                                 << "Please enter an integer.";
    // 2147483648 is one past the largest int32, so it gets the plain integer message.
    QTest::newRow("int beyond 32 bits") << 0 << "2147483648"
                                        << "Please enter an integer.";
    QTest::newRow("int range low") << 1 << "-1001"
                                   << "Please enter an integer between -1000 and 10000.";
    QTest::newRow("unsigned negative") << 2 << "-1"
                                       << "Please enter a positive integer.";
    // For unsigned reads, both negatives and values past 32 bits get the positive-integer message.
    QTest::newRow("unsigned beyond 32 bits") << 2 << "4294967296"
                                             << "Please enter a positive integer.";
    QTest::newRow("unsigned range") << 3 << "283499"
                                    << "Please enter an integer between 283500 and 325000.";
    // A byte read with bounds 0..120 first requires a value that fits a byte and reports 0 and
    // 255. Only a fitting value such as 121 gets the read's own bounds.
    QTest::newRow("byte negative") << 4 << "-1"
                                   << "Please enter an integer between 0 and 255.";
    QTest::newRow("byte letters") << 4 << "x"
                                  << "Please enter an integer between 0 and 255.";
    QTest::newRow("byte 256") << 4 << "256"
                              << "Please enter an integer between 0 and 255.";
    QTest::newRow("byte range") << 4 << "121"
                                << "Please enter an integer between 0 and 120.";
    QTest::newRow("real letters") << 5 << "high"
                                  << "Please enter a number.";
    QTest::newRow("real range") << 5 << "90.5"
                                << "Please enter a number between -20 and 90.";
  }
  void refusalShowsTheMessageAndFocusesTheField() {
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QString, message);
    DialogMessageCapture capture;
    edit_->setText(text);
    bool ok = true;
    int32_t i = 0;
    uint32_t u = 0;
    uint8_t b = 0;
    float f = 0;
    switch (kind) {
      case 0:
        ok = DialogValidation::ReadInt(edit_, i);
        break;
      case 1:
        ok = DialogValidation::ReadInt(edit_, -1000, 10000, i);
        break;
      case 2:
        ok = DialogValidation::ReadUnsigned(edit_, u);
        break;
      case 3:
        ok = DialogValidation::ReadUnsigned(edit_, 283500, 325000, u);
        break;
      case 4:
        ok = DialogValidation::ReadByte(edit_, 0, 120, b);
        break;
      default:
        ok = DialogValidation::ReadFloat(edit_, -20, 90, f);
        break;
    }
    QVERIFY(!ok);
    QCOMPARE(capture.Only(), message);
    QCOMPARE(dialog_->focusWidget(), edit_);
    // The whole refused text ends up selected, so typing replaces it.
    QCOMPARE(edit_->selectedText(), text);
  }

  void acceptedValuesAreReadWithoutAMessage() {
    DialogMessageCapture capture;
    int32_t i = 0;
    uint32_t u = 0;
    uint8_t b = 0;
    float f = 0;
    edit_->setText("-1000");
    // Each bound is inclusive: -1000, 4294967295 (the largest uint32), 120 and -20 are all read.
    QVERIFY(DialogValidation::ReadInt(edit_, -1000, 10000, i));
    QCOMPARE(i, -1000);
    edit_->setText("4294967295");
    QVERIFY(DialogValidation::ReadUnsigned(edit_, u));
    QCOMPARE(u, 4294967295u);
    edit_->setText("120");
    QVERIFY(DialogValidation::ReadByte(edit_, 0, 120, b));
    QCOMPARE(b, uint8_t{120});
    edit_->setText("-20");
    QVERIFY(DialogValidation::ReadFloat(edit_, -20, 90, f));
    QCOMPARE(f, -20.0f);
    QVERIFY(capture.warnings.isEmpty());
    // Accepted reads neither warn nor move the focus.
    QCOMPARE(dialog_->focusWidget(), other_);
  }

  void fractionalBoundsKeepTheirDecimals() {
    // Fractional bounds are printed with their decimals, not rounded to whole numbers.
    QCOMPARE(DialogValidation::NumberRangeText(0.5, 7.25),
             QString("Please enter a number between 0.5 and 7.25."));
  }
};

QTEST_MAIN(DialogValidationTest)
#include "dialog_validation_test.moc"
