/*
 * Turns the dialog structs into receiver payloads through PayloadWriter, which puts the identifier
 * first and appends every multi-byte field big-endian. List texts are read as numbers by
 * LeadingInteger and ParityCode. Most encoders are one chain of writes. The DozeCycle and UART
 * encoders also choose fields by mode or by the receiver's software generation.
 * DozeCycleAcceptable and DozeCycleEndsAutoDetection are separate checks, and the encoders never
 * call them.
 */
#include "protocol/command_encoders.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// The reserve argument counts the identifier byte as well. For example, message 128 has 24 field
// bytes and reserves 25.
class PayloadWriter {
 public:
  explicit PayloadWriter(MessageId id, size_t reserve = 0) {
    bytes_.reserve(reserve);
    bytes_.push_back(id);
  }
  PayloadWriter& U8(unsigned value) {
    bytes_.push_back(static_cast<uint8_t>(value));
    return *this;
  }
  PayloadWriter& U16(unsigned value) {
    // The high byte goes first, so U16(0x1234) appends 0x12 and then 0x34. Bits above the low 16
    // are dropped by the casts.
    bytes_.push_back(static_cast<uint8_t>(value >> 8));
    bytes_.push_back(static_cast<uint8_t>(value));
    return *this;
  }
  PayloadWriter& U32(uint32_t value) {
    // The value is written as two big-endian halves, so 0x01020304 becomes 01 02 03 04.
    U16(value >> 16);
    U16(value & 0xFFFF);
    return *this;
  }
  PayloadWriter& Zeros(int count) {
    bytes_.insert(bytes_.end(), static_cast<size_t>(count), uint8_t{0});
    return *this;
  }
  // The buffer is moved out, so each writer serves for one payload only.
  Payload Take() { return std::move(bytes_); }

 private:
  Payload bytes_;
};

}  // namespace

// Accumulates in 64 bits and stops taking digits once the value passes INT32_MAX + 1, so a long
// run of digits cannot overflow. That bound lets "-2147483648" come out exact, and any text after
// the digits is ignored.
int32_t LeadingInteger(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) break;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

uint8_t ParityCode(const std::string& text) {
  if (text == "ODD") return 1;
  if (text == "EVEN") return 2;
  return 0;
}

// ---------------------------------------------------------------- 128

uint8_t ResetConfiguration(const NavigationInitialization& init) {
  // Mode 3 has no case of its own, so it shares the default with every value outside 0 to 4 and
  // yields 0x04. The enable bits are then ORed in; for example, mode 2 with raw track gives 0x03 |
  // 0x10 = 0x13.
  uint8_t flags;
  switch (init.resetMode) {
    case 0:
      flags = 0x00;
      break;
    case 1:
      flags = 0x02;
      break;
    case 2:
      flags = 0x03;
      break;
    case 4:
      flags = kResetFactory;
      break;
    default:
      flags = 0x04;
      break;  // cold start
  }
  if (init.rawTrack) flags |= kResetRawTrack;
  if (init.developmentData) flags |= kResetDevelopment;
  if (init.developmentNmea) flags |= kResetDevelopmentNmea;
  return flags;
}

Payload EncodeNavigationInitialization(const NavigationInitialization& init,
                                       const std::tm& utcNow) {
  uint32_t tow = init.timeOfWeek;
  uint32_t week = init.weekNumber;
  // When useDosTime is set, the stored week and time of week are ignored and both values come from
  // the clock.
  if (init.useDosTime) {
    const GpsWeekTime now = GpsTimeFromUtc(utcNow);
    tow = now.tow;
    week = now.week;
  }
  // The signed ECEF and clock values go out as their two's-complement bit patterns through the
  // uint32_t casts. U16 keeps only the low 16 bits of the week.
  return PayloadWriter(128, 25)
      .U32(static_cast<uint32_t>(init.x))
      .U32(static_cast<uint32_t>(init.y))
      .U32(static_cast<uint32_t>(init.z))
      .U32(static_cast<uint32_t>(init.clock))
      .U32(tow)
      .U16(week)
      .U8(init.channels)
      .U8(ResetConfiguration(init))
      .Take();
}

// ---------------------------------------------------------------- 130, 149

Payload EncodeSetAlmanac(const uint16_t (&table)[kCollectionSatellites][kAlmanacWords]) {
  // Satellites are written in table order, with each satellite's words in order; the reserve is
  // one identifier byte plus two bytes per word.
  PayloadWriter writer(130, 1 + 2 * kCollectionSatellites * kAlmanacWords);
  for (const auto& satellite : table) {
    for (uint16_t word : satellite) writer.U16(word);
  }
  return writer.Take();
}

