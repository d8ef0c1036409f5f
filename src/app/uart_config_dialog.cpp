/*
 * The dialog builds one group per UART, each with a Set box and protocol, baud, data bit, parity
 * and stop bit lists, plus a radio choice of the UART the program talks through. ApplyRowRule
 * keeps a row's enabled lists consistent with its Set box and protocol, and runs on each change to
 * either. On Send, accept reads all rows and refuses incomplete rows, the same protocol set on two
 * UARTs, or nothing set at all. Only then does it store the configuration and the message encoded
 * for the receiver generation.
 */
#include "app/uart_config_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/dialog_validation.h"
#include "protocol/program_state.h"

namespace {

const char kNoIo[] = "No I/O";
// List texts are compared and sent as they are, so entries must match kNoIo and kFixedProtocols
// exactly.
const QStringList kProtocols = {"Velk Binary", "NMEA",   "ASCII",  "RTCM-DGPS", "User 1",
                                "User 2",      "User 3", "User 4", "No I/O"};
const char* const kRowTitles[kUartCount] = {"UART 0 (CPU SCIO 0)", "UART 1 (CPU SCIO 1)",
                                            "UART 2 (KMT Port A)", "UART 3 (KMT Port B)"};
const char kIncomplete[] =
    "Protocol, Baud, Data Bits, Stop Bits, and Parity must be Selected for\n"
    "each UART command that is 'Set' and Protocol selection is Not 'No I/O'.\n\n";
const char kClash[] = "Identical protocols can not be used concurrently on multiple UARTs.";
const char kNothingSet[] =
    "At least one command must be enabled to 'Set' for the command to be sent.\n";

// The fixed line settings of the protocols the receiver runs at a known speed.
struct FixedProtocol {
  const char* protocol;
  const char* baud;
};
// A row set to one of these gets 8 data bits, 1 stop bit and no parity, locked; only the baud
// stays editable, preset to the listed speed.
const FixedProtocol kFixedProtocols[] = {
    {"Velk Binary", "19200"}, {"NMEA", "4800"}, {"RTCM-DGPS", "9600"}};

QComboBox* AddList(QGridLayout* grid, int column, const char* label, const QString& name,
                   const QStringList& entries, QWidget* parent) {
  auto* list = new QComboBox(parent);
  list->setObjectName(name);
  list->addItems(entries);
  // No entry is selected at first, so an untouched list reads as an empty text.
  list->setCurrentIndex(-1);
  grid->addWidget(new QLabel(label, parent), 0, column);
  grid->addWidget(list, 1, column);
  return list;
}

// Unset rows and No I/O rows need nothing more; otherwise every list needs a selection, so ASCII
// with the parity left empty is invalid.
bool RowComplete(const UartRow& row) {
  if (!row.set) return true;
  if (row.protocol == kNoIo) return true;
  return !row.protocol.empty() && !row.baud.empty() && !row.dataBits.empty() &&
         !row.stopBits.empty() && !row.parity.empty();
}

}  // namespace

const char CUartConfigDlg::kHelpText[] =
    "THESE CONFIGURATION ITEMS ARE INTENDED FOR SDK USERS ONLY.\n\n"
    "Many settings are not supported in the default Velk reference designs.\n"
    "It is possible to lose communication with the receiver through improper use\n"
    "of this UART configuration screen.  To regain communication, you can always\n"
    "remove the battery backup so that the ROM communication defaults are used.\n\n"
    "ASIC UARTs are not available during DozeCycle 'CPU only' time periods.\n"
    "Identical protocols can not be used concurrently on multiple serial ports.\n"
    "HW reference designs support two serial ports.\n"
    "SW reference designs don't support User protocols.\n"
    "UARTs for which the 'Set' checkbox is not enabled will remain at their current "
    "settings.\n"
    "At least one command must be enabled to 'Set' for the command to be sent.\n\n"
    "The Rodozavu <--> Receiver UART selection is selectable so that Rodozavu can adjust\n"
    "communication parameters to match.  Of course, if you have selected a protocol other \n"
    "than Velk Binary or NMEA, Rodozavu will not be able to decode the information.\n";

