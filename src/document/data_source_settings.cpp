/*
 * Moves the settings structure's groups to and from the profile: each Load reads one section's
 * keys with defaults and each Save writes the same keys back. Numbers that may not fit an int, or
 * that have fractions, pass through the profile as text. That text is parsed and formatted here
 * without the C locale, so a stored value reads back the same on any desktop. LoadDataSources also
 * reloads the logging and receiver-initialisation groups, while SaveDataSources writes only its
 * own section. The two savers that take services notify the main frame after writing. Callers load
 * just the sections they use.
 */
#include "document/data_source_settings.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <string>

#include "platform/app_services.h"
#include "platform/profile.h"

namespace {

// Section names shared by the loaders and savers below; the smaller groups name their section
// inline.
const char kDataSources[] = "Data Sources";
const char kReceiverInit[] = "ReceiverInit";
const char kLogging[] = "Logging";
const char kLoggedMessages[] = "Logged Messages";
const char kMapView[] = "Map View";
const char kRadarView[] = "Radar View";

// Only these four characters are skipped before a number; any other leading character, such as a
// letter, leaves no digits to read and the result is 0.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Leading decimal integer of a text, 0 when there is none; saturates at the long range.
long TextToLong(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  // Only '-' makes the value negative; a '+' is consumed and otherwise ignored.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  unsigned long magnitude = 0;
  const unsigned long limit = static_cast<unsigned long>(LONG_MAX) + 1UL;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + static_cast<unsigned long>(text[i] - '0');
    if (magnitude > limit) magnitude = limit;
  }
  // LONG_MIN has no positive counterpart, so the magnitude one past LONG_MAX maps to it directly
  // instead of going through negation.
  if (negative) return magnitude == limit ? LONG_MIN : -static_cast<long>(magnitude);
  return magnitude > static_cast<unsigned long>(LONG_MAX) ? LONG_MAX : static_cast<long>(magnitude);
}

// Leading decimal number of a text, 0 when there is none. Independent of the C locale,
// so a profile reads the same whatever the desktop's decimal separator is.
double TextToDouble(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  // std::from_chars rejects a leading plus sign, so it is skipped here; a leading minus is left
  // for from_chars to read.
  if (i < text.size() && text[i] == '+') ++i;
  double value = 0.0;
  const char* first = text.data() + i;
  auto result = std::from_chars(first, text.data() + text.size(), value);
  // Text with no digits, a value out of the double range, or a spelled-out infinity or NaN all
  // give 0.
  if (result.ec != std::errc() || !std::isfinite(value)) return 0.0;
  return value;
}

// "%.2f" in the C locale.
std::string TwoDecimals(double value) {
  // Fixed notation of the largest double needs 309 integer digits; with sign, point and two
  // decimals that fits in 400 characters.
  char buffer[400];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  if (result.ec != std::errc()) return "0.00";
  return std::string(buffer, result.ptr);
}

}  // namespace

void DataSourceSettings::LoadDataSources(const Profile& profile, bool developerOptions) {
  DataSource = profile.GetInt(kDataSources, "DataSource", 1);
  // The two flags are derived, not read from the profile: 1 means supplied data, and any other
  // stored value counts as random data.
  SuppliedData = DataSource == 1;
  RandomData = DataSource != 1;
  UseTrue = profile.GetInt(kDataSources, "UseTrue", 0);
  TrueSource = profile.GetInt(kDataSources, "TrueSource", 0);
  TrueFileName = profile.GetText(kDataSources, "TrueFileName", "");
  TrueSerialPort = profile.GetText(kDataSources, "TrueSerialPort", "");
  TrueSerialBaud = profile.GetText(kDataSources, "TrueSerialBaud", "");
  TrueWeekNo = profile.GetText(kDataSources, "TrueWeekNo", "");
  TrueTOW = profile.GetText(kDataSources, "TrueTOW", "");
  UseMeas = profile.GetInt(kDataSources, "UseMeas", 0);
  MeasSource = profile.GetInt(kDataSources, "MeasSource", 1);
  MeasBFileName = profile.GetText(kDataSources, "MeasBFileName", "");
  MeasBFileType = profile.GetText(kDataSources, "MeasBFileType", "Hex");
  MeasSerialPort = profile.GetText(kDataSources, "MeasSerialPort", "COM1");
  MeasSerialBaud = profile.GetText(kDataSources, "MeasSerialBaud", "19200");
  MeasSerialDBits = profile.GetText(kDataSources, "MeasSerialDBits", "8");
  MeasSerialParity = profile.GetText(kDataSources, "MeasSerialParity", "NONE");
  MeasSerialSBits = profile.GetText(kDataSources, "MeasSerialSBits", "1");
  MeasNBO = profile.GetInt(kDataSources, "MeasNBO", 1);
  MeasRI = profile.GetInt(kDataSources, "MeasRI", 1);
  // Loading this group also refreshes logging and then receiver initialisation. SaveDataSources
  // writes neither, so those groups need their own savers.
  LoadLogging(profile, developerOptions);
  LoadReceiverInit(profile);
}

