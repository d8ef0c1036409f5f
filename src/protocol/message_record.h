// The receive record: the most recently decoded receiver message, one section per
// payload layout. Only the section of the current `type` holds data; every other
// section is zero. Numbers are in host order and raw units (scaling happens where a
// value is shown or logged).
#pragma once

#include <cstdint>

using MessageId = uint8_t;

constexpr int kTrackerChannels = 12;
constexpr int kFixSatellites = 12;
constexpr int kVisibleListEntries = 33;
constexpr int kErrorParameters = 60;
constexpr int kAlmanacWords = 14;
constexpr int kEphemerisWords = 45;
constexpr int kCollectionSatellites = 32;

// Ids 1 and 2.
struct NavigationSection {
  uint8_t id;
  int32_t x, y, z;              // ECEF metres
  int16_t vx, vy, vz;           // 1/8 m/s
  uint8_t Mode1;
  uint8_t hdop;                 // x 0.2
  uint8_t Mode2;
  uint16_t week;
  uint32_t tow;                 // hundredths of a second
  uint8_t satellitesInFix;
  uint8_t satellites[kFixSatellites];  // 0 = empty slot
};

struct TrackerChannel {
  uint8_t satellite;  // 0 = channel idle
  uint8_t azimuth;    // x 1.5 degrees
  uint8_t elevation;  // x 0.5 degrees
  uint16_t state;
  uint8_t cno[10];
  uint8_t AverageCNo;
};

// Ids 3, 4 and 23 share this section; 23 leaves week and tow at 0.
struct TrackerSection {
  uint8_t id;
  uint16_t week;
  uint32_t tow;
  uint8_t channelCount;  // as sent; consumers walk all 12 slots
  TrackerChannel channels[kTrackerChannels];
};

// Id 5. The fields carry no names of their own: each is named by its payload offset.
struct RawTrackSection {
  uint8_t id;
  int32_t at1;
  int16_t at5;
  int16_t at7;
  int32_t at9;
  int16_t at13;
  int16_t at15;
  int32_t at17, at21, at25, at29;
  int16_t at33;
  uint8_t at35[10];
  uint8_t at45;
  uint8_t at46;
  int16_t at47;
  int16_t at49;
};

// Id 6.
struct SoftwareVersionSection {
  uint8_t id;
  char text[21];  // 20 characters and a terminating zero
};

// Id 7. Kept in this order, identifier last.
struct ClockStatusSection {
  uint16_t week;
  uint32_t tow;
  uint8_t svCount;
  uint32_t drift;       // Hz
  uint32_t bias;        // ns
  uint32_t estGpsTime;  // ms
  uint8_t id;
};

// Id 8.
struct SubframeSection {
  uint8_t id;
  uint8_t channel;
  uint8_t satellite;
  uint32_t words[10];
};

// Id 9, in payload order.
struct ThroughputSection {
  uint8_t id;
  uint16_t segStatMax;
  uint16_t latency;
  uint16_t aveTrkTime;
  uint16_t navComplete;  // ms
};

// Id 10.
struct ErrorSection {
  uint8_t id;
  uint16_t code;
  uint16_t count;  // stored as at most 60
  uint32_t params[kErrorParameters];
};

// Ids 11 and 12.
struct AckSection {
  uint8_t id;
  uint8_t commandId;
};

struct VisibleEntry {
  uint8_t satellite;
  int16_t azimuth;    // degrees
  int16_t elevation;  // degrees
};

// Id 13.
struct VisibleListSection {
  uint8_t id;
  uint8_t count;  // at most 33
  VisibleEntry entries[kVisibleListEntries];
};

// Id 14.
struct AlmanacSection {
  uint8_t id;
  uint8_t satellite;
  uint16_t words[kAlmanacWords];
};

// Id 15.
struct EphemerisSection {
  uint8_t id;
  uint8_t satellite;
  uint16_t words[kEphemerisWords];
};

// Id 17: the data bytes as uppercase hexadecimal text. A payload holds at most 252
// data bytes, so 504 digits and a zero always fit.
struct RawDgpsSection {
  uint8_t id;
  char hex[2 * 255 + 1];
};

// Id 18.
struct OkToSendSection {
  uint8_t id;
  uint8_t flag;
};

// Id 19, generation 1 (24 bytes).
struct RxMgrShortSection {
  uint8_t id;
  uint8_t altConstraint;
  uint8_t altMode;
  uint8_t altSource;
  int16_t altitude;
  uint8_t degradedMode;
  uint8_t degradedTimeout;
  uint8_t drTimeout;
  uint8_t trackSmoothMode;
  uint8_t dopMaskMode;
  uint8_t dgpsMode;
  uint8_t dgpsTimeout;
  int16_t elevMask;  // tenths of a degree
  uint8_t powerMask;
  int16_t editResidualThreshold;
  uint8_t steadyDetectThreshold;  // tenths of m/s^2
  uint8_t staticNavThreshold;     // tenths of m/s
  uint8_t lpState;
  uint8_t lpDutyCycle;
  int16_t lpOnTime;  // ms
};

