/*
 * Tests DataSourceSettings, which reads and writes its members through an INI Profile, one Load
 * and Save method per settings group. Loads set every member either from its key or from a
 * default. SaveDataSources and SaveLogging also send kSettingsSaved through an optional services
 * pointer. Each test starts from Scrambled values, so a member that a load skipped shows up as a
 * mismatch. The tests cover defaults, lenient number parsing, fixed number formats, the
 * 256-character logging string, full round trips, and keys written in other letter cases.
 */
#include "document/data_source_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_app_services.h"
#include "platform/ini_profile.h"
#include "temp_dir.h"

namespace {

class DataSourceSettingsTest : public ::testing::Test {
 protected:
  TempDir dir_;
  std::string path_ = dir_.File("corvane.ini");

  // These seven loaders reach every member that FreshProfileGivesEveryDefault checks, including
  // the logging and receiver-init members, although LoadLogging and LoadReceiverInit are not
  // called here.
  static DataSourceSettings LoadAll(const Profile& profile, bool developer = false) {
    DataSourceSettings s;
    s.LoadDataSources(profile, developer);
    s.LoadMapView(profile);
    s.LoadGeneral(profile);
    s.LoadSignalView(profile);
    s.LoadRadarView(profile);
    s.LoadRandomData(profile);
    s.LoadFileData(profile);
    return s;
  }
  static int LoggedCount(const DataSourceSettings& s) {
    int n = 0;
    // Counts the nonzero flags among the 256 message ids.
    for (int flag : s.LoggedMessages) n += flag != 0;
    return n;
  }
};

// Start from a record whose every member differs from the defaults, so a load that
// skipped a key would show.
DataSourceSettings Scrambled() {
  DataSourceSettings s;
  s.DataSource = 0;
  s.SuppliedData = 0;
  s.RandomData = 1;
  s.UseTrue = s.TrueSource = s.UseMeas = 9;
  s.MeasSource = 9;
  s.TrueFileName = s.TrueSerialPort = s.TrueSerialBaud = s.TrueWeekNo = s.TrueTOW = "x";
  s.MeasBFileName = s.MeasBFileType = s.MeasSerialPort = s.MeasSerialBaud = "x";
  s.MeasSerialDBits = s.MeasSerialParity = s.MeasSerialSBits = s.LogFileName = "x";
  s.MeasNBO = s.MeasRI = 9;
  // Every flag is on, so a load has to clear flags as well as set them.
  for (int& flag : s.LoggedMessages) flag = 1;
  s.InitX = s.InitY = s.InitZ = s.InitClock = s.InitTOW = 9;
  s.UseDOSTime = s.InitWeekNo = s.Channels = s.ResetMode = 9;
  s.EnableRawTrackMessages = s.EnableDebugMessages = s.EnableDebugNMEA = 9;
  s.MapFileName = "x";
  s.MapScale = s.RadarOuterVelocity = 9.0;
  s.MapCenterFixed = s.Debug = s.SignalGraphType = s.RadarOrientation = 9;
  s.RadarOuterPosition = s.TimerDelay = s.ExternalTimer = 9;
  return s;
}

TEST_F(DataSourceSettingsTest, FreshProfileGivesEveryDefault) {
  // The profile file does not exist yet, so every key is missing and each member must take its
  // default.
  IniProfile profile(path_);
  DataSourceSettings s = Scrambled();
  s.LoadDataSources(profile, false);
  s.LoadMapView(profile);
  s.LoadGeneral(profile);
  s.LoadSignalView(profile);
  s.LoadRadarView(profile);
  s.LoadRandomData(profile);
  s.LoadFileData(profile);

  // DataSource 1 sets SuppliedData to 1 and RandomData to 0. Both are derived from DataSource
  // rather than read from keys of their own.
  EXPECT_EQ(s.DataSource, 1);
  EXPECT_EQ(s.SuppliedData, 1);
  EXPECT_EQ(s.RandomData, 0);
  EXPECT_EQ(s.UseTrue, 0);
  EXPECT_EQ(s.TrueSource, 0);
  EXPECT_EQ(s.TrueFileName, "");
  EXPECT_EQ(s.TrueSerialPort, "");
  EXPECT_EQ(s.TrueSerialBaud, "");
  EXPECT_EQ(s.TrueWeekNo, "");
  EXPECT_EQ(s.TrueTOW, "");
  EXPECT_EQ(s.UseMeas, 0);
  EXPECT_EQ(s.MeasSource, 1);
  EXPECT_EQ(s.MeasBFileName, "");
  EXPECT_EQ(s.MeasBFileType, "Hex");
  EXPECT_EQ(s.MeasSerialPort, "COM1");
  EXPECT_EQ(s.MeasSerialBaud, "19200");
  EXPECT_EQ(s.MeasSerialDBits, "8");
  EXPECT_EQ(s.MeasSerialParity, "NONE");
  EXPECT_EQ(s.MeasSerialSBits, "1");
  EXPECT_EQ(s.MeasNBO, 1);
  EXPECT_EQ(s.MeasRI, 1);
  EXPECT_EQ(s.LogFileName, "corvane.gps");
  // Outside developer mode, the default log selection is message 2 only.
  EXPECT_EQ(LoggedCount(s), 1);
  EXPECT_EQ(s.LoggedMessages[2], 1);
  EXPECT_EQ(s.InitX, 0);
  EXPECT_EQ(s.InitY, 0);
  EXPECT_EQ(s.InitZ, 0);
  EXPECT_EQ(s.InitClock, 0);
  EXPECT_EQ(s.InitTOW, 0);
  EXPECT_EQ(s.UseDOSTime, 0);
  EXPECT_EQ(s.InitWeekNo, 0);
  EXPECT_EQ(s.Channels, 0);
  EXPECT_EQ(s.ResetMode, 0);
  EXPECT_EQ(s.EnableRawTrackMessages, 0);
  EXPECT_EQ(s.EnableDebugMessages, 0);
  EXPECT_EQ(s.EnableDebugNMEA, 0);
  EXPECT_EQ(s.MapFileName, "ring30.smp");
  EXPECT_DOUBLE_EQ(s.MapScale, 0.5);
  EXPECT_EQ(s.MapCenterFixed, 0);
  EXPECT_EQ(s.Debug, 0);
  EXPECT_EQ(s.SignalGraphType, 0);
  EXPECT_EQ(s.RadarOrientation, 0);
  EXPECT_DOUBLE_EQ(s.RadarOuterVelocity, 4.0);
  EXPECT_EQ(s.RadarOuterPosition, 20);
  EXPECT_EQ(s.TimerDelay, 1000);
  EXPECT_EQ(s.ExternalTimer, 0);
}

TEST_F(DataSourceSettingsTest, RandomDataIsAnyDataSourceButOne) {
  IniProfile profile(path_);
  // SuppliedData is 1 only when DataSource is exactly 1. Zero, 2 or a negative value all select
  // random data.
  for (int value : {0, 2, -1}) {
    ASSERT_TRUE(profile.WriteInt("Data Sources", "DataSource", value));
    DataSourceSettings s;
    s.LoadDataSources(profile, false);
    EXPECT_EQ(s.SuppliedData, 0) << value;
    EXPECT_EQ(s.RandomData, 1) << value;
  }
}

// Logging/Messages is used only when it is at least 255 characters long; shorter text or a missing
// key falls back to the default, which is {2} normally and {2, 4, 5, 255} in developer mode. Each
// position turns its id on only when its character is '1'.
TEST_F(DataSourceSettingsTest, MessagesSelection) {
  struct Case {
    const char* what;
    std::string text;
    bool developer;
    std::vector<int> logged;
  };
  std::string ones255(255, '1');
  std::string pattern(256, '0');
  pattern[0] = pattern[7] = pattern[255] = '1';
  pattern[8] = 'x';  // anything but "1" is off
  const Case cases[] = {
      {"200 characters are ignored", std::string(200, '1'), false, {2}},
      {"254 characters are ignored", std::string(254, '1'), false, {2}},
      {"short text, developer default", "1", true, {2, 4, 5, 255}},
      {"missing, developer default", "", true, {2, 4, 5, 255}},
      {"255 characters leave 255 off", ones255, false, {}},
      {"256 characters are taken as they are", pattern, true, {0, 7, 255}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    IniProfile profile(dir.File("p.ini"));
    // An empty text stands for a key that was never written.
    if (!c.text.empty()) {
      ASSERT_TRUE(profile.WriteText("Logging", "Messages", c.text));
    }
    DataSourceSettings s = Scrambled();
    s.LoadLogging(profile, c.developer);
    // A 255-character string sets ids 0 to 254. It is checked by count, and id 255 has no
    // character, so it stays off.
    if (c.text == ones255) {
      EXPECT_EQ(LoggedCount(s), 255) << c.what;
      EXPECT_EQ(s.LoggedMessages[255], 0) << c.what;
      continue;
    }
    std::vector<int> logged;
    for (int id = 0; id < 256; ++id)
      if (s.LoggedMessages[id]) logged.push_back(id);
    EXPECT_EQ(logged, c.logged) << c.what;
  }
}

TEST_F(DataSourceSettingsTest, SaveLoggingDropsOldKeysAndTellsTheMainWindow) {
  // The profile starts with the older per-message section, one key per id, alongside a FileName to
  // be overwritten.
  dir_.Write("corvane.ini", "[Logged Messages]\n0=1\n2=1\n255=0\n[Logging]\nFileName=old.gps\n");
  IniProfile profile(path_);
  DataSourceSettings s;
  s.LogFileName = "new.gps";
  s.LoggedMessages[2] = 1;
  s.LoggedMessages[41] = 1;
  FakeAppServices services;
  // Saving removes the keys from the old per-message section and writes all 256 flags as one
  // string of '0' and '1' plus the file name. It sends kSettingsSaved exactly once.
  s.SaveLogging(profile, &services);

  EXPECT_EQ(services.sent, std::vector<int>{kSettingsSaved});
  IniProfile reread(path_);
  for (const char* key : {"0", "2", "255"})
    EXPECT_EQ(reread.GetText("Logged Messages", key, "gone"), "gone") << key;
  std::string expected(256, '0');
  expected[2] = expected[41] = '1';
  EXPECT_EQ(reread.GetText("Logging", "Messages", ""), expected);
  EXPECT_EQ(reread.GetText("Logging", "FileName", ""), "new.gps");

  s.SaveLogging(profile, nullptr);  // without services nothing is sent, and nothing breaks
  EXPECT_EQ(services.sent.size(), 1u);
}

TEST_F(DataSourceSettingsTest, SaveDataSourcesTellsTheMainWindow) {
  IniProfile profile(path_);
  FakeAppServices services;
  DataSourceSettings().SaveDataSources(profile, &services);
  EXPECT_EQ(services.sent, std::vector<int>{kSettingsSaved});
  DataSourceSettings().SaveDataSources(profile, nullptr);
  EXPECT_EQ(services.sent.size(), 1u);
}

TEST_F(DataSourceSettingsTest, TextNumbersConvertLeniently) {
  // Numbers are read from the leading numeric part of the text. " 2.5km" gives 2.5; text with no
  // number, or an empty value, gives 0; "-2682000.9" becomes -2682000 in an integer member; and
  // "+5000000000" is kept whole in InitZ.
  dir_.Write("corvane.ini",
             "[Map View]\nScale=abc\n"
             "[Radar View]\nOuter Radius Velocity= 2.5km\n"
             "[ReceiverInit]\nX=-2682000.9\nY=abc\nZ=+5000000000\nClock=95000x\nTOW=\n");
  IniProfile profile(path_);
  DataSourceSettings s = Scrambled();
  s.LoadMapView(profile);
  s.LoadRadarView(profile);
  s.LoadReceiverInit(profile);
  EXPECT_EQ(s.MapScale, 0.0);
  EXPECT_DOUBLE_EQ(s.RadarOuterVelocity, 2.5);
  EXPECT_EQ(s.InitX, -2682000);
  EXPECT_EQ(s.InitY, 0);
  EXPECT_EQ(s.InitZ, 5000000000L);
  EXPECT_EQ(s.InitClock, 95000);
  EXPECT_EQ(s.InitTOW, 0);
}

// Doubles are written with two decimals (0.125 as "0.12", 12.345678 as "12.35") and integers in
// plain form. Debug is not written by any of these saves.
TEST_F(DataSourceSettingsTest, NumbersAreWrittenInTheirFormats) {
  IniProfile profile(path_);
  DataSourceSettings s;
  s.MapScale = 0.125;
  s.RadarOuterVelocity = 12.345678;
  s.InitX = -2682000;
  s.InitTOW = 36000000;
  s.SaveMapView(profile);
  s.SaveRadarView(profile);
  s.SaveReceiverInit(profile);
  IniProfile reread(path_);
  EXPECT_EQ(reread.GetText("Map View", "Scale", ""), "0.12");
  EXPECT_EQ(reread.GetText("Radar View", "Outer Radius Velocity", ""), "12.35");
  EXPECT_EQ(reread.GetText("ReceiverInit", "X", ""), "-2682000");
  EXPECT_EQ(reread.GetText("ReceiverInit", "TOW", ""), "36000000");
  EXPECT_EQ(reread.GetText("General", "Debug", "never written"), "never written");
}

TEST_F(DataSourceSettingsTest, EveryGroupRoundTrips) {
  // Every group is saved and then read back through a second profile object. Members left at
  // Scrambled's values, such as UseTrue at 9, must also survive the round trip.
  DataSourceSettings out = Scrambled();
  out.DataSource = 0;
  out.TrueFileName = "truth.pos";
  out.TrueSerialPort = "COM4";
  out.TrueSerialBaud = "9600";
  out.TrueWeekNo = "1150";
  out.TrueTOW = "3600";
  // A path containing a space and slashes, and a device path as a serial port, must come back
  // unchanged.
  out.MeasBFileName = "/data/run 1.csv";
  out.MeasBFileType = "CSV";
  out.MeasSerialPort = "/dev/pts/7";
  out.MeasSerialBaud = "38400";
  out.MeasSerialDBits = "7";
  out.MeasSerialParity = "EVEN";
  out.MeasSerialSBits = "2";
  out.LogFileName = "run.gps";
  // Every third id is on, so both states appear across the whole range.
  for (int id = 0; id < 256; ++id) out.LoggedMessages[id] = id % 3 == 0;
  out.InitX = -2682000;
  out.InitY = -4324000;
  out.InitZ = 3793000;
  out.InitClock = 96000;
  out.InitTOW = 60479900;
  out.MapFileName = "city.smp";
  out.MapScale = 2.25;
  out.RadarOuterVelocity = 8.5;
  out.Debug = 0;  // read only: never written, so it reads back as its default

  IniProfile profile(path_);
  out.SaveDataSources(profile, nullptr);
  out.SaveReceiverInit(profile);
  out.SaveLogging(profile, nullptr);
  out.SaveMapView(profile);
  out.SaveSignalView(profile);
  out.SaveRadarView(profile);
  out.SaveRandomData(profile);
  out.SaveFileData(profile);

  IniProfile reread(path_);
  DataSourceSettings in = LoadAll(reread);
  EXPECT_EQ(in.DataSource, 0);
  EXPECT_EQ(in.SuppliedData, 0);
  EXPECT_EQ(in.RandomData, 1);
  EXPECT_EQ(in.UseTrue, out.UseTrue);
  EXPECT_EQ(in.TrueSource, out.TrueSource);
  EXPECT_EQ(in.TrueFileName, out.TrueFileName);
  EXPECT_EQ(in.TrueSerialPort, out.TrueSerialPort);
  EXPECT_EQ(in.TrueSerialBaud, out.TrueSerialBaud);
  EXPECT_EQ(in.TrueWeekNo, out.TrueWeekNo);
  EXPECT_EQ(in.TrueTOW, out.TrueTOW);
  EXPECT_EQ(in.UseMeas, out.UseMeas);
  EXPECT_EQ(in.MeasSource, out.MeasSource);
  EXPECT_EQ(in.MeasBFileName, out.MeasBFileName);
  EXPECT_EQ(in.MeasBFileType, out.MeasBFileType);
  EXPECT_EQ(in.MeasSerialPort, out.MeasSerialPort);
  EXPECT_EQ(in.MeasSerialBaud, out.MeasSerialBaud);
  EXPECT_EQ(in.MeasSerialDBits, out.MeasSerialDBits);
  EXPECT_EQ(in.MeasSerialParity, out.MeasSerialParity);
  EXPECT_EQ(in.MeasSerialSBits, out.MeasSerialSBits);
  EXPECT_EQ(in.MeasNBO, out.MeasNBO);
  EXPECT_EQ(in.MeasRI, out.MeasRI);
  EXPECT_EQ(in.LogFileName, out.LogFileName);
  for (int id = 0; id < 256; ++id) EXPECT_EQ(in.LoggedMessages[id], out.LoggedMessages[id]) << id;
  EXPECT_EQ(in.InitX, out.InitX);
  EXPECT_EQ(in.InitY, out.InitY);
  EXPECT_EQ(in.InitZ, out.InitZ);
  EXPECT_EQ(in.InitClock, out.InitClock);
  EXPECT_EQ(in.UseDOSTime, out.UseDOSTime);
  EXPECT_EQ(in.InitWeekNo, out.InitWeekNo);
  EXPECT_EQ(in.InitTOW, out.InitTOW);
  EXPECT_EQ(in.Channels, out.Channels);
  EXPECT_EQ(in.ResetMode, out.ResetMode);
  EXPECT_EQ(in.EnableRawTrackMessages, out.EnableRawTrackMessages);
  EXPECT_EQ(in.EnableDebugMessages, out.EnableDebugMessages);
  EXPECT_EQ(in.EnableDebugNMEA, out.EnableDebugNMEA);
  EXPECT_EQ(in.MapFileName, out.MapFileName);
  EXPECT_DOUBLE_EQ(in.MapScale, out.MapScale);
  EXPECT_EQ(in.MapCenterFixed, out.MapCenterFixed);
  EXPECT_EQ(in.Debug, 0);
  EXPECT_EQ(in.SignalGraphType, out.SignalGraphType);
  EXPECT_EQ(in.RadarOrientation, out.RadarOrientation);
  EXPECT_DOUBLE_EQ(in.RadarOuterVelocity, out.RadarOuterVelocity);
  EXPECT_EQ(in.RadarOuterPosition, out.RadarOuterPosition);
  EXPECT_EQ(in.TimerDelay, out.TimerDelay);
  EXPECT_EQ(in.ExternalTimer, out.ExternalTimer);
}

TEST_F(DataSourceSettingsTest, ReadsWhatOlderProfilesWrote) {
  // Section and key names match regardless of letter case. A value such as "N" is kept exactly as
  // written.
  dir_.Write("corvane.ini",
             "[data sources]\ndatasource=1\nMEASSERIALPORT=COM2\nMeasSerialParity=N\n"
             "[general]\ndebug=3\n");
  IniProfile profile(path_);
  DataSourceSettings s = LoadAll(profile);
  EXPECT_EQ(s.SuppliedData, 1);
  EXPECT_EQ(s.MeasSerialPort, "COM2");
  EXPECT_EQ(s.MeasSerialParity, "N");
  EXPECT_EQ(s.Debug, 3);
}

}  // namespace
