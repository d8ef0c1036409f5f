/*
 * Runs the "Data Source Setup" dialog, which chooses between random data and supplied data, where
 * supplied data can be simulator truth data and measured instrument data. The constructor loads
 * the stored settings into `settings_`, builds the controls and fills them from those settings.
 * Every click on a source button goes through UpdateEnabling. UpdateEnabling copies the controls
 * back into `settings_` and then enables only the controls that the current choices use. On OK,
 * accept reads the controls again and validates them. Only when they are valid does it save the
 * settings to the profile and close the dialog.
 */
#include "app/data_source_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cstdio>

#include "app/serial_port_list.h"
#include "platform/app_services.h"
#include "platform/posix_serial_port.h"

namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}
std::string S(const QString& text) {
  return text.toStdString();
}

// A drop-down list shows the stored value only when it is one of its items.
void SelectText(QComboBox* list, const std::string& value) {
  // findText returns -1 when the value is not an item, and setCurrentIndex(-1) then leaves the
  // list blank. MatchFixedString compares without regard to case, so a stored "binary" still
  // selects "Binary".
  int index = list->findText(Q(value), Qt::MatchFixedString);
  list->setCurrentIndex(index);
}

// Tells only whether the file can be opened for binary reading; the file is closed again at once
// and nothing is read.
bool Readable(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  std::fclose(file);
  return true;
}

}  // namespace

CDataSourceDialog::CDataSourceDialog(Profile& profile, AppServices& services, bool developerOptions,
                                     bool firstOpening, QWidget* parent)
    : QDialog(parent), profile_(profile), services_(services), developerOptions_(developerOptions) {
  setWindowTitle(QStringLiteral("Data Source Setup"));
  // The settings must be loaded before FillControls runs, because FillControls copies `settings_`
  // into the widgets.
  settings_.LoadDataSources(profile_, developerOptions_);
  // Whatever format was stored, the format list always opens on "Binary". The list is disabled in
  // every state, so this value is the one that gets saved.
  settings_.MeasBFileType = "Binary";
  BuildControls();
  FillControls();
  // This overrides any stored UseMeas value, in line with the handler that refuses to clear this
  // box.
  useMeas_->setChecked(true);
  if (developerOptions_) {
    nbo_->setVisible(true);
  } else {
    nbo_->setVisible(false);
    // Outside developer mode the box is hidden but checked, so the settings that are read back
    // always hold MeasNBO = 1.
    nbo_->setChecked(true);
  }
  // While Cancel is disabled, reject also refuses to close the dialog, so the first opening can
  // end only through a valid OK.
  cancel_->setEnabled(!firstOpening);
  // This call is needed here because the setChecked calls above do not emit `clicked`, so the
  // enabling rules would otherwise not yet have run.
  UpdateEnabling();

  chooseTruthFile = [this] {
    QFileDialog dialog(this, QStringLiteral("Select Simulator (Truth) File"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("Truth Files (*.pos)"), QStringLiteral("All Files (*)")});
    dialog.selectFile(QStringLiteral("rodozavu.pos"));
    // A cancelled dialog, or an accepted one with no selection, yields an empty string, which the
    // Browse handler ignores.
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().first()
               : QString();
  };
  chooseMeasuredFile = [this] {
    return QFileDialog::getOpenFileName(this, QStringLiteral("Specify a Binary Source Data File"),
                                        QString(), QStringLiteral("All Files (*)"));
  };
}

