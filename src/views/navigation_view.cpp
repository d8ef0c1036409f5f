/*
 * Shows the latest measured navigation solution as a fixed form of labels and value boxes placed
 * in dialog units. The constructor builds the form and stores each box in `edits_` by its `Field`.
 * `OnUpdate` copies a type-2 record into member values, rescales the raw units and converts the
 * ECEF position to latitude, longitude and height. `ShowValues` then writes every value into its
 * box. Until the first message arrives, the mode, fix and satellite list are left as the
 * constructor made them.
 */
#include "views/navigation_view.h"

#include <QLabel>
#include <cstdio>

#include "feeds/program_core.h"
#include "protocol/geodesy.h"
#include "protocol/mode_text.h"
#include "views/dialog_units.h"
#include "views/named_font.h"
#include "views/value_box_widget.h"
#include "views/view_registry.h"

namespace {

// The registration runs during static initialisation, and the constructor's `(void)registered`
// refers to the variable.
const bool registered = RegisterViewTemplate(
    kNavigationView,
    {CNavigationView::kTitle, [](ProgramCore& core, QWidget* parent) -> CFeedView* {
       return new CNavigationView(core, parent);
     }});

// The form size is in dialog units. `DefaultFrameSize` converts it to pixels and adds 16 x 32
// pixels for the frame around the view.
constexpr int kFormWidth = 231;
constexpr int kFormHeight = 94;

// Shown until the first navigation message replaces it.
constexpr const char* kTemplateSatellites = "24 23 22 21 20 19 18 17 16 15 14 13";

}  // namespace

CNavigationView::CNavigationView(ProgramCore& core, QWidget* parent) : CFeedView(core, parent) {
  (void)registered;
  setFont(NamedFont("MS Sans Serif", 8));
  // A few boxes are wider than in the original layout, so that a longitude west of
  // -100, a two-digit satellite count and the label after it show whole.
  AddLabel("X", 70, 0, 8, 8);
  AddLabel("Y", 119, 0, 8, 8);
  AddLabel("Z", 167, 0, 8, 8);
  AddLabel("Position (m):", 4, 10, 45, 9);
  // The last argument chooses right alignment. Only the position and velocity boxes use it, so
  // their digits line up in columns.
  edits_[kX] = AddEdit("positionX", 51, 10, 38, 11, true);
  edits_[kY] = AddEdit("positionY", 99, 10, 38, 11, true);
  edits_[kZ] = AddEdit("positionZ", 147, 10, 38, 11, true);
  AddLabel("Velocity (m/s):", 4, 20, 47, 8);
  edits_[kVelocityX] = AddEdit("velocityX", 51, 20, 38, 11, true);
  edits_[kVelocityY] = AddEdit("velocityY", 99, 20, 38, 11, true);
  edits_[kVelocityZ] = AddEdit("velocityZ", 147, 20, 38, 11, true);
  AddLabel("Lat:", 4, 38, 16, 8);
  edits_[kLatitude] = AddEdit("latitude", 21, 38, 38, 11, false);
  AddLabel("Lon:", 66, 38, 16, 8);
  edits_[kLongitude] = AddEdit("longitude", 89, 38, 42, 11, false);
  AddLabel("Alt:", 138, 38, 12, 8);
  edits_[kAltitude] = AddEdit("altitude", 151, 38, 48, 11, false);
  AddLabel("Mode:", 4, 56, 25, 8);
  edits_[kMode] = AddEdit("mode", 27, 56, 133, 11, false);
  AddLabel("GPS Week:", 161, 56, 42, 8);
  edits_[kWeek] = AddEdit("gpsWeek", 205, 56, 21, 11, false);
  AddLabel("DOP:", 4, 66, 23, 8);
  edits_[kDop] = AddEdit("dop", 27, 66, 24, 11, false);
  AddLabel("Fix:", 58, 66, 18, 8);
  edits_[kFix] = AddEdit("fix", 74, 66, 73, 11, false);
  AddLabel("Time:", 161, 66, 24, 8);
  edits_[kTime] = AddEdit("time", 184, 66, 42, 11, false);
  // The satellite count box comes before its label, and the list itself follows at x 73.
  edits_[kSatellitesUsed] = AddEdit("satellitesUsed", 4, 81, 12, 11, false);
  AddLabel("SVs Used in Fix:", 16, 81, 56, 8);
  // The list is a plain label rather than a value box, so `ShowValues` sets it directly and not
  // through `edits_`.
  satelliteList_ = new QLabel(kTemplateSatellites, this);
  satelliteList_->setObjectName("satelliteList");
  satelliteList_->setGeometry(DialogUnits(*this).Rect(73, 81, 124, 8));
}

void CNavigationView::AddLabel(const char* text, int x, int y, int w, int h) {
  auto* label = new QLabel(text, this);
  label->setWordWrap(false);
  label->setGeometry(DialogUnits(*this).Rect(x, y, w, h));
}

