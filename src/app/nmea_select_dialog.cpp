/*
 * Builds the Select NMEA Messages dialog: a multi-selection list of message names beside a column
 * of editable rate combos, a baud list, a checksum box, and a development data box that the
 * command line or a right double click reveals. The constructor fills every widget through
 * SetDefaults. accept reads the widgets into an NmeaSelection and stores it, with the per-message
 * selection, only when every rate is 0 to 255. value() changes on Send and on Set Defaults, while
 * selected() stays false for every message until the first Send.
 */
#include "app/nmea_select_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/dialog_validation.h"

const char* const CNmeaSelectDlg::kMessageNames[kNmeaMessageCount] = {
    "GGA", "GLL", "GSA", "GSV", "RMC", "VTG", "MSS", "User 8", "User 9", "User 10"};
const char CNmeaSelectDlg::kRateOutOfRange[] = "Update Rate must be 0 to 255";

namespace {

const char* const kBaudRates[] = {"4800", "9600", "19200", "38400", "57600"};
// Each rate combo lists 1 to 10; other values can be typed because the combos are editable.
constexpr int kRateEntries = 10;

}  // namespace

CNmeaSelectDlg::CNmeaSelectDlg(int rxSoftwareGeneration, bool nmeaSwitch, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(QStringLiteral("Select NMEA Messages"));
  auto* layout = new QHBoxLayout(this);

  auto* messagesBox = new QGroupBox(QStringLiteral("NMEA Messages"), this);
  auto* messagesGrid = new QGridLayout(messagesBox);
  list_ = new QListWidget(messagesBox);
  // MultiSelection toggles an item on each click without a modifier key.
  list_->setSelectionMode(QAbstractItemView::MultiSelection);
  list_->setFrameShape(QFrame::NoFrame);
  // With the scroll bar off and the fixed height below, the list is exactly kNmeaMessageCount rows
  // of kEntryHeight pixels, so row i sits level with rates_[i].
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setUniformItemSizes(true);
  for (const char* name : kMessageNames) {
    auto* item = new QListWidgetItem(QString::fromLatin1(name), list_);
    item->setSizeHint(QSize(0, kEntryHeight));
  }
  list_->setFixedHeight(kEntryHeight * kNmeaMessageCount);
  messagesGrid->addWidget(new QLabel(QStringLiteral("Update Rate 1/n Seconds"), messagesBox), 0, 1);
  messagesGrid->addWidget(list_, 1, 0, Qt::AlignTop);

  // One rate list beside each message entry, the same height, so that rows line up.
  auto* ratesColumn = new QVBoxLayout;
  ratesColumn->setSpacing(0);
  for (int i = 0; i < kNmeaMessageCount; ++i) {
    rates_[i] = new QComboBox(messagesBox);
    rates_[i]->setEditable(true);
    // NoInsert keeps typed rates out of the item list; accept still reads the typed text through
    // currentText.
    rates_[i]->setInsertPolicy(QComboBox::NoInsert);
    for (int rate = 1; rate <= kRateEntries; ++rate) rates_[i]->addItem(QString::number(rate));
    rates_[i]->setFixedHeight(kEntryHeight);
    ratesColumn->addWidget(rates_[i]);
  }
  ratesColumn->addStretch();
  messagesGrid->addLayout(ratesColumn, 1, 1, Qt::AlignTop);
  layout->addWidget(messagesBox);

  auto* right = new QVBoxLayout;
  auto* baudBox = new QGroupBox(QStringLiteral("Baud Rate"), this);
  auto* baudColumn = new QVBoxLayout(baudBox);
  baud_ = new QComboBox(baudBox);
  for (const char* rate : kBaudRates) baud_->addItem(QString::fromLatin1(rate));
  // Only generation 2 receivers are offered 57600. findText finds the entry by its text, so the
  // removal does not depend on its position.
  if (rxSoftwareGeneration != 2) baud_->removeItem(baud_->findText(QStringLiteral("57600")));
  baudColumn->addWidget(baud_);
  right->addWidget(baudBox);
  checksums_ = new QCheckBox(QStringLiteral("Use &Checksums"), this);
  right->addWidget(checksums_);
  development_ = new QCheckBox(QStringLiteral("Enable &Development Data"), this);
  right->addWidget(development_);
  auto* note = new QLabel(
      QStringLiteral("Note:\nThe User message rate settings will only apply if the User has "
                     "created new NMEA Output messages using the SDK."),
      this);
  note->setWordWrap(true);
  // A wrapped label does not make the dialog tall enough by itself.
  note->setMinimumHeight(note->fontMetrics().lineSpacing() * 7);
  right->addWidget(note);
  right->addStretch();
  send_ = new QPushButton(QStringLiteral("Send"), this);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  defaults_ = new QPushButton(QStringLiteral("Set Defaults"), this);
  send_->setDefault(true);
  right->addWidget(send_);
  right->addWidget(cancel);
  right->addWidget(defaults_);
  layout->addLayout(right);
  connect(send_, &QPushButton::clicked, this, &CNmeaSelectDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CNmeaSelectDlg::reject);
  connect(defaults_, &QPushButton::clicked, this, &CNmeaSelectDlg::SetDefaults);

  // SetDefaults needs the list, the rate combos, the baud list and the checksum box, so it runs
  // after all of them exist. Here it reads NmeaSelection's default developmentData.
  SetDefaults();
  // Without the switch the box starts hidden and unchecked; a right double click can still show
  // it.
  if (!nmeaSwitch) {
    development_->setVisible(false);
    development_->setChecked(false);
  }
}

