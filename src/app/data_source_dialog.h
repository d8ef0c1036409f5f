// "Data Source Setup": random data, or supplied data from a simulator truth file and
// from the receiver through a file or a serial port. Edits the "Data Sources" settings
// and saves them on a valid OK.
#pragma once

#include <QDialog>
#include <functional>

#include "document/data_source_settings.h"

class AppServices;
class Profile;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CDataSourceDialog : public QDialog {
  Q_OBJECT

 public:
  // `firstOpening` disables "Cancel": a data source must be confirmed once per run.
  CDataSourceDialog(Profile& profile, AppServices& services, bool developerOptions,
                    bool firstOpening, QWidget* parent = nullptr);

  // Validates; on success saves the settings and closes. The title is rebuilt either way.
  void accept() override;
  // Refused while "Cancel" is disabled.
  void reject() override;

  // Applies the enabling rules after reading the controls back.
  void UpdateEnabling();
  // The settings as the controls hold them now.
  const DataSourceSettings& settings() const { return settings_; }

  // File choosers; tests replace them. Return the chosen path, empty when cancelled.
  std::function<QString()> chooseTruthFile;
  std::function<QString()> chooseMeasuredFile;

  QRadioButton* randomButton() const { return random_; }
  QRadioButton* suppliedButton() const { return supplied_; }
  QCheckBox* useTrueBox() const { return useTrue_; }
  QRadioButton* trueFileButton() const { return trueFile_; }
  QRadioButton* trueSerialButton() const { return trueSerial_; }
  QLineEdit* trueFileEdit() const { return trueFileEdit_; }
  QPushButton* trueBrowseButton() const { return trueBrowse_; }
  QComboBox* truePortList() const { return truePort_; }
  QComboBox* trueBaudList() const { return trueBaud_; }
  QLineEdit* weekEdit() const { return weekEdit_; }
  QLineEdit* towEdit() const { return towEdit_; }
  QCheckBox* useMeasBox() const { return useMeas_; }
  QCheckBox* nboBox() const { return nbo_; }
  QRadioButton* measFileButton() const { return measFile_; }
  QRadioButton* measSerialButton() const { return measSerial_; }
  QLineEdit* measFileEdit() const { return measFileEdit_; }
  QPushButton* measBrowseButton() const { return measBrowse_; }
  QComboBox* formatList() const { return format_; }
  QComboBox* measPortList() const { return measPort_; }
  QPushButton* measRefreshButton() const { return measRefresh_; }
  QComboBox* measBaudList() const { return measBaud_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }

 private:
  void BuildControls();
  void FillControls();
  void ReadControls();
  bool Refuse(QWidget* field, const char* text);
  bool Validate();

  Profile& profile_;
  AppServices& services_;
  bool developerOptions_;
  DataSourceSettings settings_;

  QRadioButton* random_;
  QRadioButton* supplied_;
  QGroupBox* suppliedBox_;
  QCheckBox* useTrue_;
  QRadioButton* trueFile_;
  QRadioButton* trueSerial_;
  QLineEdit* trueFileEdit_;
  QPushButton* trueBrowse_;
  QComboBox* truePort_;
  QLabel* trueBaudLabel_;
  QComboBox* trueBaud_;
  QLabel* weekLabel_;
  QLineEdit* weekEdit_;
  QLabel* towLabel_;
  QLineEdit* towEdit_;
  QLabel* towUnit_;
  QCheckBox* useMeas_;
  QCheckBox* nbo_;
  QRadioButton* measFile_;
  QRadioButton* measSerial_;
  QLineEdit* measFileEdit_;
  QPushButton* measBrowse_;
  QLabel* formatLabel_;
  QComboBox* format_;
  QComboBox* measPort_;
  QPushButton* measRefresh_;
  QLabel* measBaudLabel_;
  QComboBox* measBaud_;
  QPushButton* ok_;
  QPushButton* cancel_;
};