Payload EncodeSetEphemeris(const uint16_t (&words)[kEphemerisWords]) {
  PayloadWriter writer(149, 1 + 2 * kEphemerisWords);
  for (uint16_t word : words) writer.U16(word);
  return writer.Take();
}

// ---------------------------------------------------------------- fixed commands

Payload EncodePollSoftwareVersion() {
  // Each brace list is the whole payload, identifier included.
  return {132, 0};
}
Payload EncodeSwitchToUser1Protocol() {
  return {135, 4};
}
Payload EncodePollClockStatus() {
  return {144, 0};
}
Payload EncodePollAlmanac() {
  return {146, 0};
}
Payload EncodePollEphemeris() {
  return {147, 0, 0};
}
Payload EncodePollNavigationParameters() {
  return {152, 0};
}

// ---------------------------------------------------------------- 133

Payload EncodeDgpsSource(const DgpsSource& value) {
  // Automatic frequency and automatic bit rate are each sent as zero. Otherwise
  // LeadingInteger("200") becomes the bit-rate byte 200.
  const uint32_t frequency = value.autoFrequency ? 0 : value.frequency;
  const uint8_t bitRate =
      value.autoBitRate ? 0 : static_cast<uint8_t>(LeadingInteger(value.bitRate));
  return PayloadWriter(133, 7).U8(value.source).U32(frequency).U8(bitRate).Take();
}

// ---------------------------------------------------------------- 134, 145

SerialPortParameters SerialPortFromTexts(const SerialPortTexts& texts) {
  // Only the leading number of each text counts, so a text with no digits gives 0.
  SerialPortParameters port;
  port.baud = static_cast<uint32_t>(LeadingInteger(texts.baud));
  port.dataBits = static_cast<uint8_t>(LeadingInteger(texts.dataBits));
  port.stopBits = static_cast<uint8_t>(LeadingInteger(texts.stopBits));
  port.parity = ParityCode(texts.parity);
  return port;
}

// The main port and DGPS port commands share one layout: baud, data bits, stop bits, parity and a
// trailing zero byte. That is 8 bytes after the identifier.
static Payload EncodeSerialPort(MessageId id, const SerialPortParameters& port) {
  return PayloadWriter(id, 9)
      .U32(port.baud)
      .U8(port.dataBits)
      .U8(port.stopBits)
      .U8(port.parity)
      .U8(0)
      .Take();
}

Payload EncodeSetSerialPort(const SerialPortParameters& port) {
  return EncodeSerialPort(134, port);
}
Payload EncodeSetDgpsPort(const SerialPortParameters& port) {
  return EncodeSerialPort(145, port);
}

// ---------------------------------------------------------------- 136

Payload EncodeNavigationMode(const NavigationMode& value) {
  // The fourth byte is always 1 and the altitude source is sent as its magnitude. The
  // dead-reckoning timeout is zeroed when dead reckoning is off. fixedAltitude goes out as 16-bit
  // two's complement, so -1000 becomes 0xFC18.
  return PayloadWriter(136, 14)
      .U8(value.enable3d ? 1 : 0)
      .U8(value.altitudeConstraint ? 1 : 0)
      .U8(static_cast<unsigned>(value.degradedMode))
      .U8(1)
      .U8(value.deadReckoning ? 1 : 0)
      .U16(static_cast<uint16_t>(value.fixedAltitude))
      .U8(static_cast<unsigned>(value.altitudeHoldMode))
      .U8(static_cast<unsigned>(std::abs(value.altitudeSource)))
      .U8(value.coastTimeout)
      .U8(value.degradedTimeout)
      .U8(value.deadReckoning ? value.drTimeout : 0)
      .U8(value.trackSmoothing ? 1 : 0)
      .Take();
}

// ---------------------------------------------------------------- 137, 138

Payload EncodeDopMask(const DopMask& value) {
  // The wire order is mode, GDOP, PDOP, HDOP, which differs from the struct's member order.
  return PayloadWriter(137, 5)
      .U8(value.dopMode)
      .U8(value.gdop)
      .U8(value.pdop)
      .U8(value.hdop)
      .Take();
}

Payload EncodeDgpsMode(const DgpsMode& value) {
  return PayloadWriter(138, 3).U8(value.dgpsMode).U8(value.dgpsTimeout).Take();
}

// ---------------------------------------------------------------- 139, 140, 143

int16_t ElevationTenths(float degrees) {
  // For example, 7.5f times 10.0001 gives about 75.00075, which truncates to 75. Likewise -2.5
  // gives -25, because the final cast truncates toward zero.
  const double tenths = static_cast<double>(degrees) * 10.0001;
  // Out-of-range and NaN values would make the conversion undefined.
  if (!(tenths > std::numeric_limits<int16_t>::min() - 1.0)) {
    // NaN reaches this branch because the negated comparison is true for it, and it maps to 0. Any
    // value at or below -32769 clamps to -32768.
    return std::isnan(tenths) ? int16_t{0} : std::numeric_limits<int16_t>::min();
  }
  // Values of 32768 or more clamp to 32767; everything below this bound is left to the truncating
  // cast.
  if (tenths >= std::numeric_limits<int16_t>::max() + 1.0) {
    return std::numeric_limits<int16_t>::max();
  }
  return static_cast<int16_t>(tenths);
}

