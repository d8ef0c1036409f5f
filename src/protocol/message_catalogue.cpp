/*
 * Maps each message ID to a catalogue row holding its direction, log name, display name, decoder
 * and log formatter, and answers lookups by ID through an index built at compile time. Each
 * decoder fills its section of the context's record and may also update the shared program state,
 * the collection hooks or the port. The software version message sets the generation that
 * RxMgrParams reads to choose a layout. LogMessageNames, MessageIdName and ErrorFormatFor turn IDs
 * and error codes into text, while LogFormatterFor and LogListable decide what gets logged.
 */
#include "protocol/message_catalogue.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "protocol/navigation_decoders.h"
#include "protocol/other_decoders.h"

namespace {

// Row decoders: each fills its section and does what its message implies beyond that.

void Navigation(const uint8_t* p, int n, DecodeContext& c) {
  DecodeNavigation(p, n, c.record.navigation);
}
void Tracker(const uint8_t* p, int n, DecodeContext& c) {
  DecodeTracker(p, n, c.record.tracker);
}
void CompactTracker(const uint8_t* p, int n, DecodeContext& c) {
  // Compact tracking fills the same tracker section as IDs 3 and 4 but has its own line format.
  DecodeCompactTracker(p, n, c.record.tracker);
}
void RawTrack(const uint8_t* p, int n, DecodeContext& c) {
  DecodeRawTrack(p, n, c.record.rawTrack);
}
void SoftwareVersion(const uint8_t* p, int n, DecodeContext& c) {
  DecodeSoftwareVersion(p, n, c.record.softwareVersion);
  // The generation is recorded after decoding, so that RxMgrParams can pick the short or long
  // layout from it.
  c.state.RxSoftwareGeneration = GenerationFromVersion(c.record.softwareVersion);
}
void ClockStatus(const uint8_t* p, int n, DecodeContext& c) {
  DecodeClockStatus(p, n, c.record.clockStatus);
}
void Subframe(const uint8_t* p, int n, DecodeContext& c) {
  DecodeSubframe(p, n, c.record.subframe);
}
void Throughput(const uint8_t* p, int n, DecodeContext& c) {
  DecodeThroughput(p, n, c.record.throughput);
}
void Error(const uint8_t* p, int n, DecodeContext& c) {
  DecodeError(p, n, c.record.error);
}
void Ack(const uint8_t* p, int n, DecodeContext& c) {
  DecodeAck(p, n, c.record.ack);
}
void Nak(const uint8_t* p, int n, DecodeContext& c) {
  // Nak fills its own section using the same decoder as Ack.
  DecodeAck(p, n, c.record.nak);
}
void VisibleList(const uint8_t* p, int n, DecodeContext& c) {
  DecodeVisibleList(p, n, c.record.visibleList);
}
void Almanac(const uint8_t* p, int n, DecodeContext& c) {
  DecodeAlmanac(p, n, c.record.almanac);
  // Collection reads the almanac just decoded into the record, so it has to follow the decode.
  CollectAlmanac(c.record.almanac, c.state, c.hooks);
}
void Ephemeris(const uint8_t* p, int n, DecodeContext& c) {
  DecodeEphemeris(p, n, c.record.ephemeris);
  CollectEphemeris(c.record.ephemeris, c.state, c.hooks);
}
void RawDgps(const uint8_t* p, int n, DecodeContext& c) {
  DecodeRawDgps(p, n, c.record.rawDgps);
}
void OkToSend(const uint8_t* p, int n, DecodeContext& c) {
  DecodeOkToSend(p, n, c.record.okToSend);
  // Without a port only the record is filled; with one, the flag is forwarded on every message.
  if (c.port != nullptr) c.port->SetOkToSend(c.record.okToSend.flag);
}

// Generation 1 receivers answer with 24 bytes; any other length means the receiver is
// not what we were told, so the generation is corrected before decoding.
void RxMgrParams(const uint8_t* p, int n, DecodeContext& c) {
  constexpr int kShortLength = 24;
  constexpr int kLongLength = 65;
  int& generation = c.state.RxSoftwareGeneration;
  if (generation == 1) {
    if (n == kShortLength) {
      DecodeRxMgrShort(p, n, c.record.rxMgrShort);
      return;
    }
    // A generation 1 receiver that sends 65 bytes is treated as generation 2 from now on. Any
    // other length sets 0, after which later parameter messages decode nothing until the
    // generation is set again. Either way, this message is decoded with the long layout.
    generation = n == kLongLength ? 2 : 0;
    DecodeRxMgrLong(p, n, c.record.rxMgrLong);
  } else if (generation == 2) {
    DecodeRxMgrLong(p, n, c.record.rxMgrLong);
  }
}

void DgpsStatus(const uint8_t* p, int n, DecodeContext& c) {
  DecodeDgpsStatus(p, n, c.record.dgpsStatus);
}
void Dev28(const uint8_t* p, int n, DecodeContext& c) {
  DecodeDev28(p, n, c.record.dev28);
}
void Dev29(const uint8_t* p, int n, DecodeContext& c) {
  DecodeDev29(p, n, c.record.dev29);
}
void Dev30(const uint8_t* p, int n, DecodeContext& c) {
  DecodeDev30(p, n, c.record.dev30);
}
void Dev31(const uint8_t* p, int n, DecodeContext& c) {
  DecodeDev31(p, n, c.record.dev31);
}

void BinaryText(const uint8_t* p, int n, DecodeContext& c) {
  // The first payload byte is skipped, and the rest is clamped to one less than the buffer so the
  // terminator always fits. With n = 6, five bytes from p + 1 are copied; n of 0 or 1 gives an
  // empty text.
  int text = n - 1;
  if (text < 0) text = 0;
  if (text > static_cast<int>(sizeof c.state.AsciiText) - 1) {
    text = static_cast<int>(sizeof c.state.AsciiText) - 1;
  }
  if (text > 0) std::memcpy(c.state.AsciiText, p + 1, static_cast<size_t>(text));
  c.state.AsciiText[text] = '\0';
  c.state.AsciiTextLength = static_cast<uint8_t>(text);
}

constexpr bool kIn = true;    // from the receiver
constexpr bool kOut = false;  // a command: never accepted as a received message

// Row fields in order are ID, direction, log name, display name, decoder and formatter. A null
// formatter means no log line, as for 27. Rows 32, 33 and 35 are marked as coming from the
// receiver but have neither a decoder nor a formatter.
constexpr CatalogueRow kRows[] = {
    {1, kIn, "MID_TrueNavigation", "Reference Navigation", Navigation, FormatNavigationLine},
    {2, kIn, "MID_MeasuredNavigation", "Measured Navigation", Navigation, FormatNavigationLine},
    {3, kIn, "MID_TrueTracker", "True Tracking", Tracker, FormatTrackerLine},
    {4, kIn, "MID_MeasuredTracker", "Measured Tracking", Tracker, FormatTrackerLine},
    {5, kIn, "MID_RawTrkData", "Raw Track Data", RawTrack, FormatRawTrackLine},
    {6, kIn, "MID_SWVersion", "Software Version", SoftwareVersion, FormatSoftwareVersionLine},
    {7, kIn, "MID_ClockStatus", "Clock Status", ClockStatus, FormatClockStatusLine},
    {8, kIn, "MID_50BPS", "50 BPS Subframe Data", Subframe, FormatSubframeLine},
    {9, kIn, "MID_ThroughputMonitor", "Throughput", Throughput, FormatThroughputLine},
    {10, kIn, "MID_Error", "Error", Error, FormatErrorLine},
    {11, kIn, "MID_Ack", "Command Ack", Ack, FormatAckLine},
    {12, kIn, "MID_Nak", "Command Nak", Nak, FormatNakLine},
    {13, kIn, "MID_VisList", "Visible List", VisibleList, FormatVisibleListLine},
    {14, kIn, "MID_Almanac", "Almanac", Almanac, FormatAlmanacLine},
    {15, kIn, "MID_Ephemeris", "Ephemeris", Ephemeris, FormatEphemerisLine},
    {16, kIn, "MID_TestModeData", nullptr, nullptr, nullptr},
    {17, kIn, nullptr, "Raw DGPS", RawDgps, FormatRawDgpsLine},
    {18, kIn, "MID_OkToSend", nullptr, OkToSend, FormatOkToSendLine},
    {19, kIn, "MID_RxMgrParams", "Rcvr Params", RxMgrParams, FormatRxMgrParamsLine},
    {23, kIn, nullptr, "Compact Tracking", CompactTracker, FormatCompactTrackerLine},
    {27, kIn, "MID_DGPSStatus", nullptr, DgpsStatus, nullptr},
    {28, kIn, nullptr, "Navigation Measurements", Dev28, FormatDev28Line},
    {29, kIn, nullptr, "DGPS Measurements", Dev29, FormatDev29Line},
    {30, kIn, nullptr, "SV State Parameters", Dev30, FormatDev30Line},
    {31, kIn, nullptr, "Start Up Initialization", Dev31, FormatDev31Line},
    {32, kIn, nullptr, nullptr, nullptr, nullptr},
    {33, kIn, nullptr, nullptr, nullptr, nullptr},
    {35, kIn, nullptr, nullptr, nullptr, nullptr},
    {128, kOut, "MID_NavigationInitialization", nullptr, nullptr, nullptr},
    {129, kOut, "MID_SetNMEAMode", nullptr, nullptr, nullptr},
    {130, kOut, "MID_SetAlmanac", nullptr, nullptr, nullptr},
    {131, kOut, "MID_FormattedDump", nullptr, nullptr, nullptr},
    {132, kOut, "MID_PollSWVersion", nullptr, nullptr, nullptr},
    {133, kOut, "MID_DGPSSourceControl", nullptr, nullptr, nullptr},
    {134, kOut, "MID_SetSerialPort", nullptr, nullptr, nullptr},
    {135, kOut, "MID_SetProtocol", nullptr, nullptr, nullptr},
    {136, kOut, "MID_SetNavMode", nullptr, nullptr, nullptr},
    {137, kOut, "MID_SetDOPMode", nullptr, nullptr, nullptr},
    {138, kOut, "MID_SetDGPSMode", nullptr, nullptr, nullptr},
    {139, kOut, "MID_SetElevMask", nullptr, nullptr, nullptr},
    {140, kOut, "MID_SetPowerMask", nullptr, nullptr, nullptr},
    {141, kOut, "MID_SetEditingResidual", nullptr, nullptr, nullptr},
    {142, kOut, "MID_SetSteadyStateDetector", nullptr, nullptr, nullptr},
    {143, kOut, "MID_SetStaticNavigation", nullptr, nullptr, nullptr},
    {144, kOut, "MID_PollClockStatus", nullptr, nullptr, nullptr},
    {145, kOut, "MID_SetDGPSPort", nullptr, nullptr, nullptr},
    {146, kOut, "MID_PollAlmanac", nullptr, nullptr, nullptr},
    {147, kOut, "MID_PollEphemeris", nullptr, nullptr, nullptr},
    {148, kOut, "MID_FlashUpdate", nullptr, nullptr, nullptr},
    {149, kOut, "MID_SetEphemeris", nullptr, nullptr, nullptr},
    {150, kOut, "MID_SwitchOpMode", nullptr, nullptr, nullptr},
    {151, kOut, "MID_LowPower", nullptr, nullptr, nullptr},
    {152, kOut, "MID_PollRxMgrParams", nullptr, nullptr, nullptr},
    {165, kOut, "MID_ChangeUartChnl", nullptr, nullptr, nullptr},
    {166, kOut, "MID_SetMsgRate", nullptr, nullptr, nullptr},
    {167, kOut, "MID_LPAcqParams", nullptr, nullptr, nullptr},
    {182, kOut, nullptr, nullptr, nullptr, nullptr},
    {255, kIn, "MID_ASCIIData", "Development", BinaryText, FormatTextLine},
};

constexpr int kRowCount = static_cast<int>(sizeof kRows / sizeof kRows[0]);

// Rows are mapped by ID into a 256-entry table, with -1 marking IDs that have no row. Every ID
// must be below 256, and if two rows shared an ID the later one would win.
constexpr std::array<int16_t, 256> BuildIndex() {
  std::array<int16_t, 256> index{};
  for (auto& entry : index) entry = -1;
  for (int i = 0; i < kRowCount; ++i) index[kRows[i].id] = static_cast<int16_t>(i);
  return index;
}

constexpr std::array<int16_t, 256> kIndex = BuildIndex();

// ID 0 has no row but logs as "None". IDs without a row, and rows without a log name such as 17,
// give null.
constexpr const char* LogNameAt(int id) {
  if (id == 0) return "None";
  return kIndex[id] < 0 ? nullptr : kRows[kIndex[id]].logName;
}

constexpr const char* kLinkConditionNames[] = {
    "MID_BufferFull",    "MID_ParityError",    "MID_RcvFullError",     "MID_RcvOverrunError",
    "MID_FrameError",    "MID_BreakInterrupt", "MID_BufferTerminated", "MID_TransportDataError",
    "MID_CheckSumError", "MID_LengthError",    "MID_MessageTypeError",
};
// Link conditions follow the byte-sized IDs: 257 is MID_BufferFull and 267 is
// MID_MessageTypeError.
constexpr int kFirstLinkCondition = 257;

// The IDs offered for listing are kept apart from the rows: 3 and 18 have formatters but are not
// listed.
constexpr MessageId kListable[] = {1,  2,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                   13, 14, 15, 17, 19, 23, 28, 29, 30, 31, 255};

constexpr bool IsListable(int id) {
  for (MessageId listed : kListable) {
    if (listed == id) return true;
  }
  return false;
}

}  // namespace

