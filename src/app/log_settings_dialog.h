// "Log File Settings": the log file's name and the message types written to it. OK
// prepares the file (created, emptied or kept for appending) and saves the "Logging"
// settings, so that the message log only has to open it.
#pragma once

#include <QDialog>
#include <functional>

#include "app/collection_file_dialogs.h"
#include "app/log_exists_dialog.h"
#include "document/data_source_settings.h"

class AppServices;
class MessageLog;
class Profile;
class QLineEdit;
class QListWidget;
class QPushButton;

class CLogSettingsDialog : public QDialog {
  Q_OBJECT

 public:
  CLogSettingsDialog(Profile& profile, AppServices& services, bool developerOptions,
                     QWidget* parent = nullptr);

  // The message log's settings dialog: closes an open log, then runs the dialog with
  // `exec` (the dialog's own exec() when empty). True when the settings were saved.
  static bool Run(MessageLog& log, Profile& profile, AppServices& services, bool developerOptions,
                  QWidget* parent = nullptr, const std::function<int(QDialog&)>& exec = {});

  // Checks the name, prepares the file, saves and closes; stays open on any refusal.
  void accept() override;

  // The settings as last saved (or loaded, before a successful OK).
  const DataSourceSettings& settings() const { return settings_; }

  // Replaceable for tests.
  std::function<QString(const FileDialogRequest&)> chooseFile;
  std::function<CLogExistsDialog::Answer()> askExisting;

  QLineEdit* nameEdit() const { return name_; }
  QPushButton* browseButton() const { return browse_; }
  QListWidget* messageList() const { return list_; }
  QPushButton* selectAllButton() const { return selectAll_; }
  QPushButton* selectNoneButton() const { return selectNone_; }

  static const char kNameRequired[];
  static const char kCannotCreate[];
  static const char kBrowseTitle[];
  static const char kBrowseFilter[];

 private:
  void Browse();
  void SelectEvery(bool selected);
  // Creates a missing file or empties an existing one, but only once no other writer
  // holds it: "" when done, else the reason.
  static QString CreateEmpty(const QString& path);
  // Refuses the name with the fixed text, the file and the reason.
  void RefuseFile(const QString& path, const QString& reason);

  Profile& profile_;
  AppServices& services_;
  DataSourceSettings settings_;
  QLineEdit* name_;
  QPushButton* browse_;
  QListWidget* list_;
  QPushButton* selectAll_;
  QPushButton* selectNone_;
};
