/*
 * Turns receiver records into text lines for a list widget. OnUpdate hands each new record to
 * ResponseText, which picks a formatter by record type and, for type 19, by the receiver software
 * generation read from program state at that moment. Words and Tenths turn coded fields and
 * tenth-unit values into text, and Formatted builds each string within a byte cap. Trace lines
 * reach the same list through AppendTraceLine once OnInitialUpdate makes the view the trace sink;
 * the destructor removes it.
 */
#include "views/response_view.h"

#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>

#include "feeds/program_core.h"
#include "protocol/message_catalogue.h"
#include "views/text_lines_widget.h"
#include "views/view_registry.h"

namespace {

// Runs during static initialisation; the factory builds the view for the given core and parent.
const bool registered = RegisterViewTemplate(
    kResponseView, {CResponseView::kTitle, [](ProgramCore& core, QWidget* parent) -> CFeedView* {
                      return new CResponseView(core, parent);
                    }});

// Each table is indexed by the raw field value, e.g. kOnOff[1] is "enabled"; values past the end
// show as numbers through Words.
const char* const kOnOff[] = {"disabled", "enabled"};
const char* const kAltMode[] = {"auto", "always", "never use"};
const char* const kAltSource[] = {"last KF alt", "fixed", "dynamic"};
const char* const kDegradedMode[] = {"d_then_t", "t_then_d", "dir only", "time only", "disabled"};
const char* const kDopMaskMode[] = {"auto", "PDOP", "HDOP", "GDOP", "disabled"};
const char* const kDgpsMode[] = {"auto", "exclusive", "never use", "mixed"};
const char* const kLowPowerState[] = {"not available", "continuous", "wake on call", "doze cycle"};
const char* const kDgpsSource[] = {"None", "WAAS", "Serial", "Internal Beacon", "Software"};

// A value without a word shows as its number, as the message log does. Every number
// keeps its own text until the Words object goes, however many one text asks for (a
// deque never moves what it already holds).
class Words {
 public:
  // Takes only real arrays, so N is the table length, e.g. 3 for kAltMode.
  template <size_t N>
  const char* operator()(const char* const (&table)[N], unsigned value) {
    if (value < N) return table[value];
    // With kAltMode, value 5 is past N = 3 and becomes the text "5"; 12 chars hold the 10 digits
    // of any 32-bit unsigned plus the terminator.
    numbers_.emplace_back();
    std::snprintf(numbers_.back().data(), numbers_.back().size(), "%u", value);
    return numbers_.back().data();
  }

 private:
  // The Words object in each form function lives until Formatted returns, so every pointer handed
  // out stays valid for the whole call.
  std::deque<std::array<char, 12>> numbers_;
};

// "%.1f" of a value in tenths, as its own text.
struct Tenths {
  // 155 gives "15.5" and -5 gives "-0.5"; the temporary lasts to the end of the full expression,
  // so its text is still there while Formatted reads it.
  explicit Tenths(int value) { std::snprintf(text, sizeof text, "%.1f", value * 0.1); }
  char text[24];
};

// Reads the raw bits as signed, so 0xFFFFFFFF prints as -1; long matches the %ld conversions.
long Signed32(uint32_t value) {
  return static_cast<int32_t>(value);
}

// Lets the compiler check the arguments against the format string, which is argument 2, with the
// values from argument 3.
std::string Formatted(size_t size, const char* format, ...) __attribute__((format(printf, 2, 3)));
std::string Formatted(size_t size, const char* format, ...) {
  std::string text(size, '\0');
  va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(text.data(), size, format, args);
  va_end(args);
  // vsnprintf returns the full length, not what fitted: with size 54 and a 70-char text, 53 chars
  // are kept; a negative result gives an empty string. Callers must pass a nonzero size.
  text.resize(length < 0 ? 0 : std::min(static_cast<size_t>(length), size - 1));
  return text;
}

std::string FirstForm(const RxMgrShortSection& s) {
  Words word;
  return Formatted(
      1000,
      "AltConstraint: %s\nAltMode: %s\nAltSource: %s\nAltitude: %d\nDegradedMode: %s\n"
      "DegradedTimeout: %d s\nDRTimeout: %d s\nTrackSmoothMode: %s\nDOPMaskMode: %s\n"
      "DGPSMode: %s\nDGPSTimeout: %d s\nElevMask: %s deg\nPowerMask: %d dBHz\n"
      "EditResidualThreshold: %d\nSteadyDetectThreshold: %s m/s^2\nStaticNavThreshold: %s m/s\n"
      "LP state: %s\nLP DutyCycle: %d%%\nLP OnTime: %d ms\n",
      word(kOnOff, s.altConstraint), word(kAltMode, s.altMode), word(kAltSource, s.altSource),
      s.altitude, word(kDegradedMode, s.degradedMode), s.degradedTimeout, s.drTimeout,
      word(kOnOff, s.trackSmoothMode), word(kDopMaskMode, s.dopMaskMode),
      word(kDgpsMode, s.dgpsMode), s.dgpsTimeout, Tenths(s.elevMask).text, s.powerMask,
      s.editResidualThreshold, Tenths(s.steadyDetectThreshold).text,
      Tenths(s.staticNavThreshold).text, word(kLowPowerState, s.lpState), s.lpDutyCycle,
      s.lpOnTime);
}

// Wake-on-call wins over doze cycle; with neither flag set the receiver is reported as on
// continuously.
std::string PowerText(const RxMgrLongSection& s) {
  std::string text;
  if (s.wakeOnCall) {
    text = "Wake-On-Call enabled\n";
  } else if (s.dozeCycle) {
    double duty = 0.0;
    // 200 ms on in a 1000 ms period gives 20%; a zero on either leaves the duty at 0 and avoids
    // dividing by zero.
    if (s.lpOnTime != 0 && s.lpCyclePeriod != 0) duty = s.lpOnTime * 100.0 / s.lpCyclePeriod;
    text = Formatted(120, "DozeCycle enabled with %ld ms on, %f%% duty cycle\n",
                     Signed32(s.lpOnTime), duty);
  } else {
    text = "Continuous power enabled\n";
  }
  if (s.userTasks) {
    text += Formatted(80, "User tasks enabled, period = %ld\n", Signed32(s.userTaskPeriod));
  } else {
    text += "User tasks disabled\n";
  }
  text += Formatted(80, "MaxAcqTime = %ld ms; MaxOffTime = %ld ms\n", Signed32(s.maxAcqTime),
                    Signed32(s.maxOffTime));
  return text;
}

std::string SecondForm(const RxMgrLongSection& s) {
  Words word;
  return Formatted(
      1000,
      "AltMode: %s\nAltSource: %s\nAltitude: %d\nDegradedMode: %s\nDegradedTimeout: %d s\n"
      "DRTimeout: %d s\nTrkSmoothMode: %s\nStaticNav: %s\n3SV LSQ: %s\nDOPMaskMode: %s\n"
      "ElevMask: %s deg\nPwrMask: %d dBHz\nDGPSSrc: %s\nDGPSMode: %s\nDGPSTimeout: %d s\n%s",
      word(kAltMode, s.altMode), word(kAltSource, s.altSource), s.altitude,
      word(kDegradedMode, s.degradedMode), s.degradedTimeout, s.drTimeout,
      word(kOnOff, s.trkSmoothMode), word(kOnOff, s.staticNav), word(kOnOff, s.threeSvLsq),
      word(kDopMaskMode, s.dopMaskMode), Tenths(s.elevMask).text, s.pwrMask,
      word(kDgpsSource, s.dgpsSrc), word(kDgpsMode, s.dgpsMode), s.dgpsTimeout,
      PowerText(s).c_str());
}

}  // namespace

