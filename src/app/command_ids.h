// Command ids of the main window's menus and tool bar. The view commands follow the
// view index table below, not numeric order.
#pragma once

namespace cmd {
// Setup
constexpr int kReceiverSoftware = 32832;
constexpr int kDataSourceSetup = 57601;
constexpr int kPreferences = 32830;
constexpr int kVelkProg = 32833;
constexpr int kAbout = 57664;
constexpr int kExit = 57665;
// View, by view index 0..9
constexpr int kViewCommands[10] = {32771, 32772, 32773, 32777, 32774,
                                   32775, 32776, 32778, 32779, 32780};
// Action
constexpr int kOpenDataSource = 32785;
constexpr int kOpenLogFile = 32786;
constexpr int kPauseDisplay = 32787;
constexpr int kInitializeDataSource = 32788;
constexpr int kSwitchToNmea = 32791;
constexpr int kSwitchToVelk = 32792;
constexpr int kSwitchToUser1 = 32793;
constexpr int kSetMainSerialPort = 32794;
constexpr int kSendBreak = 32795;
constexpr int kSetDgpsSerialPort = 32796;
constexpr int kSetAlmanac = 32797;
constexpr int kSetEphemeris = 32798;
constexpr int kSwitchOperatingMode = 32799;
constexpr int kDozeCycle = 32800;
constexpr int kSynchronize = 32801;
constexpr int kUartConfiguration = 32802;
constexpr int kMessageRate = 32804;
// Replay speed (our own ids)
constexpr int kReplaySpeed1 = 32840;
constexpr int kReplaySpeed10 = 32841;
constexpr int kReplaySpeed100 = 32842;
constexpr int kReplaySpeedMax = 32843;
// Raw recording of the serial bytes (our own id)
constexpr int kRecordRawData = 32844;
// NMEA over TCP and the session's track (our own ids)
constexpr int kNetworkOutput = 32845;
constexpr int kExportTrack = 32846;
// Navigation
constexpr int kModeControl = 32810;
constexpr int kDopMask = 32811;
constexpr int kDgpsMode = 32812;
constexpr int kElevationMask = 32813;
constexpr int kPowerMask = 32814;
constexpr int kStaticNavigation = 32815;
constexpr int kDgpsSource = 32816;
// Poll
constexpr int kPollSoftwareVersion = 32820;
constexpr int kPollClockStatus = 32821;
constexpr int kPollAlmanac = 32822;
constexpr int kPollEphemeris = 32823;
constexpr int kPollNavigationParameters = 32824;
// Window
constexpr int kWindowCascade = 57650;
constexpr int kWindowTile = 57651;
constexpr int kWindowArrange = 57649;
constexpr int kCloseAll = 32831;
}  // namespace cmd