Payload EncodeElevationMask(const ElevationMask& value) {
  // Each mask is sent as a signed 16-bit value in two's complement, and the reserve of 5 is the
  // identifier plus two words.
  return PayloadWriter(139, 5)
      .U16(static_cast<uint16_t>(ElevationTenths(value.trackingMask)))
      .U16(static_cast<uint16_t>(ElevationTenths(value.navigationMask)))
      .Take();
}

Payload EncodePowerMask(const PowerMask& value) {
  return PayloadWriter(140, 3).U8(value.trackingPowerMask).U8(value.navigationPowerMask).Take();
}

Payload EncodeStaticNavigation(const StaticNavigation& value) {
  return {143, value.enable};
}

// ---------------------------------------------------------------- 150

Payload EncodeOperatingMode(const OperatingMode& value) {
  static const uint16_t kModes[] = {0x0000, 0x1E51, 0x1E52};
  // The range is checked before kModes is indexed. An invalid mode yields an empty payload rather
  // than a default code.
  if (value.operatingMode < 0 || value.operatingMode > 2) return {};
  return PayloadWriter(150, 7)
      .U16(kModes[value.operatingMode])
      .U16(value.testSatellite & 0xFFFF)
      .U16(value.period & 0xFFFF)
      .Take();
}

// ---------------------------------------------------------------- 151, 167

const char kDozeCycleNotAcceptable[] =
    "DozeCycle parameters are not acceptable:\nDuty cycle (10*OnTime/UpdateRate) is not "
    "within range 1 - 50%";

namespace {

// On time divided by update rate. False for a zero rate, which a typed-in text can
// give in unrestricted mode.
bool DozeQuotient(const LowPower& value, int64_t* quotient) {
  // This is integer division: an on time of "200" over a rate of "1" gives 200, and over "2" gives
  // 100.
  const int64_t rate = LeadingInteger(value.updateRate);
  if (rate == 0) return false;
  *quotient = int64_t{static_cast<uint32_t>(LeadingInteger(value.onTime))} / rate;
  return true;
}

}  // namespace

// Mode 1 sends the quotient, so 200 ms over 1 s gives 200, which is 20.0% in tenths. Wake On Call
// sends 10, and Continuous or any other mode sends 1000.
uint16_t DozeCycleDutyCycle(const LowPower& value) {
  switch (value.powerMode) {
    case 1: {
      int64_t quotient = 0;
      return DozeQuotient(value, &quotient) ? static_cast<uint16_t>(quotient) : uint16_t{0};
    }
    case 2:
      return 10;
    default:
      return 1000;
  }
}

// Only DozeCycle mode is checked. Outside generation 2, the quotient is read back as the signed 16
// bits the duty field carries and must lie between 10 and 500. An on time of 200 over a rate of 1
// passes, while 600 over 1 fails.
bool DozeCycleAcceptable(const LowPower& value, int rxSoftwareGeneration) {
  if (value.powerMode != 1) return true;
  int64_t quotient = 0;
  // A zero update rate has no duty cycle at all; refuse it for every generation.
  if (!DozeQuotient(value, &quotient)) return false;
  if (rxSoftwareGeneration == 2) return true;
  const int16_t duty = static_cast<int16_t>(static_cast<uint16_t>(quotient));
  return duty >= 10 && duty <= 500;
}

// This uses the same parse as the other checks, and any rate of 5 or more returns true whatever
// the power mode.
bool DozeCycleEndsAutoDetection(const LowPower& value) {
  return LeadingInteger(value.updateRate) >= 5;
}

Payload EncodeLowPower(const LowPower& value) {
  // The first word is 1 only for Wake On Call. The reserve of 9 is the identifier plus 2, 2 and 4
  // bytes.
  return PayloadWriter(151, 9)
      .U16(value.powerMode == 2 ? 1 : 0)
      .U16(DozeCycleDutyCycle(value))
      .U32(static_cast<uint32_t>(LeadingInteger(value.onTime)))
      .Take();
}

Payload EncodeLpAcqParams(const LowPower& value) {
  // Sixteen zero bytes pad the payload to 24 bytes after the identifier.
  return PayloadWriter(167, 25).U32(value.maxOffTime).U32(value.maxSearchTime).Zeros(16).Take();
}

