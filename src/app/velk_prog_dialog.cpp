/*
 * Runs the firmware upload dialog. The constructor builds the port, baud, option and file
 * controls, fills the four file names from the profile and starts a timer that calls Publish every
 * kPublishMs. StartOrStop reads the controls into FlashTransfer::Settings, locks them and starts
 * the transfer, which then works on its own. Publish polls Snapshot to copy the transfer's status
 * texts and queued messages into the dialog. When a snapshot shows the transfer has stopped,
 * Publish joins it and Finish returns the controls to the state UpdateEnabling derives from the
 * options. The uploading_ flag gates closing, enabling and the start button throughout.
 */
#include "app/velk_prog_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/serial_port_list.h"
#include "platform/app_services.h"
#include "platform/posix_serial_port.h"
#include "platform/profile.h"
#include "protocol/command_encoders.h"

// Profile section and keys under which the four file names are read by the constructor and written
// by SaveFileNames. These arrays, the defaults, the button texts and the dialog titles are all
// indexed by FileKind.
const char CUploadDlg::kSection[] = "VelkProg";
const char* const CUploadDlg::kFileKeys[kFileKinds] = {"Boot Loader Name", "Boot Name",
                                                       "Target Loader Name", "Target Name"};
const char* const CUploadDlg::kFileDefaults[kFileKinds] = {"fwldr_a.s", "fwcore_a.s", "fwldr_b.s",
                                                           "fwapp_b.s"};
// Each filter is pairs of description and pattern separated by '|' and closed by '||'. ChooseFile
// passes the binary filter only for the target loader of the second generation, and this one
// otherwise.
const char CUploadDlg::kSRecordFilter[] =
    "Hitachi Files (*.s)|*.s|Motorola Files (*.s3)|*.s3|All Files (*.*)|*.*||";
const char CUploadDlg::kBinaryFilter[] = "Binary Files (*.bin)|*.bin|All Files (*.*)|*.*||";

namespace {

const char* const kButtonTexts[CUploadDlg::kFileKinds] = {"Boot Loader File..", "Boot File..",
                                                          "Target Loader File..", "Target File.."};
const char* const kDialogTitles[CUploadDlg::kFileKinds] = {
    "Specify a Boot Loader File", "Specify a Boot File", "Specify a Target Loader File",
    "Specify a Target File"};
const char* const kBaudRates[] = {"2400", "4800", "9600", "19200", "38400", "57600", "115200"};
// Number of entries asked of SetUpSerialPortList and of the refresh button.
constexpr int kComPorts = 9;
// Longest file name each edit accepts, in characters.
constexpr int kMaxFileName = 200;

const char kReady[] = "Ready to upload software";
const char kStart[] = "Start Upload";
const char kStop[] = "Stop Upload";
const char kStillUploading[] = "Cannot exit.. Still uploading";
const char kAskAbort[] = "Do you want to abort uploading?";
const char kAskBoot[] = "Are you sure want to do this?";
const char kDataSourceOpen[] = "Remove connection before launching VelkProg.";

}  // namespace