void DataSourceSettings::SaveDataSources(Profile& profile, AppServices* services) const {
  profile.WriteInt(kDataSources, "DataSource", DataSource);
  profile.WriteInt(kDataSources, "UseTrue", UseTrue);
  profile.WriteInt(kDataSources, "TrueSource", TrueSource);
  profile.WriteText(kDataSources, "TrueFileName", TrueFileName);
  profile.WriteText(kDataSources, "TrueSerialPort", TrueSerialPort);
  profile.WriteText(kDataSources, "TrueSerialBaud", TrueSerialBaud);
  profile.WriteText(kDataSources, "TrueWeekNo", TrueWeekNo);
  profile.WriteText(kDataSources, "TrueTOW", TrueTOW);
  profile.WriteInt(kDataSources, "UseMeas", UseMeas);
  profile.WriteInt(kDataSources, "MeasSource", MeasSource);
  profile.WriteText(kDataSources, "MeasBFileName", MeasBFileName);
  profile.WriteText(kDataSources, "MeasBFileType", MeasBFileType);
  profile.WriteText(kDataSources, "MeasSerialPort", MeasSerialPort);
  profile.WriteText(kDataSources, "MeasSerialBaud", MeasSerialBaud);
  profile.WriteText(kDataSources, "MeasSerialDBits", MeasSerialDBits);
  profile.WriteText(kDataSources, "MeasSerialParity", MeasSerialParity);
  profile.WriteText(kDataSources, "MeasSerialSBits", MeasSerialSBits);
  profile.WriteInt(kDataSources, "MeasNBO", MeasNBO);
  profile.WriteInt(kDataSources, "MeasRI", MeasRI);
  // The main frame is told only when services are given; a null pointer saves without notice.
  if (services) services->SendToMainFrame(kSettingsSaved);
}

void DataSourceSettings::LoadReceiverInit(const Profile& profile) {
  // Coordinates, clock and time of week are stored as text and parsed as long. A blank or missing
  // key gives 0, and values beyond the int range are kept. std::to_string writes them back in the
  // same form.
  InitX = TextToLong(profile.GetText(kReceiverInit, "X", ""));
  InitY = TextToLong(profile.GetText(kReceiverInit, "Y", ""));
  InitZ = TextToLong(profile.GetText(kReceiverInit, "Z", ""));
  InitClock = TextToLong(profile.GetText(kReceiverInit, "Clock", ""));
  UseDOSTime = profile.GetInt(kReceiverInit, "UseDOSTime", 0);
  InitWeekNo = profile.GetInt(kReceiverInit, "WeekNo", 0);
  InitTOW = TextToLong(profile.GetText(kReceiverInit, "TOW", ""));
  Channels = profile.GetInt(kReceiverInit, "Channels", 0);
  ResetMode = profile.GetInt(kReceiverInit, "ResetMode", 0);
  EnableRawTrackMessages = profile.GetInt(kReceiverInit, "EnableRawTrackMessages", 0);
  EnableDebugMessages = profile.GetInt(kReceiverInit, "EnableDebugMessages", 0);
  EnableDebugNMEA = profile.GetInt(kReceiverInit, "EnableDebugNMEA", 0);
}

void DataSourceSettings::SaveReceiverInit(Profile& profile) const {
  profile.WriteText(kReceiverInit, "X", std::to_string(InitX));
  profile.WriteText(kReceiverInit, "Y", std::to_string(InitY));
  profile.WriteText(kReceiverInit, "Z", std::to_string(InitZ));
  profile.WriteText(kReceiverInit, "Clock", std::to_string(InitClock));
  profile.WriteInt(kReceiverInit, "UseDOSTime", UseDOSTime);
  profile.WriteInt(kReceiverInit, "WeekNo", InitWeekNo);
  profile.WriteText(kReceiverInit, "TOW", std::to_string(InitTOW));
  profile.WriteInt(kReceiverInit, "Channels", Channels);
  profile.WriteInt(kReceiverInit, "ResetMode", ResetMode);
  profile.WriteInt(kReceiverInit, "EnableRawTrackMessages", EnableRawTrackMessages);
  profile.WriteInt(kReceiverInit, "EnableDebugMessages", EnableDebugMessages);
  profile.WriteInt(kReceiverInit, "EnableDebugNMEA", EnableDebugNMEA);
}

