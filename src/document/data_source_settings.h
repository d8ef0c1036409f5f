// In-memory copy of the settings. Every user keeps its own and reloads the groups it
// needs before acting; there is no global cache.
#pragma once

#include <string>

class Profile;
class AppServices;

struct DataSourceSettings {
  int DataSource = 1;  // 0 random data, 1 supplied data (file or serial)
  int SuppliedData = 1;
  int RandomData = 0;
  int UseTrue = 0;
  int TrueSource = 0;  // 0 file, 1 serial port
  std::string TrueFileName;
  std::string TrueSerialPort;
  std::string TrueSerialBaud;
  std::string TrueWeekNo;
  std::string TrueTOW;
  int UseMeas = 0;
  int MeasSource = 1;  // 0 file, 1 serial port
  std::string MeasBFileName;
  std::string MeasBFileType = "Hex";
  std::string MeasSerialPort = "COM1";
  std::string MeasSerialBaud = "19200";
  std::string MeasSerialDBits = "8";
  std::string MeasSerialParity = "NONE";
  std::string MeasSerialSBits = "1";
  int MeasNBO = 1;
  std::string LogFileName = "corvane.gps";
  int MeasRI = 1;
  int LoggedMessages[256] = {};
  long InitX = 0, InitY = 0, InitZ = 0;
  long InitClock = 0;
  int UseDOSTime = 0;
  int InitWeekNo = 0;
  long InitTOW = 0;
  int Channels = 0;
  int ResetMode = 0;
  int EnableRawTrackMessages = 0;
  int EnableDebugMessages = 0;
  int EnableDebugNMEA = 0;
  std::string MapFileName = "ring30.smp";
  double MapScale = 0.5;
  int MapCenterFixed = 0;
  int Debug = 0;
  int SignalGraphType = 0;
  int RadarOrientation = 0;
  double RadarOuterVelocity = 4.0;
  int RadarOuterPosition = 20;
  int TimerDelay = 1000;
  int ExternalTimer = 0;

  // Load groups. `developerOptions` picks the default log selection (2, 4, 5 and 255
  // instead of 2 alone).
  void LoadDataSources(const Profile& profile, bool developerOptions);
  void LoadReceiverInit(const Profile& profile);
  void LoadLogging(const Profile& profile, bool developerOptions);
  void LoadMapView(const Profile& profile);
  void LoadGeneral(const Profile& profile);
  void LoadSignalView(const Profile& profile);
  void LoadRadarView(const Profile& profile);
  void LoadRandomData(const Profile& profile);
  void LoadFileData(const Profile& profile);

  // Save groups. Those that tell the main window (1033, sent) take the services.
  void SaveDataSources(Profile& profile, AppServices* services) const;
  void SaveReceiverInit(Profile& profile) const;
  void SaveLogging(Profile& profile, AppServices* services) const;
  void SaveMapView(Profile& profile) const;
  void SaveSignalView(Profile& profile) const;
  void SaveRadarView(Profile& profile) const;
  void SaveRandomData(Profile& profile) const;
  void SaveFileData(Profile& profile) const;
};