// Spelt out sixteen at a time so the table is constant-initialised from the rows.
#define CORVANE_LOG_NAMES4(b) LogNameAt(b), LogNameAt(b + 1), LogNameAt(b + 2), LogNameAt(b + 3)
#define CORVANE_LOG_NAMES16(b)                                                 \
  CORVANE_LOG_NAMES4(b), CORVANE_LOG_NAMES4(b + 4), CORVANE_LOG_NAMES4(b + 8), \
      CORVANE_LOG_NAMES4(b + 12)

// Entry i is LogNameAt(i), so LogMessageNames[0] is "None", [3] is "MID_TrueTracker", and [17] and
// [40] are null.
const char* const LogMessageNames[256] = {
    CORVANE_LOG_NAMES16(0),   CORVANE_LOG_NAMES16(16),  CORVANE_LOG_NAMES16(32),
    CORVANE_LOG_NAMES16(48),  CORVANE_LOG_NAMES16(64),  CORVANE_LOG_NAMES16(80),
    CORVANE_LOG_NAMES16(96),  CORVANE_LOG_NAMES16(112), CORVANE_LOG_NAMES16(128),
    CORVANE_LOG_NAMES16(144), CORVANE_LOG_NAMES16(160), CORVANE_LOG_NAMES16(176),
    CORVANE_LOG_NAMES16(192), CORVANE_LOG_NAMES16(208), CORVANE_LOG_NAMES16(224),
    CORVANE_LOG_NAMES16(240),
};