CUploadDlg::CUploadDlg(FlashTransfer& transfer, Profile& profile, AppServices& services,
                       std::function<bool()> dataSourceOpen, QWidget* parent)
    : QDialog(parent),
      transfer_(transfer),
      profile_(profile),
      services_(services),
      dataSourceOpen_(std::move(dataSourceOpen)) {
  setWindowTitle(QStringLiteral("VelkProg"));
  chooseFile = [this](const FileDialogRequest& request) { return RunFileDialog(request, this); };
  auto* layout = new QVBoxLayout(this);

  auto* top = new QGridLayout;
  port_ = new QComboBox(this);
  SetUpSerialPortList(port_, kComPorts);
  port_->setCurrentText(QStringLiteral("COM1"));
  baud_ = new QComboBox(this);
  for (const char* rate : kBaudRates) baud_->addItem(QString::fromLatin1(rate));
  baud_->setCurrentText(QStringLiteral("19200"));
  auto* portLabel = new QLabel(QStringLiteral("&Port:"), this);
  portLabel->setBuddy(port_);
  auto* baudLabel = new QLabel(QStringLiteral("&Baud:"), this);
  baudLabel->setBuddy(baud_);
  top->addWidget(portLabel, 0, 0);
  top->addWidget(port_, 0, 1);
  top->addWidget(SerialPortRefreshButton(port_, kComPorts, this), 0, 2);
  top->addWidget(baudLabel, 1, 0);
  top->addWidget(baud_, 1, 1);

  validTarget_ = new QCheckBox(QStringLiteral("&Valid Current Target S/W (Velk Protocol)"), this);
  validTarget_->setChecked(true);
  updateBoot_ = new QCheckBox(QStringLiteral("&Update Boot S/W"), this);
  secondGeneration_ = new QCheckBox(QStringLiteral("Corvane &II"), this);
  targetOnly_ = new QCheckBox(QStringLiteral("&Load Target Only"), this);
  top->addWidget(validTarget_, 0, 2);
  top->addWidget(updateBoot_, 1, 2);
  top->addWidget(secondGeneration_, 2, 2);
  top->addWidget(targetOnly_, 3, 2);
  layout->addLayout(top);

  auto* files = new QGridLayout;
  for (int kind = 0; kind < kFileKinds; ++kind) {
    fileButtons_[kind] = new QPushButton(QString::fromLatin1(kButtonTexts[kind]), this);
    // Each edit starts with what the profile returns for this kind's key, given the kind's
    // default.
    fileEdits_[kind] = new QLineEdit(
        QString::fromStdString(profile_.GetText(kSection, kFileKeys[kind], kFileDefaults[kind])),
        this);
    fileEdits_[kind]->setMaxLength(kMaxFileName);
    files->addWidget(fileButtons_[kind], kind, 0);
    files->addWidget(fileEdits_[kind], kind, 1);
    // kind is captured by value, so each button opens the dialog for its own row.
    connect(fileButtons_[kind], &QPushButton::clicked, this,
            [this, kind] { ChooseFile(static_cast<FileKind>(kind)); });
    // A typed name is kept as a picked one is.
    connect(fileEdits_[kind], &QLineEdit::editingFinished, this, &CUploadDlg::SaveFileNames);
  }
  layout->addLayout(files);

  status_ = new QLabel(QString::fromLatin1(kReady), this);
  progress_ = new QLabel(this);
  layout->addWidget(status_);
  layout->addWidget(progress_);

  auto* buttons = new QHBoxLayout;
  start_ = new QPushButton(QString::fromLatin1(kStart), this);
  start_->setDefault(true);
  exit_ = new QPushButton(QStringLiteral("Exit"), this);
  buttons->addStretch();
  buttons->addWidget(start_);
  buttons->addWidget(exit_);
  layout->addLayout(buttons);

  connect(start_, &QPushButton::clicked, this, &CUploadDlg::StartOrStop);
  connect(exit_, &QPushButton::clicked, this, &CUploadDlg::reject);
  connect(updateBoot_, &QCheckBox::clicked, this, &CUploadDlg::UpdateBootClicked);
  connect(secondGeneration_, &QCheckBox::clicked, this, &CUploadDlg::UpdateEnabling);
  connect(targetOnly_, &QCheckBox::clicked, this, &CUploadDlg::UpdateEnabling);

  // Sets the initial enabling from the default options. The timer runs from here until done stops
  // it, whether or not an upload is running.
  UpdateEnabling();
  timer_ = new QTimer(this);
  connect(timer_, &QTimer::timeout, this, &CUploadDlg::Publish);
  timer_->start(kPublishMs);
}

CUploadDlg::~CUploadDlg() {
  // The transfer outlives the dialog; it must not go on with nobody to report to.
  if (uploading_) {
    transfer_.RequestStop();
    transfer_.Join();
  }
}

void CUploadDlg::UpdateEnabling() {
  // While uploading, the all-disabled state set by Lock must stand. Finish clears uploading_
  // before calling here.
  if (uploading_) return;
  const bool boot = updateBoot_->isChecked();
  const bool second = secondGeneration_->isChecked();
  // Example: the second generation with Load Target Only checked gives false, so the target loader
  // row is greyed. Every other combination keeps that row enabled.
  const bool targetLoader = !(second && targetOnly_->isChecked());
  for (FileKind kind : {kBootLoader, kBoot}) {
    fileButtons_[kind]->setEnabled(boot);
    fileEdits_[kind]->setEnabled(boot);
  }
  // The second generation takes no valid-target, boot or baud choice. Load Target Only is offered
  // only for it.
  validTarget_->setEnabled(!second);
  updateBoot_->setEnabled(!second);
  baud_->setEnabled(!second);
  targetOnly_->setEnabled(second);
  fileButtons_[kTargetLoader]->setEnabled(targetLoader);
  fileEdits_[kTargetLoader]->setEnabled(targetLoader);
  // The target row, the port, the generation box and Exit are enabled unconditionally, which
  // undoes Lock.
  fileButtons_[kTarget]->setEnabled(true);
  fileEdits_[kTarget]->setEnabled(true);
  port_->setEnabled(true);
  secondGeneration_->setEnabled(true);
  exit_->setEnabled(true);
}

void CUploadDlg::UpdateBootClicked(bool checked) {
  // Checking the box asks for confirmation, and any answer but Yes unticks it again. Unticking
  // asks nothing.
  if (checked && services_.MessageBox(kAskBoot, kBoxYesNo | kBoxIconQuestion) != kAnswerYes) {
    updateBoot_->setChecked(false);
  }
  UpdateEnabling();
}

void CUploadDlg::ChooseFile(FileKind kind) {
  FileDialogRequest request;
  request.title = QString::fromLatin1(kDialogTitles[kind]);
  // Only the second-generation target loader is picked from binary files.
  const bool binary = kind == kTargetLoader && secondGeneration_->isChecked();
  request.filter = QString::fromLatin1(binary ? kBinaryFilter : kSRecordFilter);
  request.startName = fileEdits_[kind]->text();
  request.fileMustExist = true;
  // An empty result, including when no chooser is set, leaves the edit and the profile as they
  // are.
  const QString chosen = chooseFile ? chooseFile(request) : QString();
  if (chosen.isEmpty()) return;
  fileEdits_[kind]->setText(chosen);
  // A picked name is written to the profile at once, together with the other three.
  SaveFileNames();
}