void CDataSourceDialog::BuildControls() {
  // The whole layout hangs off the dialog, so Qt deletes every widget together with the dialog.
  auto* layout = new QVBoxLayout(this);
  auto* sourceRow = new QHBoxLayout;
  random_ = new QRadioButton(QStringLiteral("Random"), this);
  supplied_ = new QRadioButton(QStringLiteral("Supplied Data"), this);
  sourceRow->addWidget(random_);
  sourceRow->addWidget(supplied_);
  sourceRow->addStretch();
  layout->addLayout(sourceRow);

  suppliedBox_ = new QGroupBox(QStringLiteral("True and Measured Position Information"), this);
  auto* grid = new QGridLayout(suppliedBox_);
  // `row` is advanced with `row++` on the last widget of each line, so inserting a line only needs
  // its own `row++`.
  int row = 0;
  useTrue_ = new QCheckBox(QStringLiteral("Simulator (Truth Data)"), suppliedBox_);
  grid->addWidget(useTrue_, row++, 0, 1, 4);
  trueFile_ = new QRadioButton(QStringLiteral("File:"), suppliedBox_);
  trueFileEdit_ = new QLineEdit(suppliedBox_);
  trueBrowse_ = new QPushButton(QStringLiteral("Browse..."), suppliedBox_);
  grid->addWidget(trueFile_, row, 0);
  grid->addWidget(trueFileEdit_, row, 1, 1, 2);
  grid->addWidget(trueBrowse_, row++, 3);
  trueSerial_ = new QRadioButton(QStringLiteral("Serial Port:"), suppliedBox_);
  truePort_ = new QComboBox(suppliedBox_);
  truePort_->addItems({"COM1", "COM2", "COM3", "COM4"});
  trueBaudLabel_ = new QLabel(QStringLiteral("Baud Rate:"), suppliedBox_);
  trueBaud_ = new QComboBox(suppliedBox_);
  trueBaud_->addItems({"4800", "9600", "19200", "38400"});
  grid->addWidget(trueSerial_, row, 0);
  grid->addWidget(truePort_, row, 1);
  grid->addWidget(trueBaudLabel_, row, 2);
  grid->addWidget(trueBaud_, row++, 3);
  // All four radio buttons share `suppliedBox_` as their parent. Without these two groups, Qt's
  // auto-exclusivity would let only one of the four be checked at a time, instead of one per pair.
  auto* trueGroup = new QButtonGroup(this);
  trueGroup->addButton(trueFile_);
  trueGroup->addButton(trueSerial_);
  weekLabel_ = new QLabel(QStringLiteral("Week Number:"), suppliedBox_);
  weekEdit_ = new QLineEdit(suppliedBox_);
  towLabel_ = new QLabel(QStringLiteral("Time of Week:"), suppliedBox_);
  towEdit_ = new QLineEdit(suppliedBox_);
  towUnit_ = new QLabel(QStringLiteral("ms/10"), suppliedBox_);
  grid->addWidget(weekLabel_, row, 0);
  grid->addWidget(weekEdit_, row++, 1);
  grid->addWidget(towLabel_, row, 0);
  grid->addWidget(towEdit_, row, 1);
  grid->addWidget(towUnit_, row++, 2);

  useMeas_ = new QCheckBox(QStringLiteral("Instrument (Measured Data)"), suppliedBox_);
  nbo_ = new QCheckBox(QStringLiteral("Network Byte Order"), suppliedBox_);
  grid->addWidget(useMeas_, row, 0, 1, 2);
  grid->addWidget(nbo_, row++, 2, 1, 2);
  measFile_ = new QRadioButton(QStringLiteral("File:"), suppliedBox_);
  measFileEdit_ = new QLineEdit(suppliedBox_);
  measBrowse_ = new QPushButton(QStringLiteral("Browse..."), suppliedBox_);
  grid->addWidget(measFile_, row, 0);
  grid->addWidget(measFileEdit_, row, 1, 1, 2);
  grid->addWidget(measBrowse_, row++, 3);
  formatLabel_ = new QLabel(QStringLiteral("Format:"), suppliedBox_);
  format_ = new QComboBox(suppliedBox_);
  format_->addItems({"Binary", "Hex", "CSV"});
  grid->addWidget(formatLabel_, row, 1);
  grid->addWidget(format_, row++, 2);
  measSerial_ = new QRadioButton(QStringLiteral("Serial Port:"), suppliedBox_);
  measPort_ = new QComboBox(suppliedBox_);
  // A typed path, such as a pseudo-terminal, is accepted as it stands.
  SetUpSerialPortList(measPort_, 10);
  // The refresh button belongs to the measured port list, and UpdateEnabling enables it together
  // with that list.
  measRefresh_ = SerialPortRefreshButton(measPort_, 10, suppliedBox_);
  measBaudLabel_ = new QLabel(QStringLiteral("Baud Rate:"), suppliedBox_);
  measBaud_ = new QComboBox(suppliedBox_);
  measBaud_->addItems({"1200", "2400", "4800", "9600", "19200", "38400", "57600"});
  grid->addWidget(measSerial_, row, 0);
  grid->addWidget(measPort_, row, 1);
  grid->addWidget(measBaudLabel_, row, 2);
  grid->addWidget(measBaud_, row++, 3);
  grid->addWidget(measRefresh_, row++, 1, Qt::AlignLeft);
  auto* measGroup = new QButtonGroup(this);
  measGroup->addButton(measFile_);
  measGroup->addButton(measSerial_);
  layout->addWidget(suppliedBox_);

  auto* buttons = new QHBoxLayout;
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  ok_->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  layout->addLayout(buttons);

  // These connect to the overridden accept and reject, so both validation and the Cancel lock
  // apply to the buttons.
  connect(ok_, &QPushButton::clicked, this, &CDataSourceDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &CDataSourceDialog::reject);
  // The loop connects `clicked`, not `toggled`, so only user clicks re-run the rules. Programmatic
  // setChecked calls must be followed by an explicit UpdateEnabling call.
  for (QAbstractButton* button :
       {static_cast<QAbstractButton*>(random_), static_cast<QAbstractButton*>(supplied_),
        static_cast<QAbstractButton*>(useTrue_), static_cast<QAbstractButton*>(trueFile_),
        static_cast<QAbstractButton*>(trueSerial_), static_cast<QAbstractButton*>(measFile_),
        static_cast<QAbstractButton*>(measSerial_)})
    connect(button, &QAbstractButton::clicked, this, &CDataSourceDialog::UpdateEnabling);
  // The measured data cannot be switched off.
  connect(useMeas_, &QCheckBox::clicked, this, [this] { useMeas_->setChecked(true); });
  connect(trueBrowse_, &QPushButton::clicked, this, [this] {
    // An unset chooser counts as a cancel, and an empty result keeps the path that was typed
    // before.
    QString path = chooseTruthFile ? chooseTruthFile() : QString();
    if (!path.isEmpty()) trueFileEdit_->setText(path);
  });
  connect(measBrowse_, &QPushButton::clicked, this, [this] {
    QString path = chooseMeasuredFile ? chooseMeasuredFile() : QString();
    if (!path.isEmpty()) measFileEdit_->setText(path);
  });
}

