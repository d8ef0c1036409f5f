// Command payloads sent to the receiver. Each command has a plain host-order struct
// holding what its dialog (or the stored settings) gathers, and an encoder that turns
// it into the exact payload bytes, identifier first, multi-byte fields big-endian.
// Framing and sending are done elsewhere; nothing here touches a port.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "protocol/gps_time.h"
#include "protocol/message_record.h"

using Payload = std::vector<uint8_t>;

// The number at the start of a text, as the C library's atoi reads it (leading blanks,
// optional sign, digits; 0 when there are none), saturated to the 32-bit range
// instead of overflowing.
int32_t LeadingInteger(const std::string& text);

// "NONE" 0, "ODD" 1, "EVEN" 2, any other text 0.
uint8_t ParityCode(const std::string& text);

// ---------------------------------------------------------------- 128
struct NavigationInitialization {
  int32_t x = 0;  // ECEF metres
  int32_t y = 0;
  int32_t z = 0;
  int32_t clock = 0;
  bool useDosTime = false;  // take week and time of week from the computer clock
  uint32_t weekNumber = 0;
  uint32_t timeOfWeek = 0;  // hundredths of a second, as stored in the settings
  uint32_t channels = 12;
  int resetMode = 0;  // 0 Hot, 1 Warm (no init), 2 Warm (init), 3 Cold, 4 Factory
  bool rawTrack = false;
  bool developmentData = false;
  bool developmentNmea = false;
};

constexpr uint8_t kResetFactory = 0x08;
constexpr uint8_t kResetRawTrack = 0x10;
constexpr uint8_t kResetDevelopment = 0x20;
constexpr uint8_t kResetDevelopmentNmea = 0x40;

// The reset configuration byte (offset 24): mode bits plus the message-enable bits.
uint8_t ResetConfiguration(const NavigationInitialization& init);

// `utcNow` is used only when `useDosTime` is set.
Payload EncodeNavigationInitialization(const NavigationInitialization& init, const std::tm& utcNow);

// ---------------------------------------------------------------- 130, 149
Payload EncodeSetAlmanac(const uint16_t (&table)[kCollectionSatellites][kAlmanacWords]);
Payload EncodeSetEphemeris(const uint16_t (&words)[kEphemerisWords]);

// ---------------------------------------------------------------- polls and fixed commands
Payload EncodePollSoftwareVersion();       // 132, 0
Payload EncodeSwitchToUser1Protocol();     // 135, 4
Payload EncodePollClockStatus();           // 144, 0
Payload EncodePollAlmanac();               // 146, 0
Payload EncodePollEphemeris();             // 147, 0, 0
Payload EncodePollNavigationParameters();  // 152, 0

// ---------------------------------------------------------------- 133
struct DgpsSource {
  uint8_t source = 2;  // 0 None, 1 WAAS, 2 external RTCM, 3 internal beacon
  bool autoFrequency = true;
  bool autoBitRate = true;
  uint32_t frequency = 300000;  // Hz
  std::string bitRate = "100";  // "50", "100" or "200"
};
Payload EncodeDgpsSource(const DgpsSource& value);

// ---------------------------------------------------------------- 134, 145
// The serial port dialog's four list texts.
struct SerialPortTexts {
  std::string baud;
  std::string dataBits;
  std::string stopBits;
  std::string parity;
};
struct SerialPortParameters {
  uint32_t baud = 0;
  uint8_t dataBits = 8;
  uint8_t stopBits = 1;
  uint8_t parity = 0;  // 0 none, 1 odd, 2 even
};
SerialPortParameters SerialPortFromTexts(const SerialPortTexts& texts);
Payload EncodeSetSerialPort(const SerialPortParameters& port);  // 134, main port
Payload EncodeSetDgpsPort(const SerialPortParameters& port);    // 145

// ---------------------------------------------------------------- 136
struct NavigationMode {
  bool enable3d = true;
  bool altitudeConstraint = true;
  int altitudeHoldMode = 0;   // 0 Automatic, 1 Always, 2 Disable Altitude Hold
  int altitudeSource = 0;     // radio index: 0 Last Computed, 1 Fixed to, 2 Dynamic Input
  int32_t fixedAltitude = 0;  // metres, -1000 to 10000
  int degradedMode = 1;       // 0 to 4
  uint8_t degradedTimeout = 60;
  uint8_t coastTimeout = 0;
  bool deadReckoning = true;
  uint8_t drTimeout = 30;
  bool trackSmoothing = false;
};
Payload EncodeNavigationMode(const NavigationMode& value);