CUartConfigDlg::CUartConfigDlg(const ProgramState& state, QWidget* parent)
    : QDialog(parent), generation_(state.RxSoftwareGeneration), link_(new QButtonGroup(this)) {
  setWindowTitle("UART Configuration");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(
      new QLabel("Warning !  Improper use of this \nconfiguration dialog can cause \nreceiver "
                 "communications to be lost !\n\n",
                 this));
  layout->addWidget(
      new QLabel("THESE CONFIGURATION ITEMS ARE INTENDED FOR SDK USERS ONLY.\n\n", this));

  for (int i = 0; i < kUartCount; ++i) {
    auto* group = new QGroupBox(kRowTitles[i], this);
    auto* grid = new QGridLayout(group);
    Row& row = rows_[i];
    row.set = new QCheckBox("Set", group);
    row.set->setObjectName(QString("set%1").arg(i));
    // UART 0 and UART 1 start with Set checked.
    row.set->setChecked(i < 2);
    grid->addWidget(row.set, 1, 0);
    row.protocol = AddList(grid, 1, "Protocol", QString("protocol%1").arg(i), kProtocols, group);
    row.baud = AddList(grid, 2, "Baud Rate", QString("baud%1").arg(i),
                       {"1200", "2400", "4800", "9600", "19200", "38400", "57600"}, group);
    row.dataBits = AddList(grid, 3, "Data Bits", QString("dataBits%1").arg(i), {"7", "8"}, group);
    row.parity =
        AddList(grid, 4, "Parity", QString("parity%1").arg(i), {"NONE", "ODD", "EVEN"}, group);
    row.stopBits = AddList(grid, 5, "Stop Bits", QString("stopBits%1").arg(i), {"0", "1"}, group);
    layout->addWidget(group);
    // clicked fires only for user clicks, not for setChecked, so the constructor applies the rule
    // itself further down.
    connect(row.set, &QCheckBox::clicked, this, [this, i] { ApplyRowRule(i); });
    connect(row.protocol, &QComboBox::currentIndexChanged, this, [this, i] { ApplyRowRule(i); });
  }

  auto* linkGroup = new QGroupBox("Rodozavu <--> Receiver UART", this);
  auto* linkLayout = new QHBoxLayout(linkGroup);
  for (int i = 0; i < kUartCount; ++i) {
    auto* radio = new QRadioButton(QString("UART %1").arg(i), linkGroup);
    radio->setObjectName(QString("link%1").arg(i));
    link_->addButton(radio, i);
    linkLayout->addWidget(radio);
  }
  link_->button(0)->setChecked(true);
  layout->addWidget(linkGroup);

  for (int i = 0; i < kUartCount; ++i) {
    // This gives each row an initial enabled state that matches its Set box before the user
    // touches anything.
    ApplyRowRule(i);
    // Only generation 2 receivers run their ports at 57600.
    if (generation_ != 2) rows_[i].baud->removeItem(rows_[i].baud->findText("57600"));
  }

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* send = buttons->addButton("Send", QDialogButtonBox::AcceptRole);
  send->setObjectName("sendButton");
  send->setDefault(true);
  buttons->addButton("Cancel", QDialogButtonBox::RejectRole)->setObjectName("cancelButton");
  QPushButton* help = buttons->addButton("Help", QDialogButtonBox::HelpRole);
  help->setObjectName("helpButton");
  // Send goes through the overridden accept, which can refuse and keep the dialog open.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this,
          [this] { DialogValidation::showInformationMessage(this, kHelpText); });
  layout->addWidget(buttons);
}

