// The map's "Preferences": scale in metres per pixel, whether to keep the latest fix
// in the middle, and the map file.
#pragma once

#include <QDialog>
#include <QString>

class AppServices;
class QCheckBox;
class QLineEdit;

class CMapPreferencesDialog : public QDialog {
 public:
  static constexpr double kScaleMin = 0.25;
  static constexpr double kScaleMax = 10000;

  CMapPreferencesDialog(AppServices& services, double scale, int centerFixed,
                        const QString& fileName, QWidget* parent = nullptr);

  double scale() const { return scale_; }
  int centerFixed() const { return centerFixed_; }
  QString fileName() const { return fileName_; }

  // Refuses a bad scale, an empty file name or a file that cannot be read, and stays open.
  void accept() override;

 private:
  void Browse();
  void Refuse(QLineEdit* field, const char* text);

  AppServices& services_;
  QLineEdit* scaleEdit_;
  QCheckBox* centerCheck_;
  QLineEdit* fileEdit_;
  double scale_;
  int centerFixed_;
  QString fileName_;
};
