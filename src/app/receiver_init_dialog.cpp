/*
 * Builds the receiver initialisation form and fills it from the stored ReceiverInit settings.
 * Clicking a reset mode or the DOS-time box re-runs UpdateEnabling, which enables only the fields
 * that mode uses. Send runs accept, which checks every number, saves the settings back to the
 * profile, and keeps the result in value_ for the caller. "Load..." fills the position fields from
 * a file, and a right-button double click shows or hides the development NMEA option. The receiver
 * generation decides whether the Factory mode is offered and how the raw track box is labelled.
 */
#include "app/receiver_init_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include "app/dialog_validation.h"
#include "document/data_source_settings.h"
#include "platform/profile.h"
#include "protocol/program_state.h"

namespace {

// These values are both the button ids in resetMode_ and the stored ResetMode. They follow the
// order of the mode labels in the constructor.
enum { kHot, kWarmNoInit, kWarmInit, kCold, kFactory };
constexpr uint32_t kMostChannels = 12;
constexpr size_t kLongestPositionLine = 99;

// The unit label is created only when unit is given, so unitOut receives null for rows without
// one.
QLineEdit* AddEdit(QGridLayout* grid, int row, const char* label, const char* unit,
                   const char* name, QWidget* parent, QLabel** labelOut = nullptr,
                   QLabel** unitOut = nullptr) {
  auto* labelWidget = new QLabel(label, parent);
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  grid->addWidget(labelWidget, row, 0);
  grid->addWidget(edit, row, 1);
  QLabel* unitWidget = nullptr;
  if (unit) {
    unitWidget = new QLabel(unit, parent);
    grid->addWidget(unitWidget, row, 2);
  }
  if (labelOut) *labelOut = labelWidget;
  if (unitOut) *unitOut = unitWidget;
  return edit;
}

}  // namespace

const char CReceiverInitDlg::kChannelsMessage[] = "Number of Channels Must Be Between 1 and 12";

CReceiverInitDlg::CReceiverInitDlg(Profile& profile, const ProgramState& state,
                                   bool showDevelopmentNmea, QWidget* parent)
    : QDialog(parent),
      profile_(profile),
      generation2_(state.RxSoftwareGeneration == 2),
      resetMode_(new QButtonGroup(this)) {
  setWindowTitle("Receiver Initialization");
  auto* layout = new QVBoxLayout(this);

  auto* position = new QGroupBox(this);
  auto* grid = new QGridLayout(position);
  grid->addWidget(new QLabel("Position:", position), 0, 0);
  auto* load = new QPushButton("Load...", position);
  load->setObjectName("loadButton");
  grid->addWidget(load, 0, 1);
  x_ = AddEdit(grid, 1, "X:", "m", "xEdit", position);
  y_ = AddEdit(grid, 2, "Y:", "m", "yEdit", position);
  z_ = AddEdit(grid, 3, "Z:", "m", "zEdit", position);
  clock_ = AddEdit(grid, 4, "Clock:", nullptr, "clockEdit", position);
  useDosTime_ = new QCheckBox("Use Current DOS Time", position);
  useDosTime_->setObjectName("useDosTimeBox");
  grid->addWidget(useDosTime_, 5, 0, 1, 3);
  week_ = AddEdit(grid, 6, "Week Number:", nullptr, "weekEdit", position, &weekLabel_);
  tow_ = AddEdit(grid, 7, "Time of Week:", "s", "towEdit", position, &towLabel_, &towUnit_);
  channels_ = AddEdit(grid, 8, "Channels:", nullptr, "channelsEdit", position);
  layout->addWidget(position);

  auto* reset = new QGroupBox("Reset Mode:", this);
  auto* resetLayout = new QVBoxLayout(reset);
  const char* const modes[] = {"Hot Start", "Warm Start (No Init)", "Warm Start (Init)",
                               "Cold Start", "Factory"};
  for (int i = 0; i < 5; ++i) {
    auto* radio = new QRadioButton(modes[i], reset);
    radio->setObjectName(QString("resetRadio%1").arg(i));
    resetMode_->addButton(radio, i);
    resetLayout->addWidget(radio);
  }
  layout->addWidget(reset);

  rawTrack_ = new QCheckBox(generation2_ ? "Enable Nav Lib Data" : "Enable Raw Track Data", this);
  rawTrack_->setObjectName("rawTrackBox");
  developmentData_ = new QCheckBox("Enable Development Data", this);
  developmentData_->setObjectName("developmentDataBox");
  developmentNmea_ = new QCheckBox("Enable Development NMEA", this);
  developmentNmea_->setObjectName("developmentNmeaBox");
  layout->addWidget(rawTrack_);
  layout->addWidget(developmentData_);
  layout->addWidget(developmentNmea_);

  auto* buttons = new QHBoxLayout;
  send_ = new QPushButton("Send", this);
  send_->setObjectName("sendButton");
  send_->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("cancelButton");
  buttons->addStretch();
  buttons->addWidget(send_);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);

  // Runs before the Factory button is hidden; FillControls has already turned a stored Factory
  // into Cold Start, so a hidden button is never the checked one.
  FillControls();
  if (!generation2_) resetMode_->button(kFactory)->setVisible(false);
  if (!showDevelopmentNmea) {
    developmentNmea_->setVisible(false);
    developmentNmea_->setChecked(false);
  }
  // Called once the stored mode is checked, so the first enabling matches it before any click.
  UpdateEnabling();

  // This default is installed after the controls exist. A test that replaces it still goes through
  // the same Load handler.
  choosePositionFile = [this] {
    return QFileDialog::getOpenFileName(this, "Specify a Name for the Position File", QString(),
                                        "Position Files (*.pos);;All Files (*)");
  };
  connect(load, &QPushButton::clicked, this, [this] {
    const QString path = choosePositionFile ? choosePositionFile() : QString();
    if (!path.isEmpty()) LoadPositionFile(path);
  });
  connect(resetMode_, &QButtonGroup::idClicked, this, [this] { UpdateEnabling(); });
  connect(useDosTime_, &QCheckBox::clicked, this, [this] { UpdateEnabling(); });
  connect(send_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  send_->setFocus();
}