#undef CORVANE_LOG_NAMES16
#undef CORVANE_LOG_NAMES4

// Returns null for an ID without a row. A row that is found may still lack a decoder, a name or a
// formatter.
const CatalogueRow* FindMessage(MessageId id) {
  const int row = kIndex[id];
  return row < 0 ? nullptr : &kRows[row];
}

// The display name is used for IDs 0 to 255 when present. Otherwise 257 to 267 give a link
// condition name. Anything else, including 0, 256 and 16 (whose row has no display name), gives
// "Unknown MID:<id>". That text sits in a per-thread buffer that the thread's next unknown lookup
// overwrites, so callers must copy it before calling again.
const char* MessageIdName(int id) {
  if (id >= 0 && id <= 255) {
    const CatalogueRow* row = FindMessage(static_cast<MessageId>(id));
    if (row != nullptr && row->name != nullptr) return row->name;
  }
  const int condition = id - kFirstLinkCondition;
  if (condition >= 0 &&
      condition < static_cast<int>(sizeof kLinkConditionNames / sizeof kLinkConditionNames[0])) {
    return kLinkConditionNames[condition];
  }
  thread_local char unknown[32];
  std::snprintf(unknown, sizeof unknown, "Unknown MID:%d", id);
  return unknown;
}

// Returns printf formats for receiver error codes. Their conversions (%ld, %02ld, %lu, %lx) are
// all integer forms that LogLineWriter::Formatted understands, with l skipped. Code 0x1007 takes
// 18 parameters over several lines, and unknown codes print six parameters in hex.
const char* ErrorFormatFor(int code) {
  switch (code) {
    case 2:
      return "Bad parity from SV %02ld, subframe %ld";
    case 8:
      return "KFDBG @%ld: Bad altitude = %ld";
    case 9:
      return "RxM error in getting SV %02ld's position";
    case 10:
      return "RxM: Pseudo range in seconds exceeds limit: %ld";
    case 11:
      return "RxM error: tdop=%ld overflow";
    case 12:
      return "RxM: Ephemeris for SV %02ld exceeds valid time duration by %ld sec";
    case 13:
      return "SRAM: Bad position during startup, x:%ld y:%ld z:%ld";
    case 0x1001:
      return "VCO lock lost in %lu msec";
    case 0x1003:
      return "Assuming false acquisition and reseting receiver at %ld";
    case 0x1004:
      return "Kalman Filter @%ld: Kill chan %02ld, range res=%ld";
    case 0x1007:
      return "Krause solution poor:\nPOS = %ld %ld %ld PR = %ld %ld %ld\nSAT1= %ld %ld %ld\n"
             "SAT2= %ld %ld %ld\nSAT3= %ld %ld %ld\nSAT4= %ld %ld %ld";
    case 0x1008:
      return "SRAM control flags contain bad checksum";
    case 0x1009:
      return "RTC time or SRAM backup invalid, TOW:%ld, WNUM:%ld";
    case 0x100A:
      return "SRAM backup not done: Velocity sum exceeds maximum.";
    case 0x100B:
      return "SRAM backup not done: Too few SVs used in a solution.";
    case 0x2001:
      return "UART buffer allocation error: %lu";
    case 0x2002:
      return "OSOR #%ld (%ld ms)";
    case 0x2003:
      return "Memory test failed at 0x%lx";
    default:
      return "Unknown format: %lx %lx %lx %lx %lx %lx";
  }
}

// Only the IDs in kListable count, whether or not a row or formatter exists for them.
bool LogListable(MessageId id) {
  return IsListable(id);
}

// Returns null for unknown IDs, for commands, and for rows without a formatter such as 27; under
// the log-format rules, null means no line is written.
LogFormatter LogFormatterFor(MessageId type) {
  const CatalogueRow* row = FindMessage(type);
  return row != nullptr && row->fromReceiver ? row->format : nullptr;
}