void CDataSourceDialog::FillControls() {
  (settings_.DataSource == 1 ? supplied_ : random_)->setChecked(true);
  useTrue_->setChecked(settings_.UseTrue != 0);
  (settings_.TrueSource == 1 ? trueSerial_ : trueFile_)->setChecked(true);
  trueFileEdit_->setText(Q(settings_.TrueFileName));
  SelectText(truePort_, settings_.TrueSerialPort);
  SelectText(trueBaud_, settings_.TrueSerialBaud);
  weekEdit_->setText(Q(settings_.TrueWeekNo));
  towEdit_->setText(Q(settings_.TrueTOW));
  useMeas_->setChecked(settings_.UseMeas != 0);
  nbo_->setChecked(settings_.MeasNBO != 0);
  (settings_.MeasSource == 1 ? measSerial_ : measFile_)->setChecked(true);
  measFileEdit_->setText(Q(settings_.MeasBFileName));
  SelectText(format_, settings_.MeasBFileType);
  // setCurrentText is used here instead of SelectText, so a port that is not among the list's
  // items can still be shown when the list accepts typed text.
  measPort_->setCurrentText(Q(settings_.MeasSerialPort));
  SelectText(measBaud_, settings_.MeasSerialBaud);
}

void CDataSourceDialog::ReadControls() {
  // This is the inverse of FillControls. Each checked state becomes 1 or 0, and each text control
  // becomes its current text.
  settings_.DataSource = supplied_->isChecked() ? 1 : 0;
  settings_.UseTrue = useTrue_->isChecked() ? 1 : 0;
  settings_.TrueSource = trueSerial_->isChecked() ? 1 : 0;
  settings_.TrueFileName = S(trueFileEdit_->text());
  settings_.TrueSerialPort = S(truePort_->currentText());
  settings_.TrueSerialBaud = S(trueBaud_->currentText());
  settings_.TrueWeekNo = S(weekEdit_->text());
  settings_.TrueTOW = S(towEdit_->text());
  settings_.UseMeas = useMeas_->isChecked() ? 1 : 0;
  settings_.MeasNBO = nbo_->isChecked() ? 1 : 0;
  settings_.MeasSource = measSerial_->isChecked() ? 1 : 0;
  settings_.MeasBFileName = S(measFileEdit_->text());
  settings_.MeasBFileType = S(format_->currentText());
  // Only the measured port is trimmed, so " /dev/ttyUSB0 " is saved as "/dev/ttyUSB0".
  settings_.MeasSerialPort = S(measPort_->currentText().trimmed());
  settings_.MeasSerialBaud = S(measBaud_->currentText());
}

