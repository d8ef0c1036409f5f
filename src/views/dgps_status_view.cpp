/*
 * Shows the latest DGPS status record as a fixed form of value boxes: twelve satellite rows of PRN
 * and correction, next to the correction source and the beacon receiver's state. The constructor
 * lays out every label and box in dialog units of the form's 8-point font. It files each box in
 * edits_ by its Field, and Show and ShowAll index that array. Every box reads "N/A" until a record
 * arrives. OnUpdate rewrites all 31 boxes from each record of type 27 and ignores every other hint
 * and record.
 */
#include "views/dgps_status_view.h"

#include <QGroupBox>
#include <QLabel>
#include <cstdio>
#include <iterator>

#include "views/dialog_units.h"
#include "views/named_font.h"
#include "views/value_box_widget.h"
#include "views/view_registry.h"

namespace {

// Registers the view's title and a factory with the view registry under kDgpsStatusView when the
// program's statics are initialized.
const bool registered = RegisterViewTemplate(
    kDgpsStatusView,
    {CDgpsStatusView::kTitle, [](ProgramCore& core, QWidget* parent) -> CFeedView* {
       return new CDgpsStatusView(core, parent);
     }});

// The form's size in dialog units; DefaultFrameSize converts it to pixels.
constexpr int kFormWidth = 229;
constexpr int kFormHeight = 196;
constexpr int kSatelliteRows = 12;
constexpr const char* kNotAvailable = "N/A";

// Stored blank-padded to the width of the longest name.
const char* const kSourceNames[] = {
    "None                              ", "WAAS                              ",
    "External RTCM Data (Serial Port B)", "Internal DGPS Beacon Receiver     ",
    "Software                          ",
};
const char* const kSourceError = "Error                             ";

}  // namespace

CDgpsStatusView::CDgpsStatusView(ProgramCore& core, QWidget* parent) : CFeedView(core, parent) {
  (void)registered;
  // The font is set before any control is placed, because DialogUnits derives its pixel sizes from
  // it.
  setFont(NamedFont("MS Sans Serif", 8));
  const DialogUnits units(*this);
  // The source and beacon boxes are a little wider than in the original layout, so
  // that the longest source name and "325.000 kHz (Manual)" show whole.
  AddLabel("PRN:", 5, 5, 19, 8);
  AddLabel("Correction:", 31, 5, 37, 8);
  // Rows are 15 dialog units apart starting at y 16, so the twelfth row (k 11) sits at 181 and
  // ends at 193, inside the 196-unit form.
  for (int k = 0; k < kSatelliteRows; ++k) {
    AddEdit(static_cast<Field>(kSatellite0 + k), QString("satellite%1").arg(k), 5, 16 + 15 * k, 24,
            12);
    AddEdit(static_cast<Field>(kCorrection0 + k), QString("correction%1").arg(k), 31, 16 + 15 * k,
            40, 12);
  }
  AddLabel("Source:", 77, 23, 27, 8);
  AddEdit(kSource, "source", 105, 21, 120, 12);
  auto* beacon = new QGroupBox("Internal DGPS Beacon Receiver", this);
  // Lowered beneath its siblings so the frame never covers the labels and boxes placed over it.
  beacon->setGeometry(units.Rect(78, 49, 144, 105));
  beacon->lower();
  AddLabel("Locked:", 115, 67, 28, 8);
  AddEdit(kLocked, "locked", 144, 65, 77, 12);
  AddLabel("Frequency:", 105, 80, 38, 8);
  AddEdit(kFrequency, "frequency", 144, 78, 77, 12);
  AddLabel("Bit Rate:", 113, 93, 30, 8);
  AddEdit(kBitRate, "bitRate", 144, 91, 77, 12);
  AddLabel("Signal Magnitude:", 83, 106, 60, 8);
  AddEdit(kMagnitude, "magnitude", 144, 104, 77, 12);
  AddLabel("Signal Strength:", 89, 119, 54, 8);
  AddEdit(kStrength, "strength", 144, 117, 77, 12);
  AddLabel("SNR:", 124, 132, 19, 8);
  AddEdit(kSnr, "snr", 144, 130, 77, 12);
  ShowAll(kNotAvailable);
}

