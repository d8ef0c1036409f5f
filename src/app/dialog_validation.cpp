/*
 * Reads numbers typed into line edits and rejects bad input with a message box. On each rejection
 * it returns focus to the field and selects the field's text. The Read functions first parse the
 * text with a strict pattern, then check the type's limits, then check the caller's range, and
 * they write the output only on success. The message functions are replaceable function pointers,
 * and RestoreMessageBoxes puts back the Qt boxes.
 */
#include "app/dialog_validation.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace {

void ShowBox(QWidget* parent, QMessageBox::Icon icon, const QString& text) {
  // exec shows the box modally and returns only after it is dismissed, so a rejection blocks until
  // the user presses OK.
  QMessageBox box(icon, DialogValidation::kCaption, text, QMessageBox::Ok, parent);
  box.exec();
}
void WarningBox(QWidget* parent, const QString& text) {
  ShowBox(parent, QMessageBox::Warning, text);
}
void StopBox(QWidget* parent, const QString& text) {
  ShowBox(parent, QMessageBox::Critical, text);
}
void InformationBox(QWidget* parent, const QString& text) {
  ShowBox(parent, QMessageBox::Information, text);
}

}  // namespace

const char DialogValidation::kCaption[] = "Corvane Demo";
const char DialogValidation::kInteger[] = "Please enter an integer.";
const char DialogValidation::kPositive[] = "Please enter a positive integer.";
const char DialogValidation::kNumber[] = "Please enter a number.";

// Assigning another function redirects every message, and assigning null silences validation
// messages (Refuse checks for null). RestoreMessageBoxes puts back the defaults.
DialogValidation::MessageFunction DialogValidation::showValidationMessage = WarningBox;
DialogValidation::MessageFunction DialogValidation::showStopMessage = StopBox;
DialogValidation::MessageFunction DialogValidation::showInformationMessage = InformationBox;

void DialogValidation::RestoreMessageBoxes() {
  showValidationMessage = WarningBox;
  showStopMessage = StopBox;
  showInformationMessage = InformationBox;
}

QString DialogValidation::IntegerRangeText(long long min, long long max) {
  return QString("Please enter an integer between %1 and %2.").arg(min).arg(max);
}

QString DialogValidation::NumberRangeText(double min, double max) {
  // Bounds are shown with six significant digits, so 283500.5 appears as "283500" or in
  // e-notation.
  return QString("Please enter a number between %1 and %2.")
      .arg(QString::number(min, 'g', 6), QString::number(max, 'g', 6));
}

std::optional<long long> DialogValidation::ParseInteger(const QString& text) {
  // The pattern allows surrounding whitespace and one sign, but only digits otherwise. For
  // example, " +42 " gives 42, while "4.0", "1e3" and the empty string give no value.
  static const QRegularExpression kWhole("^\\s*([+-]?\\d+)\\s*$");
  const QRegularExpressionMatch match = kWhole.match(text);
  if (!match.hasMatch()) return std::nullopt;
  bool ok = false;
  const long long value = match.captured(1).toLongLong(&ok, 10);
  if (!ok) return std::nullopt;  // beyond 64 bits
  return value;
}

std::optional<double> DialogValidation::ParseNumber(const QString& text) {
  // The pattern accepts forms such as "1.", ".5", "-2.5e3" and "7". It rejects ".", "e5",
  // hexadecimal and locale commas.
  static const QRegularExpression kReal("^\\s*([+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?)\\s*$");
  const QRegularExpressionMatch match = kReal.match(text);
  if (!match.hasMatch()) return std::nullopt;
  bool ok = false;
  const double value = match.captured(1).toDouble(&ok);
  // A value such as "1e400" matches the pattern but is not finite, so it is rejected as well.
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

bool DialogValidation::Refuse(QWidget* field, const QString& text) {
  // The message box is parented to the field's top-level window, so it is centred on the dialog.
  if (showValidationMessage) showValidationMessage(field ? field->window() : nullptr, text);
  if (field) {
    field->setFocus(Qt::OtherFocusReason);
    // Selecting the text lets the user retype over the bad entry straight away.
    if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->selectAll();
  }
  return false;
}

bool DialogValidation::ReadInt(QLineEdit* edit, int32_t& value) {
  const std::optional<long long> parsed = ParseInteger(edit->text());
  // Text that is not an integer and text outside the int32 range both get the same "Please enter
  // an integer." message.
  if (!parsed || *parsed < std::numeric_limits<int32_t>::min() ||
      *parsed > std::numeric_limits<int32_t>::max()) {
    return Refuse(edit, kInteger);
  }
  value = static_cast<int32_t>(*parsed);
  return true;
}

bool DialogValidation::ReadInt(QLineEdit* edit, int32_t min, int32_t max, int32_t& value) {
  int32_t read = 0;
  if (!ReadInt(edit, read)) return false;
  // Range failures get a different message from parse failures. For example, "70000" with bounds 0
  // to 100 reads as an integer but is refused with "between 0 and 100".
  if (read < min || read > max) return Refuse(edit, IntegerRangeText(min, max));
  value = read;
  return true;
}

bool DialogValidation::ReadUnsigned(QLineEdit* edit, uint32_t& value) {
  const std::optional<long long> parsed = ParseInteger(edit->text());
  // Negative numbers are refused with the "positive integer" message, even though 0 itself is
  // accepted.
  if (!parsed || *parsed < 0 || *parsed > std::numeric_limits<uint32_t>::max()) {
    return Refuse(edit, kPositive);
  }
  value = static_cast<uint32_t>(*parsed);
  return true;
}

bool DialogValidation::ReadUnsigned(QLineEdit* edit, uint32_t min, uint32_t max, uint32_t& value) {
  uint32_t read = 0;
  if (!ReadUnsigned(edit, read)) return false;
  if (read < min || read > max) return Refuse(edit, IntegerRangeText(min, max));
  value = read;
  return true;
}

bool DialogValidation::ReadByte(QLineEdit* edit, uint8_t min, uint8_t max, uint8_t& value) {
  const std::optional<long long> parsed = ParseInteger(edit->text());
  // The two messages name different ranges. For example, "300" with bounds 0 to 100 names 0 to
  // 255, while "150" names 0 to 100.
  if (!parsed || *parsed < 0 || *parsed > 255) return Refuse(edit, IntegerRangeText(0, 255));
  if (*parsed < min || *parsed > max) return Refuse(edit, IntegerRangeText(min, max));
  value = static_cast<uint8_t>(*parsed);
  return true;
}

bool DialogValidation::ReadFloat(QLineEdit* edit, double min, double max, float& value) {
  const std::optional<double> parsed = ParseNumber(edit->text());
  // Numbers too large for a float are refused with the plain "Please enter a number." message, not
  // with the range text.
  if (!parsed || std::fabs(*parsed) > std::numeric_limits<float>::max()) {
    return Refuse(edit, kNumber);
  }
  const float read = static_cast<float>(*parsed);
  // The range is compared after the conversion to float, so a bound that is not exactly
  // representable as a float can refuse or admit a value right at the edge.
  if (read < min || read > max) return Refuse(edit, NumberRangeText(min, max));
  value = read;
  return true;
}

void DialogValidation::SelectByPrefix(QComboBox* list, const QString& text) {
  // An empty text clears the selection. Otherwise the first item that starts with the text,
  // compared without regard to case, is selected. For example, "bin" selects "Binary", and -1 (no
  // match) leaves the list blank.
  const int index =
      text.isEmpty() ? -1 : list->findText(text, Qt::MatchStartsWith | Qt::MatchFixedString);
  list->setCurrentIndex(index);
}
