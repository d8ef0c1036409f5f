// "VelkProg": the firmware upload tool. Gathers the port, the files and the options,
// runs a FlashTransfer and publishes its texts and message boxes every 500 ms.
#pragma once

#include <QDialog>
#include <functional>

#include "app/collection_file_dialogs.h"
#include "upload/flash_transfer.h"

class AppServices;
class Profile;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

class CUploadDlg : public QDialog {
  Q_OBJECT

 public:
  enum FileKind { kBootLoader = 0, kBoot = 1, kTargetLoader = 2, kTarget = 3 };
  static constexpr int kFileKinds = 4;
  static constexpr int kPublishMs = 500;

  // `transfer` owns the port and the worker; `dataSourceOpen` tells whether the main
  // window's data source holds a port, in which case no upload starts.
  CUploadDlg(FlashTransfer& transfer, Profile& profile, AppServices& services,
             std::function<bool()> dataSourceOpen, QWidget* parent = nullptr);
  ~CUploadDlg() override;

  // "Exit" and the close box: refused while an upload runs.
  void reject() override;
  void done(int result) override;

  // "Start Upload", or "Stop Upload" while a transfer runs.
  void StartOrStop();
  // The 500 ms timer: shows changed texts and queued message boxes, and returns to idle
  // once the transfer has ended.
  void Publish();
  // Enables the controls the options allow.
  void UpdateEnabling();
  bool Uploading() const { return uploading_; }

  // File dialogs; tests replace it.
  std::function<QString(const FileDialogRequest&)> chooseFile;

  QComboBox* portList() const { return port_; }
  QComboBox* baudList() const { return baud_; }
  QCheckBox* validTargetBox() const { return validTarget_; }
  QCheckBox* updateBootBox() const { return updateBoot_; }
  QCheckBox* secondGenerationBox() const { return secondGeneration_; }
  QCheckBox* targetOnlyBox() const { return targetOnly_; }
  QLineEdit* fileEdit(FileKind kind) const { return fileEdits_[kind]; }
  QPushButton* fileButton(FileKind kind) const { return fileButtons_[kind]; }
  QLabel* statusLine() const { return status_; }
  QLabel* progressLine() const { return progress_; }
  QPushButton* startButton() const { return start_; }
  QPushButton* exitButton() const { return exit_; }
  QTimer* publishTimer() const { return timer_; }

  static const char kSection[];  // "VelkProg"
  static const char* const kFileKeys[kFileKinds];
  static const char* const kFileDefaults[kFileKinds];
  static const char kSRecordFilter[];
  static const char kBinaryFilter[];

 private:
  void UpdateBootClicked(bool checked);
  void ChooseFile(FileKind kind);
  void SaveFileNames();
  FlashTransfer::Settings ReadControls() const;
  // The controls while a transfer runs.
  void Lock();
  // Back to idle after a refused start, a failure, a stop or the end.
  void Finish();
  void ShowBox(const std::string& text);

  FlashTransfer& transfer_;
  Profile& profile_;
  AppServices& services_;
  std::function<bool()> dataSourceOpen_;
  bool uploading_ = false;
  bool stopRequested_ = false;
  bool publishing_ = false;

  QComboBox* port_;
  QComboBox* baud_;
  QCheckBox* validTarget_;
  QCheckBox* updateBoot_;
  QCheckBox* secondGeneration_;
  QCheckBox* targetOnly_;
  QLineEdit* fileEdits_[kFileKinds];
  QPushButton* fileButtons_[kFileKinds];
  QLabel* status_;
  QLabel* progress_;
  QPushButton* start_;
  QPushButton* exit_;
  QTimer* timer_;
};