CResponseView::CResponseView(ProgramCore& core, QWidget* parent)
    : CFeedView(core, parent), list_(new TextLinesWidget(this)) {
  (void)registered;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(list_);
}

CResponseView::~CResponseView() {
  // Without this the trace would go on writing into a destroyed view.
  core_.trace.RemoveSink(this);
}

void CResponseView::OnInitialUpdate() {
  TraceScope scope(core_.trace, "CQueryView::OnInitialUpdate");
  // From here AppendTraceLine receives every trace line.
  core_.trace.SetSink(this);
  setWindowTitle(kTitle);
  if (parentWidget()) parentWidget()->setWindowTitle(kTitle);
}

void CResponseView::OnUpdate(int hint, const MessageRecord* record) {
  // Other hints, and hints without a record, add nothing.
  if (hint != kHintNewRecord || record == nullptr) return;
  list_->AppendText(ResponseText(*record, core_.state.RxSoftwareGeneration));
}

void CResponseView::AppendTraceLine(const std::string& line) {
  list_->AppendText(line);
}

std::string CResponseView::ResponseText(const MessageRecord& record, int generation) {
  switch (record.type) {
    case 6: {
      // The text field need not be terminated: strnlen bounds it and %.*s prints no more than
      // that.
      const SoftwareVersionSection& s = record.softwareVersion;
      return Formatted(72, "SW Version %.*s", static_cast<int>(strnlen(s.text, sizeof s.text)),
                       s.text);
    }
    case 7: {
      const ClockStatusSection& c = record.clockStatus;
      return Formatted(138,
                       "Week:%u  TOW:%lu  EstGPSTime:%lu ms  SVCnt:%u\n"
                       "Clock Drift:%lu Hz  Clock Bias:%lu ns",
                       static_cast<unsigned>(c.week), static_cast<unsigned long>(c.tow),
                       static_cast<unsigned long>(c.estGpsTime), static_cast<unsigned>(c.svCount),
                       static_cast<unsigned long>(c.drift), static_cast<unsigned long>(c.bias));
    }
    case 11:
      // The acknowledged command is shown by its message name, not its number.
      return Formatted(54, "Acknowledged %s", MessageIdName(record.ack.commandId));
    case 12:
      return Formatted(54, "Rejected %s", MessageIdName(record.nak.commandId));
    case 19:
      // The layout depends on the receiver software; unknown software shows nothing.
      if (generation == 1) return FirstForm(record.rxMgrShort);
      if (generation == 2) return SecondForm(record.rxMgrLong);
      return {};
    default:
      return {};
  }
}