void CDataSourceDialog::UpdateEnabling() {
  // The controls are read first, so after every click `settings()` reports what the dialog shows.
  ReadControls();
  const bool supplied = settings_.DataSource == 1;
  // For example, with "Random" checked, `supplied` is false, so `truth` and `measured` are false
  // too and every control inside the box is disabled.
  const bool truth = supplied && settings_.UseTrue;
  const bool measured = supplied && settings_.UseMeas;
  useTrue_->setEnabled(supplied);
  useMeas_->setEnabled(supplied);
  trueFile_->setEnabled(truth);
  // The file path and its Browse button are usable only while the file source is chosen
  // (TrueSource 0). The same pattern applies to the measured controls below: the file controls go
  // with source 0, and the port, refresh button and baud controls go with source 1.
  trueFileEdit_->setEnabled(truth && settings_.TrueSource == 0);
  trueBrowse_->setEnabled(truth && settings_.TrueSource == 0);
  for (QWidget* w : {static_cast<QWidget*>(weekLabel_), static_cast<QWidget*>(weekEdit_),
                     static_cast<QWidget*>(towLabel_), static_cast<QWidget*>(towEdit_),
                     static_cast<QWidget*>(towUnit_)})
    w->setEnabled(truth);
  measFile_->setEnabled(measured);
  measSerial_->setEnabled(measured);
  nbo_->setEnabled(measured);
  measFileEdit_->setEnabled(measured && settings_.MeasSource == 0);
  measBrowse_->setEnabled(measured && settings_.MeasSource == 0);
  measPort_->setEnabled(measured && settings_.MeasSource == 1);
  measRefresh_->setEnabled(measured && settings_.MeasSource == 1);
  measBaudLabel_->setEnabled(measured && settings_.MeasSource == 1);
  measBaud_->setEnabled(measured && settings_.MeasSource == 1);
  // These controls are disabled in every state. They keep whatever FillControls put in them, and
  // that is what ReadControls saves.
  for (QWidget* w : {static_cast<QWidget*>(trueSerial_), static_cast<QWidget*>(truePort_),
                     static_cast<QWidget*>(trueBaudLabel_), static_cast<QWidget*>(trueBaud_),
                     static_cast<QWidget*>(formatLabel_), static_cast<QWidget*>(format_)})
    w->setEnabled(false);
}

bool CDataSourceDialog::Refuse(QWidget* field, const char* text) {
  // The message shows as a warning box with a single OK button, through the application services
  // rather than through Qt directly.
  services_.MessageBox(text, kBoxOk | kBoxIconExclamation);
  field->setFocus();
  // Always returns false, so that a check can end with `return Refuse(...)`.
  return false;
}

bool CDataSourceDialog::Validate() {
  // Each check uses the values that ReadControls last stored, and the first failing check ends
  // validation with focus on the field concerned. A Random source passes with no checks at all.
  const DataSourceSettings& s = settings_;
  if (s.DataSource == 1 && s.UseTrue) {
    if (s.TrueSource == 0) {
      if (s.TrueFileName.empty())
        return Refuse(trueFileEdit_,
                      "A file name is required to load true data from a file. Return to data "
                      "source setup.");
      // The week number and time of week are checked only for being non-empty; any text passes.
      if (s.TrueWeekNo.empty())
        return Refuse(weekEdit_,
                      "A base week number is required to load true data from a file. Return to "
                      "data source setup.");
      if (s.TrueTOW.empty())
        return Refuse(towEdit_,
                      "A base time of week is required to load true data from a file. Return to "
                      "data source setup.");
    } else if (s.TrueSource == 1) {
      if (s.TrueSerialPort.empty())
        return Refuse(truePort_,
                      "A serial port is required to load true data from a serial connection.");
      if (s.TrueSerialBaud.empty())
        return Refuse(truePort_,
                      "A baud rate is required to load true data from a serial connection.");
    }
  }
  if (s.DataSource == 1 && s.UseMeas) {
    if (s.MeasSource == 0) {
      if (s.MeasBFileName.empty())
        return Refuse(measFileEdit_, "A file name is required to load measured data from a file.");
      // The file must open at the moment OK is pressed. For example, a path to a file that has
      // been removed since browsing is refused here, with focus returned to the path field.
      if (!Readable(s.MeasBFileName))
        return Refuse(measFileEdit_, "A problem occurred with opening the specified file.");
      if (s.MeasBFileType.empty())
        return Refuse(format_, "A file type is required to load measured data from a file.");
    } else if (s.MeasSource == 1) {
      if (s.MeasSerialPort.empty())
        return Refuse(measPort_,
                      "A serial port is required to load measured data from a serial connection. "
                      "Return to data source setup.");
      if (s.MeasSerialBaud.empty())
        return Refuse(measPort_,
                      "A baud rate is required to load measured data from a serial connection. "
                      "Return to data source setup.");
    }
  }
  return true;
}

void CDataSourceDialog::accept() {
  // accept reads the controls again because typing in a line edit does not trigger UpdateEnabling,
  // so `settings_` could otherwise be stale.
  ReadControls();
  const bool valid = Validate();
  if (valid) {
    // When the Random source is chosen, MeasSource is always saved as 0, whatever the radio button
    // shows.
    if (settings_.DataSource != 1) settings_.MeasSource = 0;
    settings_.SaveDataSources(profile_, &services_);
  }
  // The title is rebuilt even when validation fails and the dialog stays open.
  services_.UpdateTitle();
  if (valid) QDialog::accept();
}

void CDataSourceDialog::reject() {
  // Escape and the window's close button also call reject. On the first opening none of them close
  // the dialog, because Cancel is disabled.
  if (cancel_->isEnabled()) QDialog::reject();
}
