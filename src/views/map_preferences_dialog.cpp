/*
 * Edits the map view's scale in metres per pixel, its center-current flag and its map file name.
 * The fields start from the constructor's values. accept checks them and only then copies them
 * into the members behind the getters, so after Cancel or a refusal the getters still return what
 * the dialog was given.
 */
#include "views/map_preferences_dialog.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>
#include <fstream>

#include "platform/app_services.h"

CMapPreferencesDialog::CMapPreferencesDialog(AppServices& services, double scale, int centerFixed,
                                             const QString& fileName, QWidget* parent)
    : QDialog(parent),
      services_(services),
      scale_(scale),
      centerFixed_(centerFixed),
      fileName_(fileName) {
  setWindowTitle("Preferences");
  auto* layout = new QVBoxLayout(this);
  auto* view = new QGroupBox("View");
  auto* viewLayout = new QGridLayout(view);
  // %g shows the scale without trailing zeros: 2 reads "2" and 0.5 reads "0.5".
  scaleEdit_ = new QLineEdit(QString::asprintf("%g", scale));
  scaleEdit_->setObjectName("scale");
  viewLayout->addWidget(scaleEdit_, 0, 0);
  viewLayout->addWidget(new QLabel("meters per pixel"), 0, 1);
  centerCheck_ = new QCheckBox("&Center Current");
  centerCheck_->setObjectName("centerFixed");
  centerCheck_->setChecked(centerFixed != 0);
  viewLayout->addWidget(centerCheck_, 1, 0, 1, 2);
  layout->addWidget(view);

  auto* file = new QGroupBox("Filename");
  auto* fileLayout = new QHBoxLayout(file);
  fileEdit_ = new QLineEdit(fileName);
  fileEdit_->setObjectName("fileName");
  auto* browse = new QPushButton("...");
  browse->setObjectName("browse");
  fileLayout->addWidget(fileEdit_);
  fileLayout->addWidget(browse);
  layout->addWidget(file);

  auto* buttons = new QHBoxLayout;
  auto* save = new QPushButton("Save");
  save->setDefault(true);
  auto* cancel = new QPushButton("Cancel");
  buttons->addStretch();
  buttons->addWidget(save);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(browse, &QPushButton::clicked, this, &CMapPreferencesDialog::Browse);
  // Save goes through the overridden accept, so pressing Return on this default button is checked
  // the same way.
  connect(save, &QPushButton::clicked, this, &CMapPreferencesDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &CMapPreferencesDialog::reject);
}

void CMapPreferencesDialog::Browse() {
  const QString chosen = QFileDialog::getOpenFileName(
      this, "Specify a Name for the Map File", fileEdit_->text(),
      "Map Files (*.smp);;All Files (*)", nullptr, QFileDialog::ReadOnly);
  // A cancelled file dialog returns an empty name and leaves the field as it was; a chosen file is
  // stored as an absolute path.
  if (!chosen.isEmpty()) fileEdit_->setText(QFileInfo(chosen).absoluteFilePath());
}

// Warns, then focuses and selects the bad field so the user can type over it. The caller returns
// right after this, so the dialog stays open.
void CMapPreferencesDialog::Refuse(QLineEdit* field, const char* text) {
  services_.MessageBox(text, kBoxOk | kBoxIconExclamation);
  field->setFocus();
  field->selectAll();
}

void CMapPreferencesDialog::accept() {
  bool ok = false;
  const double scale = scaleEdit_->text().trimmed().toDouble(&ok);
  if (!ok) return Refuse(scaleEdit_, "Please enter a number.");
  // The bounds are inclusive: 0.25 and 10000 pass, while 0.2 is refused. Text that is not a
  // number, such as an empty field or "abc", already failed above.
  if (scale < kScaleMin || scale > kScaleMax)
    return Refuse(scaleEdit_, "Please enter a number between 0.25 and 10000.");
  const QString name = fileEdit_->text();
  if (name.isEmpty()) return Refuse(fileEdit_, "A filename is required for opening a Map File.");
  // The file must open for reading now, under its name in the local 8-bit encoding.
  if (!std::ifstream(name.toLocal8Bit().constData()).is_open())
    return Refuse(fileEdit_, "Map File can not be opened as specified.  Check if path is correct.");
  scale_ = scale;
  centerFixed_ = centerCheck_->isChecked() ? 1 : 0;
  fileName_ = name;
  QDialog::accept();
}