// Id 19, generation 2 (65 bytes). `storedN` fields are kept but never shown.
struct RxMgrLongSection {
  uint8_t id;
  uint32_t stored1;
  uint8_t altMode;
  uint8_t altSource;
  int16_t altitude;
  uint8_t degradedMode;
  uint8_t degradedTimeout;
  uint8_t drTimeout;
  uint8_t trkSmoothMode;
  uint8_t staticNav;
  uint8_t threeSvLsq;
  uint32_t stored15;
  uint8_t dopMaskMode;
  int16_t elevMask;  // tenths of a degree
  uint8_t pwrMask;
  uint32_t stored23;
  uint8_t dgpsSrc;
  uint8_t dgpsMode;
  uint8_t dgpsTimeout;
  uint32_t stored30;
  uint8_t wakeOnCall;
  uint32_t lpOnTime;      // ms
  uint32_t lpCyclePeriod; // ms
  uint8_t userTasks;
  uint32_t userTaskPeriod;
  uint8_t dozeCycle;
  uint32_t maxAcqTime;  // ms
  uint32_t maxOffTime;  // ms
  uint32_t stored57;
  uint32_t stored61;
};

// Id 27: the satellite numbers together, then the corrections together.
struct DgpsStatusSection {
  uint8_t id;
  uint8_t source;
  uint32_t frequency;  // Hz
  uint8_t bitRate;
  uint8_t status;
  int32_t magnitude;
  int16_t strength;  // dB
  int16_t snr;       // dB
  uint8_t satellites[12];
  int16_t corrections[12];  // hundredths of a metre
};

// Development messages 28 to 31: fields named by payload offset.
struct Dev28Section {
  uint8_t id;
  uint8_t at1;
  uint32_t at2;
  uint8_t at6;
  double at7;
  double at15;
  float at23;
  double at27;
  uint16_t at35;
  uint8_t at37;
  uint8_t at38[10];
  uint16_t at48;
  uint16_t at50;
  int16_t at52;
  uint8_t at54;
  uint8_t at55;
};

struct Dev29Section {
  uint8_t id;
  int16_t at1;
  int16_t at3;
  uint8_t at5;
  float at6[5];
};

struct Dev30Section {
  uint8_t id;
  uint8_t at1;
  double at2;
  double at10[3];
  double at34[3];
  double at58;
  float at66;
  uint8_t at70;
  float at71[3];
};

struct Dev31Section {
  uint8_t id;
  uint8_t at1, at2, at3;
  float at4;
  uint8_t at8;
  int16_t at9[3];
  uint8_t at15, at16;
  int16_t at17[3];
  uint8_t at23;
  int16_t at24, at26, at28;
  uint8_t at30;
  int16_t at31;
  uint8_t at33;
  int16_t at34;
  uint8_t at36;
  int16_t at37;
  double at39[3];
  uint8_t at63;
  double at64;
  int16_t at72;
  uint8_t at74;
  double at75;
  uint8_t at83;
};

struct MessageRecord {
  // Every byte zero, padding included, so that sections compare byte for byte and a
  // copied record carries no stray bytes.
  MessageRecord();

  MessageId type;  // 0 after reset, 255 for text

  NavigationSection navigation;
  TrackerSection tracker;
  RawTrackSection rawTrack;
  SoftwareVersionSection softwareVersion;
  ClockStatusSection clockStatus;
  SubframeSection subframe;
  ThroughputSection throughput;
  ErrorSection error;
  AckSection ack;
  AckSection nak;
  VisibleListSection visibleList;
  AlmanacSection almanac;
  EphemerisSection ephemeris;
  RawDgpsSection rawDgps;
  OkToSendSection okToSend;
  RxMgrShortSection rxMgrShort;
  RxMgrLongSection rxMgrLong;
  DgpsStatusSection dgpsStatus;
  Dev28Section dev28;
  Dev29Section dev29;
  Dev30Section dev30;
  Dev31Section dev31;

  // The week and time-of-week references exist only for ids 1 to 4. They are
  // derived from `type` rather than stored, so a copied record never points into
  // another record.
  bool HasTime() const { return type >= 1 && type <= 4; }
  uint16_t Week() const;  // 0 when HasTime() is false
  uint32_t Tow() const;   // 0 when HasTime() is false

  // Zeros the section that belongs to `type` (both forms for 19) and sets `type` to 0.
  void ClearCurrent();
  // Makes this record equal to `from`, which keeps to the rule above, by clearing this
  // record's section and copying only the section of `from`'s type.
  void CopyCurrentFrom(const MessageRecord& from);
};