void CNmeaSelectDlg::SetDefaults() {
  // developmentData survives the reset, and the development box is left untouched. Of the list
  // rows, only GGA, GSA, GSV and RMC are selected; GSV gets rate 5 and every other row gets 1.
  const bool development = value_.developmentData;
  value_ = NmeaSelection();
  value_.baud = "4800";
  value_.useChecksums = true;
  value_.developmentData = development;
  for (bool& s : selected_) s = false;

  baud_->setCurrentText(QString::fromStdString(value_.baud));
  checksums_->setChecked(value_.useChecksums);
  for (int i = 0; i < kNmeaMessageCount; ++i) {
    const QString name = QString::fromLatin1(kMessageNames[i]);
    const bool on = name == "GGA" || name == "GSA" || name == "GSV" || name == "RMC";
    list_->item(i)->setSelected(on);
    rates_[i]->setCurrentText(name == "GSV" ? QStringLiteral("5") : QStringLiteral("1"));
  }
}

void CNmeaSelectDlg::ToggleDevelopmentData() {
  // isHidden reflects the widget's own hidden flag, so the toggle also works before the dialog is
  // shown.
  const bool show = development_->isHidden();
  development_->setVisible(show);
  if (!show) development_->setChecked(false);
}

void CNmeaSelectDlg::mouseDoubleClickEvent(QMouseEvent* event) {
  // Only right-button double clicks on the dialog's own area toggle the box; all other double
  // clicks go to QDialog.
  if (event->button() == Qt::RightButton) {
    ToggleDevelopmentData();
    return;
  }
  QDialog::mouseDoubleClickEvent(event);
}

void CNmeaSelectDlg::accept() {
  NmeaSelection read;
  bool selected[kNmeaMessageCount] = {};
  // An unselected message keeps NmeaSelection's default rate; a selected one takes LeadingInteger
  // of its combo text.
  for (int i = 0; i < kNmeaMessageCount; ++i) {
    selected[i] = list_->item(i)->isSelected();
    if (selected[i]) read.rates[i] = LeadingInteger(rates_[i]->currentText().toStdString());
  }
  // Runs over all rows after every rate has been read and refuses the first row outside 0 to 255
  // at its combo. Nothing is stored then, so value() and selected() keep their earlier contents.
  for (int i = 0; i < kNmeaMessageCount; ++i) {
    if (read.rates[i] < 0 || read.rates[i] > 255) {
      DialogValidation::Refuse(rates_[i], kRateOutOfRange);
      return;
    }
  }
  read.baud = baud_->currentText().toStdString();
  read.useChecksums = checksums_->isChecked();
  // Development data counts only while its box is visible.
  read.developmentData = !development_->isHidden() && development_->isChecked();
  value_ = read;
  for (int i = 0; i < kNmeaMessageCount; ++i) selected_[i] = selected[i];
  QDialog::accept();
}