void DataSourceSettings::LoadLogging(const Profile& profile, bool developerOptions) {
  LogFileName = profile.GetText(kLogging, "FileName", "corvane.gps");
  const std::string flags = profile.GetText(kLogging, "Messages", "");
  // A selection shorter than 255 characters, the empty default included, is treated as absent.
  // Every message is turned off and the default set is applied instead.
  if (flags.size() < 255) {
    for (int& flag : LoggedMessages) flag = 0;
    LoggedMessages[2] = 1;
    if (developerOptions) LoggedMessages[4] = LoggedMessages[5] = LoggedMessages[255] = 1;
    return;
  }
  // Character i stands for message id i, and only '1' turns it on; a 255-character text leaves
  // message 255 off. Example: "001" followed by zeros enables message 2 alone.
  for (size_t i = 0; i < 256; ++i) LoggedMessages[i] = i < flags.size() && flags[i] == '1';
}

void DataSourceSettings::SaveLogging(Profile& profile, AppServices* services) const {
  profile.WriteText(kLogging, "FileName", LogFileName);
  std::string flags;
  flags.reserve(256);
  for (int id = 0; id < 256; ++id) {
    // The per-id keys of the Logged Messages section are deleted as the packed string is built.
    // After a save, the 256-character Messages value is the only selection in the profile.
    profile.DeleteKey(kLoggedMessages, std::to_string(id));
    flags += LoggedMessages[id] ? '1' : '0';
  }
  profile.WriteText(kLogging, "Messages", flags);
  if (services) services->SendToMainFrame(kSettingsSaved);
}

void DataSourceSettings::LoadMapView(const Profile& profile) {
  MapFileName = profile.GetText(kMapView, "Filename", "ring30.smp");
  // Read as text through the locale-independent parser, so a stored value that cannot be parsed
  // gives 0.
  MapScale = TextToDouble(profile.GetText(kMapView, "Scale", "0.5"));
  MapCenterFixed = profile.GetInt(kMapView, "Center Fixed", 0);
}

void DataSourceSettings::SaveMapView(Profile& profile) const {
  profile.WriteText(kMapView, "Filename", MapFileName);
  // Saved with two decimals, so a scale of 0.333 reads back as 0.33.
  profile.WriteText(kMapView, "Scale", TwoDecimals(MapScale));
  profile.WriteInt(kMapView, "Center Fixed", MapCenterFixed);
}

void DataSourceSettings::LoadGeneral(const Profile& profile) {
  Debug = profile.GetInt("General", "Debug", 0);
}

void DataSourceSettings::LoadSignalView(const Profile& profile) {
  SignalGraphType = profile.GetInt("Signal View", "Graph Type", 0);
}

void DataSourceSettings::SaveSignalView(Profile& profile) const {
  profile.WriteInt("Signal View", "Graph Type", SignalGraphType);
}

void DataSourceSettings::LoadRadarView(const Profile& profile) {
  RadarOrientation = profile.GetInt(kRadarView, "Orientation", 0);
  // Same text round trip as the map scale: read locale-independently and stored with two decimals.
  RadarOuterVelocity = TextToDouble(profile.GetText(kRadarView, "Outer Radius Velocity", "4.0"));
  RadarOuterPosition = profile.GetInt(kRadarView, "Outer Radius Position", 20);
}

void DataSourceSettings::SaveRadarView(Profile& profile) const {
  profile.WriteInt(kRadarView, "Orientation", RadarOrientation);
  profile.WriteText(kRadarView, "Outer Radius Velocity", TwoDecimals(RadarOuterVelocity));
  profile.WriteInt(kRadarView, "Outer Radius Position", RadarOuterPosition);
}

void DataSourceSettings::LoadRandomData(const Profile& profile) {
  TimerDelay = profile.GetInt("Random Data", "Timer Delay", 1000);
}

void DataSourceSettings::SaveRandomData(Profile& profile) const {
  profile.WriteInt("Random Data", "Timer Delay", TimerDelay);
}

void DataSourceSettings::LoadFileData(const Profile& profile) {
  ExternalTimer = profile.GetInt("File Data", "External Timer", 0);
}

void DataSourceSettings::SaveFileData(Profile& profile) const {
  profile.WriteInt("File Data", "External Timer", ExternalTimer);
}
