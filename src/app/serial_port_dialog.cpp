/*
 * Chooses baud rate, data bits, stop bits and parity for either the DGPS port or the measured data
 * port, where variant_ selects which. The lists are trimmed for the receiver generation and the
 * port, then the initial choice is selected in each. The DGPS port always starts from 9600 8N1,
 * while the measured port starts from the "Data Sources" profile texts. accept refuses any list
 * left without a selection and keeps the four chosen texts in value_.
 */
#include "app/serial_port_dialog.h"

#include "app/dialog_parts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <utility>

#include "app/dialog_validation.h"
#include "platform/profile.h"
#include "protocol/program_state.h"

namespace {

// Profile section that holds the measured port's stored texts.
const char kSection[] = "Data Sources";
const char kNoSelection[] = "Please select a value from the list.";

// The label goes in column 0 and the list in column 1 of the given row.
QComboBox* AddList(QGridLayout* grid, int row, const char* label, const char* name,
                   const QStringList& entries, QWidget* parent) {
  auto* list = new QComboBox(parent);
  list->setObjectName(name);
  list->addItems(entries);
  grid->addWidget(new QLabel(label, parent), row, 0);
  grid->addWidget(list, row, 1);
  return list;
}

}  // namespace

CSerialPortDlg::CSerialPortDlg(int variant, const Profile& profile, const ProgramState& state,
                               bool developerOptions, QWidget* parent)
    : QDialog(parent), variant_(variant) {
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  baud_ = AddList(grid, 0, "Baud Rate", "baudList",
                  {"1200", "2400", "4800", "9600", "19200", "38400", "57600"}, this);
  dataBits_ = AddList(grid, 1, "Data Bits", "dataBitsList", {"7", "8"}, this);
  stopBits_ = AddList(grid, 2, "Stop Bits", "stopBitsList", {"0", "1"}, this);
  parity_ = AddList(grid, 3, "Parity", "parityList", {"NONE", "ODD", "EVEN"}, this);
  layout->addLayout(grid);

  // Only generation 2 receivers run their port at 57600.
  if (state.RxSoftwareGeneration != 2) baud_->removeItem(baud_->findText("57600"));

  // The default-constructed SerialPortTexts is filled by one of the two branches below.
  SerialPortTexts shown;
  if (variant_ == kDgpsPort) {
    setWindowTitle("Set DGPS Serial Port Parameters");
    shown = {"9600", "8", "1", "NONE"};
  } else {
    setWindowTitle("Set Serial Port Parameters");
    shown.baud = profile.GetText(kSection, "MeasSerialBaud", "9600");
    shown.dataBits = profile.GetText(kSection, "MeasSerialDBits", "8");
    shown.parity = profile.GetText(kSection, "MeasSerialParity", "NONE");
    shown.stopBits = profile.GetText(kSection, "MeasSerialSBits", "1");
    // The link to the PC always carries 8-bit bytes.
    dataBits_->removeItem(dataBits_->findText("7"));
    // Without developer options, only the baud rate of the measured port can be changed.
    if (!developerOptions) {
      dataBits_->setEnabled(false);
      stopBits_->setEnabled(false);
      parity_->setEnabled(false);
    }
  }
  DialogValidation::SelectByPrefix(baud_, QString::fromStdString(shown.baud));
  DialogValidation::SelectByPrefix(dataBits_, QString::fromStdString(shown.dataBits));
  DialogValidation::SelectByPrefix(stopBits_, QString::fromStdString(shown.stopBits));
  DialogValidation::SelectByPrefix(parity_, QString::fromStdString(shown.parity));
  // A locked list must still hold something sendable: a stored text that fits none of
  // its entries gives way to the usual 8N1.
  const std::pair<QComboBox*, const char*> fallbacks[] = {
      {dataBits_, "8"}, {stopBits_, "1"}, {parity_, "NONE"}};
  // This relies on a stored text that matches no entry leaving the list with no selection. An
  // enabled list in that state is left for accept to refuse.
  for (const auto& [list, text] : fallbacks) {
    if (!list->isEnabled() && list->currentIndex() < 0) {
      DialogValidation::SelectByPrefix(list, text);
    }
  }

  DialogParts::AddSendCancelRow(this, layout);
}

void CSerialPortDlg::accept() {
  // Lists are checked in screen order, and the focus goes to the first one without a selection.
  for (QComboBox* list : {baud_, dataBits_, stopBits_, parity_}) {
    if (list->currentIndex() < 0) {
      DialogValidation::Refuse(list, kNoSelection);
      return;
    }
  }
  // The texts are copied only after all four lists pass, so a refusal leaves value_ unchanged.
  value_.baud = baud_->currentText().toStdString();
  value_.dataBits = dataBits_->currentText().toStdString();
  value_.stopBits = stopBits_->currentText().toStdString();
  value_.parity = parity_->currentText().toStdString();
  QDialog::accept();
}
