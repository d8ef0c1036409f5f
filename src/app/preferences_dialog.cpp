/*
 * Edits the view preferences held in a DataSourceSettings. The constructor loads five profile
 * sections into settings_ and builds controls that mirror them. accept validates the map scale and
 * the hidden timer delay, copies every control back into settings_, and saves the same five
 * sections. It then closes the dialog and broadcasts kPreferencesSaved through AppServices. Refuse
 * is the shared error path: it shows a message box and puts the focus back on the field that
 * failed.
 */
#include "app/preferences_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/app_services.h"

namespace {
// Inclusive limits that accept enforces. They must agree with the numbers in the refusal texts,
// which are written out separately.
constexpr double kScaleMin = 0.25;
constexpr double kScaleMax = 10000;
constexpr int kDelayMin = 200;
constexpr int kDelayMax = 30000;
}  // namespace

// All five sections are loaded before any control is built, because every control's initial state
// is read from settings_.
CPreferencesDialog::CPreferencesDialog(Profile& profile, AppServices& services, QWidget* parent)
    : QDialog(parent), profile_(profile), services_(services) {
  setWindowTitle(QStringLiteral("Preferences"));
  settings_.LoadSignalView(profile_);
  settings_.LoadRadarView(profile_);
  settings_.LoadMapView(profile_);
  settings_.LoadRandomData(profile_);
  settings_.LoadFileData(profile_);

  auto* layout = new QVBoxLayout(this);
  auto* signal = new QGroupBox(QStringLiteral("Signal Graph Type"), this);
  auto* signalRow = new QHBoxLayout(signal);
  bar_ = new QRadioButton(QStringLiteral("&Bar"), signal);
  line_ = new QRadioButton(QStringLiteral("&Line"), signal);
  signalRow->addWidget(bar_);
  signalRow->addWidget(line_);
  (settings_.SignalGraphType == 1 ? line_ : bar_)->setChecked(true);
  layout->addWidget(signal);

  auto* tracking = new QGroupBox(QStringLiteral("Tracking Orientation"), this);
  auto* trackingRow = new QHBoxLayout(tracking);
  northUp_ = new QRadioButton(QStringLiteral("&North Up"), tracking);
  headingUp_ = new QRadioButton(QStringLiteral("&Heading Up"), tracking);
  trackingRow->addWidget(northUp_);
  trackingRow->addWidget(headingUp_);
  (settings_.RadarOrientation == 1 ? headingUp_ : northUp_)->setChecked(true);
  layout->addWidget(tracking);

  auto* map = new QGroupBox(QStringLiteral("Map View"), this);
  auto* mapGrid = new QGridLayout(map);
  // Fifteen significant digits let a stored scale such as 0.3 show and save back without being
  // rounded to fewer digits.
  scale_ = new QLineEdit(QString::number(settings_.MapScale, 'g', 15), map);
  mapGrid->addWidget(scale_, 0, 0);
  mapGrid->addWidget(new QLabel(QStringLiteral("meters per pixel"), map), 0, 1);
  centered_ = new QCheckBox(QStringLiteral("&Centered Position"), map);
  centered_->setChecked(settings_.MapCenterFixed != 0);
  mapGrid->addWidget(centered_, 1, 0, 1, 2);
  layout->addWidget(map);

  // The random data pace is fixed: whatever was stored, "Save" stores 200.
  auto* timerRow = new QHBoxLayout;
  auto* timerLabel = new QLabel(QStringLiteral("&Timer Delay:"), this);
  timerDelay_ = new QLineEdit(QStringLiteral("200"), this);
  timerLabel->setBuddy(timerDelay_);
  auto* msLabel = new QLabel(QStringLiteral("ms"), this);
  timerRow->addWidget(timerLabel);
  timerRow->addWidget(timerDelay_);
  timerRow->addWidget(msLabel);
  layout->addLayout(timerRow);
  externalTimer_ = new QCheckBox(QStringLiteral("&Use this timer for files"), this);
  externalTimer_->setChecked(settings_.ExternalTimer != 0);
  layout->addWidget(externalTimer_);
  // Hidden but still created and read by accept, so the timer delay and external-timer flag are
  // validated and saved with everything else.
  for (QWidget* hidden : {static_cast<QWidget*>(timerLabel), static_cast<QWidget*>(timerDelay_),
                          static_cast<QWidget*>(msLabel), static_cast<QWidget*>(externalTimer_)})
    hidden->setVisible(false);

  auto* buttons = new QHBoxLayout;
  auto* save = new QPushButton(QStringLiteral("Save"), this);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  save->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(save);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(save, &QPushButton::clicked, this, &CPreferencesDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &CPreferencesDialog::reject);
}

// Always returns false so a caller can refuse and return in one statement. Only line edits get
// their text selected, so the user can type over it at once.
bool CPreferencesDialog::Refuse(QWidget* field, const std::string& text) {
  services_.MessageBox(text, kBoxOk | kBoxIconExclamation);
  field->setFocus();
  if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->selectAll();
  return false;
}

void CPreferencesDialog::accept() {
  bool ok = false;
  // The scale is checked twice: first that it parses at all, then its range. For example, "abc"
  // gets "Please enter a number.", while "0.2" parses but falls below 0.25 and gets the range
  // message.
  const double scale = scale_->text().trimmed().toDouble(&ok);
  if (!ok) {
    Refuse(scale_, "Please enter a number.");
    return;
  }
  if (scale < kScaleMin || scale > kScaleMax) {
    Refuse(scale_, "Please enter a number between 0.25 and 10000.");
    return;
  }
  const int delay = timerDelay_->text().trimmed().toInt(&ok);
  if (!ok || delay < kDelayMin || delay > kDelayMax) {
    Refuse(timerDelay_, "Please enter an integer between 200 and 30000.");
    return;
  }
  // Each radio pair is saved as 0 or 1, with Line and Heading Up as 1. Any other stored value was
  // shown as Bar or North Up, so it comes back as 0.
  settings_.SignalGraphType = line_->isChecked() ? 1 : 0;
  settings_.RadarOrientation = headingUp_->isChecked() ? 1 : 0;
  settings_.MapScale = scale;
  settings_.MapCenterFixed = centered_->isChecked() ? 1 : 0;
  settings_.TimerDelay = delay;
  settings_.ExternalTimer = externalTimer_->isChecked() ? 1 : 0;
  settings_.SaveSignalView(profile_);
  settings_.SaveRadarView(profile_);
  settings_.SaveMapView(profile_);
  settings_.SaveRandomData(profile_);
  settings_.SaveFileData(profile_);
  // The dialog closes before the broadcast, so the documents re-read settings that are already
  // saved.
  QDialog::accept();
  services_.NotifyDocuments(kPreferencesSaved, nullptr);
}