void CReceiverInitDlg::FillControls() {
  DataSourceSettings stored;
  stored.LoadReceiverInit(profile_);
  x_->setText(QString::number(static_cast<int32_t>(stored.InitX)));
  y_->setText(QString::number(static_cast<int32_t>(stored.InitY)));
  z_->setText(QString::number(static_cast<int32_t>(stored.InitZ)));
  clock_->setText(QString::number(static_cast<int32_t>(stored.InitClock)));
  useDosTime_->setChecked(stored.UseDOSTime != 0);
  week_->setText(QString::number(static_cast<uint32_t>(stored.InitWeekNo)));
  // The time of week is stored in hundredths of a second but shown in whole seconds. For example,
  // a stored 345678 shows as 3456, and the fraction is dropped.
  tow_->setText(QString::number(static_cast<int32_t>(stored.InitTOW / 100)));
  // A stored channel count of 0 is shown as the full 12.
  channels_->setText(QString::number(
      stored.Channels == 0 ? kMostChannels : static_cast<uint32_t>(stored.Channels)));
  int mode = stored.ResetMode;
  // An out-of-range stored mode falls back to Hot Start, so button(mode) always finds a button.
  if (mode < kHot || mode > kFactory) mode = kHot;
  // Only generation 2 receivers know the factory reset.
  if (mode == kFactory && !generation2_) mode = kCold;
  resetMode_->button(mode)->setChecked(true);
  rawTrack_->setChecked(stored.EnableRawTrackMessages != 0);
  developmentData_->setChecked(stored.EnableDebugMessages != 0);
  developmentNmea_->setChecked(stored.EnableDebugNMEA != 0);
}

void CReceiverInitDlg::UpdateEnabling() {
  const int mode = resetMode_->checkedId();
  // Position, clock, channels and the DOS-time choice apply only to a warm start with
  // initialisation.
  const bool init = mode == kWarmInit;
  for (QWidget* w : {static_cast<QWidget*>(x_), static_cast<QWidget*>(y_),
                     static_cast<QWidget*>(z_), static_cast<QWidget*>(clock_),
                     static_cast<QWidget*>(channels_), static_cast<QWidget*>(useDosTime_)}) {
    w->setEnabled(init);
  }
  // The week and time of week are typed only when they are used and the DOS time is not chosen.
  const bool typedTime = init && !useDosTime_->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(weekLabel_), static_cast<QWidget*>(week_),
                     static_cast<QWidget*>(towLabel_), static_cast<QWidget*>(tow_),
                     static_cast<QWidget*>(towUnit_)}) {
    w->setEnabled(typedTime);
  }
  // Only the factory reset disables the message options.
  const bool messages = mode != kFactory;
  rawTrack_->setEnabled(messages);
  developmentData_->setEnabled(messages);
  developmentNmea_->setEnabled(messages);
}