void CDgpsStatusView::AddLabel(const char* text, int x, int y, int w, int h) {
  auto* label = new QLabel(text, this);
  label->setGeometry(DialogUnits(*this).Rect(x, y, w, h));
}

// Show dereferences edits_[field] without a check, so every Field below kFieldCount needs a box
// made here. The constructor makes all 31: 12 satellites, 12 corrections and 7 source and beacon
// fields.
void CDgpsStatusView::AddEdit(Field field, const QString& name, int x, int y, int w, int h) {
  auto* edit = new ValueBoxWidget(this);
  edit->setObjectName(name);
  edit->setGeometry(DialogUnits(*this).Rect(x, y, w, h));
  edits_[field] = edit;
}

QSize CDgpsStatusView::DefaultFrameSize() const {
  // The form size in pixels, plus a fixed 16 by 32 pixels for the frame around it.
  return DialogUnits(*this).Size(kFormWidth, kFormHeight) + QSize(16, 32);
}

void CDgpsStatusView::OnInitialUpdate() {
  setWindowTitle(kTitle);
  if (parentWidget()) parentWidget()->setWindowTitle(kTitle);
  ShowAll(kNotAvailable);
}

void CDgpsStatusView::Show(Field field, const char* text) {
  edits_[field]->setText(text);
}

void CDgpsStatusView::ShowAll(const char* text) {
  for (int field = 0; field < kFieldCount; ++field) Show(static_cast<Field>(field), text);
}

void CDgpsStatusView::OnUpdate(int hint, const MessageRecord* record) {
  if (hint != kHintNewRecord || record == nullptr || record->type != 27) return;
  const DgpsStatusSection& s = record->dgpsStatus;
  throttle_.Touch();
  char text[64];
  // A source past the end of kSourceNames shows as "Error". For example, source 1 shows "WAAS" and
  // source 5 shows "Error".
  Show(kSource, s.source < std::size(kSourceNames) ? kSourceNames[s.source] : kSourceError);
  Show(kLocked, (s.status & 0x01) != 0 ? "Yes" : "No");
  // frequency is scaled by 0.001 into kHz, and status bit 0x02 picks Auto or Manual: 325000 with
  // the bit clear gives "325.000 kHz (Manual)". Bit 0x04 does the same for the bit rate, and bit
  // 0x01 gives Locked.
  std::snprintf(text, sizeof text, "%.3f kHz %s", s.frequency * 0.001,
                (s.status & 0x02) != 0 ? "(Auto)" : "(Manual)");
  Show(kFrequency, text);
  std::snprintf(text, sizeof text, "%u bps %s", static_cast<unsigned>(s.bitRate),
                (s.status & 0x04) != 0 ? "(Auto)" : "(Manual)");
  Show(kBitRate, text);
  std::snprintf(text, sizeof text, "%ld", static_cast<long>(s.magnitude));
  Show(kMagnitude, text);
  std::snprintf(text, sizeof text, "%d dB", s.strength);
  Show(kStrength, text);
  std::snprintf(text, sizeof text, "%d dB", s.snr);
  Show(kSnr, text);
  for (int k = 0; k < kSatelliteRows; ++k) {
    const Field satellite = static_cast<Field>(kSatellite0 + k);
    const Field correction = static_cast<Field>(kCorrection0 + k);
    // Only PRNs 1 to 32 fill a row; any other value, such as 0, sets both the PRN and its
    // correction to "N/A".
    if (s.satellites[k] < 1 || s.satellites[k] > 32) {
      Show(satellite, kNotAvailable);
      Show(correction, kNotAvailable);
      continue;
    }
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(s.satellites[k]));
    Show(satellite, text);
    // Corrections are scaled by 0.01 into metres with a forced sign: -57 gives "-0.57 m" and 120
    // gives "+1.20 m".
    std::snprintf(text, sizeof text, "%+.2f m", s.corrections[k] * 0.01);
    Show(correction, text);
  }
}