// ---------------------------------------------------------------- 137, 138
struct DopMask {
  uint8_t dopMode = 4;  // 0 Auto PDOP/HDOP, 1 PDOP, 2 HDOP, 3 GDOP, 4 Do not use
  uint8_t pdop = 10;
  uint8_t hdop = 10;
  uint8_t gdop = 10;
};
Payload EncodeDopMask(const DopMask& value);

struct DgpsMode {
  uint8_t dgpsMode = 0;  // 0 Automatic, 1 Exclusive, 2 Never use, 3 Mixed
  uint8_t dgpsTimeout = 30;
};
Payload EncodeDgpsMode(const DgpsMode& value);

// ---------------------------------------------------------------- 139, 140, 143
struct ElevationMask {
  float trackingMask = 5.0f;    // degrees
  float navigationMask = 7.5f;  // degrees
};
// Degrees to the tenths sent on the wire, truncated toward zero; the factor is a
// hair above 10 so that 7.5 becomes 75 despite float rounding.
int16_t ElevationTenths(float degrees);
Payload EncodeElevationMask(const ElevationMask& value);

struct PowerMask {
  uint8_t trackingPowerMask = 28;    // dB-Hz
  uint8_t navigationPowerMask = 28;  // dB-Hz
};
Payload EncodePowerMask(const PowerMask& value);

struct StaticNavigation {
  uint8_t enable = 0;  // radio index: 0 Disable, 1 Enable
};
Payload EncodeStaticNavigation(const StaticNavigation& value);

// ---------------------------------------------------------------- 150
struct OperatingMode {
  int operatingMode = 0;       // 0 Normal, 1 Test 1, 2 Test 2; anything else sends nothing
  uint32_t period = 30;        // seconds, 1 to 60000
  uint32_t testSatellite = 6;  // 1 to 32
};
// Empty when no valid mode is selected.
Payload EncodeOperatingMode(const OperatingMode& value);

// ---------------------------------------------------------------- 151, 167
struct LowPower {
  int powerMode = 0;                // 0 Continuous, 1 DozeCycle, 2 Wake On Call
  std::string updateRate = "1";     // seconds, list text
  std::string onTime = "200";       // ms, list text
  uint32_t maxOffTime = 30000;      // ms
  uint32_t maxSearchTime = 120000;  // ms
};
extern const char kDozeCycleNotAcceptable[];
// The duty-cycle field in tenths of a percent for the selected mode.
uint16_t DozeCycleDutyCycle(const LowPower& value);
// False when the sender must show kDozeCycleNotAcceptable and run the dialog again.
bool DozeCycleAcceptable(const LowPower& value, int rxSoftwareGeneration);
// Updates 5 s or more apart are as slow as the serial watchdog; the sender then
// switches automatic generation detection off.
bool DozeCycleEndsAutoDetection(const LowPower& value);
Payload EncodeLowPower(const LowPower& value);     // 151
Payload EncodeLpAcqParams(const LowPower& value);  // 167
// What the DozeCycle command sends: 151, then 167 for generation 2.
std::vector<Payload> EncodeDozeCycle(const LowPower& value, int rxSoftwareGeneration);

// ---------------------------------------------------------------- 165 / 182
constexpr int kUartCount = 4;
struct UartRow {
  bool set = false;
  std::string protocol;
  std::string baud;
  std::string dataBits;
  std::string stopBits;
  std::string parity;
};
struct UartConfiguration {
  UartRow rows[kUartCount];
  int linkUart = 0;  // the receiver UART the PC is connected to
};
constexpr uint8_t kUartProtocolNoIo = 5;
// "Velk Binary" 0, "NMEA" 1, "ASCII" 2, "RTCM-DGPS" 3, "User 1" 4, "User 2" 6,
// "User 3" 7, "User 4" 8, "No I/O" and anything else 5.
uint8_t UartProtocolCode(const std::string& text);
// 165 for generation 2, else 182.
MessageId UartConfigurationId(int rxSoftwareGeneration);
Payload EncodeUartConfiguration(const UartConfiguration& value, int rxSoftwareGeneration);
// The baud rate sent for the UART the PC is linked to (0 when that row is not set,
// has no I/O or `linkUart` is out of range).
uint32_t UartLinkBaud(const UartConfiguration& value);

// ---------------------------------------------------------------- 166
struct MessageRate {
  bool sendNow = false;
  uint8_t messageId = 2;
  uint8_t rate = 1;  // seconds, 0 to 30
};
constexpr int kMessageRateEntries = 13;
// The combo entries, in list order.
extern const char* const kMessageRateEntryTexts[kMessageRateEntries];
// The identifier of list entry `index`; 2 when no entry is selected or out of range.
uint8_t MessageRateIdAt(int index);
Payload EncodeMessageRate(const MessageRate& value);
