// Reading numbers out of dialog edits the way the framework's data exchange does:
// a refused entry shows one of the standard messages, the focus goes to the field and
// the caller keeps its dialog open. Message boxes go through replaceable functions so
// that tests can capture the texts without a modal box.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QWidget;

class DialogValidation {
 public:
  using MessageFunction = std::function<void(QWidget* parent, const QString& text)>;

  // Warning icon: the standard refusals and a dialog's own validation messages.
  static MessageFunction showValidationMessage;
  // Stop icon.
  static MessageFunction showStopMessage;
  // Information icon.
  static MessageFunction showInformationMessage;
  // Puts the three back to the real message boxes.
  static void RestoreMessageBoxes();

  static const char kCaption[];   // "Corvane Demo"
  static const char kInteger[];   // "Please enter an integer."
  static const char kPositive[];  // "Please enter a positive integer."
  static const char kNumber[];    // "Please enter a number."
  static QString IntegerRangeText(long long min, long long max);
  static QString NumberRangeText(double min, double max);

  // Whole numbers: optional blanks, optional sign, decimal digits, optional blanks.
  static std::optional<long long> ParseInteger(const QString& text);
  // Finite decimal numbers in the C locale, blanks around allowed.
  static std::optional<double> ParseNumber(const QString& text);

  // Shows `text` with the warning icon, then focuses `field` (an edit gets its text
  // selected). Always returns false so callers can `return Refuse(...)`.
  static bool Refuse(QWidget* field, const QString& text);

  // Signed 32-bit field: "Please enter an integer." when not a whole number in range
  // of the type.
  static bool ReadInt(QLineEdit* edit, int32_t& value);
  static bool ReadInt(QLineEdit* edit, int32_t min, int32_t max, int32_t& value);
  // Unsigned 32-bit field: "Please enter a positive integer.".
  static bool ReadUnsigned(QLineEdit* edit, uint32_t& value);
  static bool ReadUnsigned(QLineEdit* edit, uint32_t min, uint32_t max, uint32_t& value);
  // 8-bit field: anything but 0 to 255 gives "Please enter an integer between 0 and 255.",
  // then the range check.
  static bool ReadByte(QLineEdit* edit, uint8_t min, uint8_t max, uint8_t& value);
  // Real field: "Please enter a number.", then "Please enter a number between %1 and %2.".
  static bool ReadFloat(QLineEdit* edit, double min, double max, float& value);

  // Drop-down lists take a stored text by selecting the first entry that begins with
  // it, ignoring case ("N" selects "NONE"). Nothing matches, or an empty text, leaves
  // the list without a selection.
  static void SelectByPrefix(QComboBox* list, const QString& text);
};