void CUartConfigDlg::ApplyRowRule(int i) {
  Row& row = rows_[i];
  QComboBox* const lines[] = {row.baud, row.dataBits, row.stopBits, row.parity};
  // An unset row keeps its selections but locks them; they are still read on Send, but the checks
  // ignore rows whose set flag is false.
  if (!row.set->isChecked()) {
    row.protocol->setEnabled(false);
    for (QComboBox* list : lines) list->setEnabled(false);
    return;
  }
  row.protocol->setEnabled(true);
  const QString protocol = row.protocol->currentText();
  for (const FixedProtocol& fixed : kFixedProtocols) {
    if (protocol != fixed.protocol) continue;
    // For example, choosing NMEA presets 4800, 8, 1 and NONE, and locks everything except the
    // baud.
    DialogValidation::SelectByPrefix(row.baud, fixed.baud);
    DialogValidation::SelectByPrefix(row.dataBits, "8");
    DialogValidation::SelectByPrefix(row.stopBits, "1");
    DialogValidation::SelectByPrefix(row.parity, "NONE");
    row.baud->setEnabled(true);
    row.dataBits->setEnabled(false);
    row.stopBits->setEnabled(false);
    row.parity->setEnabled(false);
    return;
  }
  // With no protocol or with No I/O, the line lists are cleared and locked, so stale values cannot
  // be read from them.
  if (protocol.isEmpty() || protocol == kNoIo) {
    for (QComboBox* list : lines) {
      list->setCurrentIndex(-1);
      list->setEnabled(false);
    }
    return;
  }
  // Any other protocol, such as ASCII or a User one, leaves all four lists free for the user to
  // fill.
  for (QComboBox* list : lines) list->setEnabled(true);
}

UartRow CUartConfigDlg::ReadRow(int i) const {
  const Row& row = rows_[i];
  UartRow read;
  read.set = row.set->isChecked();
  read.protocol = row.protocol->currentText().toStdString();
  read.baud = row.baud->currentText().toStdString();
  read.dataBits = row.dataBits->currentText().toStdString();
  read.stopBits = row.stopBits->currentText().toStdString();
  read.parity = row.parity->currentText().toStdString();
  return read;
}

void CUartConfigDlg::accept() {
  UartConfiguration read;
  for (int i = 0; i < kUartCount; ++i) read.rows[i] = ReadRow(i);
  // The exclusive link group starts on UART 0, so one id stays checked.
  read.linkUart = link_->checkedId();

  bool complete = true;
  // The fixed explanation is followed by a verdict for every row, such as "Uart 2:  Invalid", so
  // the user sees which rows failed.
  QString report = kIncomplete;
  for (int i = 0; i < kUartCount; ++i) {
    const bool valid = RowComplete(read.rows[i]);
    complete = complete && valid;
    report += QString("Uart %1:  %2").arg(i).arg(valid ? "Valid\n" : "Invalid\n");
  }
  if (!complete) {
    DialogValidation::showStopMessage(this, report);
    return;
  }

  // Each pair of rows is checked once, and two set rows with the same protocol are refused unless
  // it is No I/O. A set row cannot reach this point with an empty protocol, because the
  // completeness check above already refused it.
  for (int a = 0; a < kUartCount; ++a) {
    for (int b = a + 1; b < kUartCount; ++b) {
      const UartRow& first = read.rows[a];
      const UartRow& second = read.rows[b];
      if (first.set && second.set && first.protocol == second.protocol && first.protocol != kNoIo) {
        DialogValidation::showStopMessage(this, kClash);
        return;
      }
    }
  }

  // This is reached only when every row is complete and no protocol clashes.
  bool anySet = false;
  for (const UartRow& row : read.rows) anySet = anySet || row.set;
  if (!anySet) {
    DialogValidation::showStopMessage(this, kNothingSet);
    return;
  }

  // value_ and message_ change only after all checks pass, so a refused Send leaves the earlier
  // ones in place.
  value_ = read;
  // The generation read at construction selects the encoding.
  message_ = EncodeUartConfiguration(value_, generation_);
  QDialog::accept();
}