void CReceiverInitDlg::accept() {
  NavigationInitialization read;
  int32_t tow = 0;
  // Each reader stops at the first bad field, so the fields are checked in screen order.
  if (!DialogValidation::ReadInt(x_, read.x) || !DialogValidation::ReadInt(y_, read.y) ||
      !DialogValidation::ReadInt(z_, read.z) || !DialogValidation::ReadInt(clock_, read.clock)) {
    return;
  }
  read.useDosTime = useDosTime_->isChecked();
  if (!DialogValidation::ReadUnsigned(week_, read.weekNumber) ||
      !DialogValidation::ReadInt(tow_, tow) ||
      !DialogValidation::ReadUnsigned(channels_, read.channels)) {
    return;
  }
  read.resetMode = resetMode_->checkedId();
  read.rawTrack = rawTrack_->isChecked();
  read.developmentData = developmentData_->isChecked();
  read.developmentNmea = developmentNmea_->isChecked();
  // The channel count is range-checked only for Warm Start (Init). In the other modes, any
  // unsigned value is accepted and saved.
  if (read.resetMode == kWarmInit && (read.channels < 1 || read.channels > kMostChannels)) {
    DialogValidation::Refuse(channels_, kChannelsMessage);
    return;
  }

  DataSourceSettings stored;
  stored.LoadReceiverInit(profile_);
  stored.InitX = read.x;
  stored.InitY = read.y;
  stored.InitZ = read.z;
  stored.InitClock = read.clock;
  stored.UseDOSTime = read.useDosTime ? 1 : 0;
  stored.InitWeekNo = static_cast<int>(read.weekNumber);
  // The seconds are scaled back to hundredths, so a typed 3456 is stored as 345600.
  stored.InitTOW = static_cast<long>(tow) * 100;  // long: no overflow on the way
  stored.Channels = static_cast<int>(read.channels);
  stored.ResetMode = read.resetMode;
  stored.EnableRawTrackMessages = read.rawTrack ? 1 : 0;
  stored.EnableDebugMessages = read.developmentData ? 1 : 0;
  stored.EnableDebugNMEA = read.developmentNmea ? 1 : 0;
  stored.SaveReceiverInit(profile_);

  // The caller's time of week comes from the stored value, so it is in hundredths of a second.
  read.timeOfWeek = static_cast<uint32_t>(stored.InitTOW);
  value_ = read;
  QDialog::accept();
}

bool CReceiverInitDlg::LoadPositionFile(const QString& path) {
  std::ifstream in(path.toStdString());
  if (!in) {
    // errno is read here, just after the open failed, and the message names the path.
    DialogValidation::showStopMessage(this,
                                      QString("%1 cannot be opened: %2.")
                                          .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    return false;
  }
  QLineEdit* const edits[] = {x_, y_, z_, clock_};
  for (QLineEdit* edit : edits) {
    std::string line;
    // A missing line is treated as empty, so a short file still updates all four fields.
    if (!std::getline(in, line)) line.clear();
    // Each line is cut to 99 characters before its leading integer is parsed.
    if (line.size() > kLongestPositionLine) line.resize(kLongestPositionLine);
    edit->setText(QString::number(LeadingInteger(line)));
  }
  return true;
}

void CReceiverInitDlg::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::RightButton) {
    QDialog::mouseDoubleClickEvent(event);
    return;
  }
  // Hiding the box also clears it, so an option the user cannot see is never sent.
  const bool show = developmentNmea_->isHidden();
  developmentNmea_->setVisible(show);
  if (!show) developmentNmea_->setChecked(false);
}

void CReceiverInitDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Focus is set again on every show, so Send is focused whenever the dialog appears.
  send_->setFocus();
}