// The box is returned so the constructor can store it in `edits_`. `ShowValues` reaches each box
// only through that array, so every `Field` it shows needs a box stored here.
ValueBoxWidget* CNavigationView::AddEdit(const char* name, int x, int y, int w, int h, bool right) {
  auto* edit = new ValueBoxWidget(this);
  edit->setObjectName(name);
  edit->setAlignment(right ? Qt::AlignRight : Qt::AlignLeft);
  edit->setGeometry(DialogUnits(*this).Rect(x, y, w, h));
  return edit;
}

QSize CNavigationView::DefaultFrameSize() const {
  return DialogUnits(*this).Size(kFormWidth, kFormHeight) + QSize(16, 32);
}

void CNavigationView::OnInitialUpdate() {
  setWindowTitle(kTitle);
  if (parentWidget()) parentWidget()->setWindowTitle(kTitle);
  ShowValues();
}

void CNavigationView::OnUpdate(int hint, const MessageRecord* record) {
  // Only the measured solution: the truth navigation (id 1) belongs to other views.
  if (hint != kHintNewRecord || record == nullptr || record->type != 2) return;
  const NavigationSection& n = record->navigation;
  x_ = n.x;
  y_ = n.y;
  z_ = n.z;
  // The raw velocities are in eighths of a metre per second, so 12 becomes 1.5. Likewise, `hdop`
  // is in steps of 0.2 and `tow` in hundredths of a second: 12345 becomes 123.45.
  velocity_[0] = n.vx * 0.125f;
  velocity_[1] = n.vy * 0.125f;
  velocity_[2] = n.vz * 0.125f;
  mode_ = n.Mode1;
  flags_ = n.Mode2;
  dop_ = n.hdop * 0.2f;
  week_ = n.week;
  time_ = n.tow / 100.0;
  satellitesUsed_ = n.satellitesInFix;
  satellites_.clear();
  // The list never reads past `kFixSatellites` entries, even if the count is larger. Zero entries
  // are skipped, and each number is followed by a space, so 5 and 12 give "5 12 ".
  const int listed = satellitesUsed_ < kFixSatellites ? satellitesUsed_ : kFixSatellites;
  for (int i = 0; i < listed; ++i) {
    if (n.satellites[i] == 0) continue;
    satellites_ += std::to_string(n.satellites[i]);
    satellites_ += ' ';
  }
  // The geodetic result is in radians and is converted to degrees for display.
  const GeodeticPosition position = EcefToGeodetic(x_, y_, z_);
  latitude_ = position.latitude * kDegreesPerRadian;
  longitude_ = position.longitude * kDegreesPerRadian;
  altitude_ = position.height;
  updated_ = true;
  throttle_.Touch();
  ShowValues();
}

void CNavigationView::Show(Field field, const char* text) {
  edits_[field]->setText(text);
}

void CNavigationView::ShowValues() {
  char text[96];
  const int32_t position[3] = {x_, y_, z_};
  for (int i = 0; i < 3; ++i) {
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(position[i]));
    Show(static_cast<Field>(kX + i), text);
    // The width of 10 pads on the left, so 1.5 shows as "     1.500".
    std::snprintf(text, sizeof text, "%10.3f", velocity_[i]);
    Show(static_cast<Field>(kVelocityX + i), text);
  }
  // The minus flag left-justifies the value and pads it with trailing spaces up to 10 characters.
  std::snprintf(text, sizeof text, "%-10.5f", latitude_);
  Show(kLatitude, text);
  std::snprintf(text, sizeof text, "%-10.5f", longitude_);
  Show(kLongitude, text);
  std::snprintf(text, sizeof text, "%-10.0f", altitude_);
  Show(kAltitude, text);
  std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(week_));
  Show(kWeek, text);
  std::snprintf(text, sizeof text, "%-3.1f", dop_);
  Show(kDop, text);
  std::snprintf(text, sizeof text, "%.2f", time_);
  Show(kTime, text);
  std::snprintf(text, sizeof text, "%d", satellitesUsed_);
  Show(kSatellitesUsed, text);
  // Mode, validation and the satellite list come from a message; before the first
  // one the form shows no mode and the template's list.
  if (!updated_) return;
  const std::string mode = NavigationModeText(mode_, flags_, core_.state.RxSoftwareGeneration);
  // The limit of 80 cuts a longer mode text to 79 characters, well inside the 96-byte buffer.
  std::snprintf(text, 80, "%s", mode.c_str());
  Show(kMode, text);
  Show(kFix, ValidationText(flags_));
  const QString list = QString::fromLatin1(satellites_.data(), satellites_.size());
  // The label is only set when the list text has actually changed.
  if (satelliteList_->text() != list) satelliteList_->setText(list);
}