// Encodes without validating, because DozeCycleAcceptable is a separate step.
std::vector<Payload> EncodeDozeCycle(const LowPower& value, int rxSoftwareGeneration) {
  std::vector<Payload> out;
  out.push_back(EncodeLowPower(value));
  if (rxSoftwareGeneration == 2) out.push_back(EncodeLpAcqParams(value));
  return out;
}

// ---------------------------------------------------------------- 165 / 182

uint8_t UartProtocolCode(const std::string& text) {
  // The comparison is exact and case-sensitive. Code 5 is absent from the table because it is
  // kUartProtocolNoIo, which is returned for any unmatched text.
  static const struct {
    const char* text;
    uint8_t code;
  } kCodes[] = {{"Velk Binary", 0}, {"NMEA", 1},   {"ASCII", 2},  {"RTCM-DGPS", 3},
                {"User 1", 4},      {"User 2", 6}, {"User 3", 7}, {"User 4", 8}};
  for (const auto& entry : kCodes) {
    if (text == entry.text) return entry.code;
  }
  return kUartProtocolNoIo;
}

MessageId UartConfigurationId(int rxSoftwareGeneration) {
  return rxSoftwareGeneration == 2 ? 165 : 182;
}

static uint32_t RowBaud(const UartRow& row) {
  // An unset row, or one whose protocol maps to no I/O, reports baud 0. That is the same baud
  // EncodeUartConfiguration sends for such rows.
  if (!row.set || UartProtocolCode(row.protocol) == kUartProtocolNoIo) return 0;
  return static_cast<uint32_t>(LeadingInteger(row.baud));
}

Payload EncodeUartConfiguration(const UartConfiguration& value, int rxSoftwareGeneration) {
  // Each UART takes 12 bytes: its number, two protocol bytes, the baud, data bits, stop bits,
  // parity and a zero word. Four rows plus the identifier give the reserved 49.
  PayloadWriter writer(UartConfigurationId(rxSoftwareGeneration), 49);
  for (int uart = 0; uart < kUartCount; ++uart) {
    const UartRow& row = value.rows[uart];
    if (!row.set) {
      // An unset row is sent with UART number 255 instead of its index, both protocol bytes as
      // no-I/O, and every other field zero.
      writer.U8(255).U8(kUartProtocolNoIo).U8(kUartProtocolNoIo).U32(0).U8(0).U8(0).U8(0).U16(0);
      continue;
    }
    const uint8_t protocol = UartProtocolCode(row.protocol);
    const bool io = protocol != kUartProtocolNoIo;
    // The same code fills both protocol bytes. A no-I/O row keeps its index, but its baud and line
    // settings go out as zero.
    writer.U8(static_cast<unsigned>(uart))
        .U8(protocol)
        .U8(protocol)
        .U32(RowBaud(row))
        .U8(io ? static_cast<uint8_t>(LeadingInteger(row.dataBits)) : 0)
        .U8(io ? static_cast<uint8_t>(LeadingInteger(row.stopBits)) : 0)
        .U8(io ? ParityCode(row.parity) : 0)
        .U16(0);
  }
  return writer.Take();
}

uint32_t UartLinkBaud(const UartConfiguration& value) {
  // The range is checked first, so rows is never indexed outside 0 to 3.
  if (value.linkUart < 0 || value.linkUart >= kUartCount) return 0;
  return RowBaud(value.rows[value.linkUart]);
}

// ---------------------------------------------------------------- 166

const char* const kMessageRateEntryTexts[kMessageRateEntries] = {"002  Measured Navigation",
                                                                 "004  Measured Tracker",
                                                                 "005  Raw TrkData",
                                                                 "007  Clock Status",
                                                                 "008  50BPS",
                                                                 "009  Thru Put",
                                                                 "013  VisList",
                                                                 "017  Raw DGPS",
                                                                 "027  DGPS Status",
                                                                 "028  NL Meas Data",
                                                                 "029  NL DGPS Data",
                                                                 "030  NL SV State Data",
                                                                 "031  NL Init Data"};

uint8_t MessageRateIdAt(int index) {
  static const uint8_t kIds[kMessageRateEntries] = {2, 4, 5, 7, 8, 9, 13, 17, 27, 28, 29, 30, 31};
  // Any index outside 0 to 12 falls back to 2, the first entry's identifier. kIds must stay in the
  // same order as kMessageRateEntryTexts, whose texts begin with these numbers.
  return index >= 0 && index < kMessageRateEntries ? kIds[index] : uint8_t{2};
}

Payload EncodeMessageRate(const MessageRate& value) {
  // Four zero bytes bring the payload to 7 bytes after the identifier.
  return PayloadWriter(166, 8)
      .U8(value.sendNow ? 1 : 0)
      .U8(value.messageId)
      .U8(value.rate)
      .Zeros(4)
      .Take();
}