void CUploadDlg::SaveFileNames() {
  // All four names are written, whatever their enabled state.
  for (int kind = 0; kind < kFileKinds; ++kind) {
    profile_.WriteText(kSection, kFileKeys[kind], fileEdits_[kind]->text().toStdString());
  }
}

FlashTransfer::Settings CUploadDlg::ReadControls() const {
  FlashTransfer::Settings s;
  s.portName = port_->currentText().toStdString();
  s.baud = LeadingInteger(baud_->currentText().toStdString());
  s.validTarget = validTarget_->isChecked();
  s.updateBoot = updateBoot_->isChecked();
  s.secondGeneration = secondGeneration_->isChecked();
  s.targetOnly = targetOnly_->isChecked();
  s.bootLoaderFile = fileEdits_[kBootLoader]->text().toStdString();
  s.bootFile = fileEdits_[kBoot]->text().toStdString();
  s.targetLoaderFile = fileEdits_[kTargetLoader]->text().toStdString();
  s.targetFile = fileEdits_[kTarget]->text().toStdString();
  return s;
}

void CUploadDlg::Lock() {
  // Every control except Start is disabled while a transfer runs; Start becomes the stop button.
  start_->setText(QString::fromLatin1(kStop));
  exit_->setEnabled(false);
  for (int kind = 0; kind < kFileKinds; ++kind) {
    fileButtons_[kind]->setEnabled(false);
    fileEdits_[kind]->setEnabled(false);
  }
  port_->setEnabled(false);
  baud_->setEnabled(false);
  for (QCheckBox* box : {validTarget_, updateBoot_, secondGeneration_, targetOnly_}) {
    box->setEnabled(false);
  }
}

void CUploadDlg::Finish() {
  // Clearing both flags lets StartOrStop accept the next click. The texts are emptied and enabling
  // is recomputed.
  uploading_ = false;
  stopRequested_ = false;
  start_->setText(QString::fromLatin1(kStart));
  status_->clear();
  progress_->clear();
  UpdateEnabling();
}

void CUploadDlg::StartOrStop() {
  // Once a stop has been requested, further clicks are ignored until Publish sees the transfer end
  // and Finish clears the flag.
  if (stopRequested_) return;
  if (uploading_) {
    // Answering Cancel leaves the transfer running.
    if (services_.MessageBox(kAskAbort, kBoxOkCancel | kBoxIconQuestion) == kAnswerOk) {
      transfer_.RequestStop();
      stopRequested_ = true;
    }
    return;
  }
  // The data path would read the same port.
  if (dataSourceOpen_ && dataSourceOpen_()) {
    ShowBox(kDataSourceOpen);
    return;
  }
  // The settings are read before Lock disables the controls.
  const FlashTransfer::Settings settings = ReadControls();
  Lock();
  uploading_ = true;
  const std::string error = transfer_.Start(settings);
  // A non-empty string from Start is its error text. The box shows it, and Finish returns the
  // dialog to idle.
  if (!error.empty()) {
    ShowBox(error);
    Finish();
  }
}

void CUploadDlg::Publish() {
  // A message box runs its own event loop; the timer must not stack a second one on it.
  if (publishing_) return;
  publishing_ = true;
  const FlashTransfer::Status s = transfer_.Snapshot();
  // Texts are replaced only when the snapshot marks them changed.
  if (s.dirty) {
    status_->setText(QString::fromStdString(s.statusText));
    progress_->setText(QString::fromStdString(s.progressText));
  }
  // Every queued message gets its own box. Each box blocks this call until dismissed, which is why
  // the guard above is needed.
  for (const std::string& message : s.messages) ShowBox(message);
  // Join comes before Finish, so the worker has ended before the controls unlock and a new start
  // becomes possible.
  if (uploading_ && !s.running) {
    transfer_.Join();
    Finish();
  }
  publishing_ = false;
}

void CUploadDlg::ShowBox(const std::string& text) {
  // rfind at position 0 is a prefix test. A text beginning with "Error" gets the exclamation icon,
  // while any other text, except the still-uploading notice, gets the information icon.
  const bool error = text.rfind("Error", 0) == 0 || text == kStillUploading;
  services_.MessageBox(text, kBoxOk | (error ? kBoxIconExclamation : kBoxIconInformation));
}

void CUploadDlg::reject() {
  // Exit and the close box are both refused with a box while a transfer runs.
  if (uploading_) {
    ShowBox(kStillUploading);
    return;
  }
  QDialog::reject();
}

void CUploadDlg::done(int result) {
  // Every close path ends here. While uploading it returns without closing, so other calls to
  // accept or done are refused silently.
  if (uploading_) return;
  // Stopping the timer keeps Publish from running after the dialog has closed. The file names are
  // saved on every close, whatever the result.
  timer_->stop();
  SaveFileNames();
  QDialog::done(result);
}
