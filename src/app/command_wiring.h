// Connects the main frame's receiver commands to their dialogs and senders: every
// Action, Navigation and Poll item, the almanac and ephemeris files, the log file's
// settings dialog, the firmware upload tool and the raw data recording.
#pragma once

#include <string>

#include "app/raw_recorder.h"
#include "feeds/link_procedures.h"
#include "feeds/measured_feed.h"
#include "feeds/receiver_commands.h"

class AppServices;
class CMainFrame;
class Clock;
class Profile;
class ProgramCore;
class QDialog;
struct MonitorOptions;

class CommandWiring {
 public:
  CommandWiring(ProgramCore& core, Profile& profile, AppServices& services,
                const MonitorOptions& options, const Clock& clock);
  // Takes back the log's settings dialog, which would otherwise outlive the frame.
  ~CommandWiring();
  CommandWiring(const CommandWiring&) = delete;
  CommandWiring& operator=(const CommandWiring&) = delete;

  // Fills the frame's command handlers and hooks, and the log's settings dialog. The
  // frame must not outlive this object.
  void Install(CMainFrame& frame);

  RawRecorder& recorder() { return recorder_; }

  static const char kRawFileTitle[];    // "Specify a Name for the Raw Data File"
  static const char kRawFileFilter[];   // "Raw Data Files (*.bin)|*.bin|All Files (*.*)|*.*||"
  static const char kRawFileDefault[];  // "corvane.bin"
  static const char kRawWriteFailed[];  // "Raw data could not be written to:\n\n"

 private:
  // The measured feed of the frame's document; null without a document.
  CMeasuredFeed* Feed();
  bool Exec(QDialog& dialog);
  ReceiverCommands Commands(CMeasuredFeed& feed);
  LinkProcedures Link(CMeasuredFeed& feed);
  // Runs a dialog built from `args` and, when confirmed, sends what it gathered.
  template <typename Dialog, typename Send, typename... Args>
  void SendFromDialog(Send send, Args&&... args);
  // Adds a handler that runs `body` with the measured feed, skipped (with its dialog)
  // unless the receiver is on an open serial port; the recording follows a reopened
  // port afterwards.
  template <typename Body>
  void Add(int id, Body body);
  void InstallActions();
  void InstallNavigation();
  void InstallPolls();
  void InstallOthers();
  void ToggleRawRecording();
  void StopRawRecording();

  ProgramCore& core_;
  Profile& profile_;
  AppServices& services_;
  const MonitorOptions& options_;
  const Clock& clock_;
  CMainFrame* frame_ = nullptr;
  // Stands in for the document's feed when a collection completes after the document
  // went; writing the file needs no port.
  CMeasuredFeed spareFeed_;
  RawRecorder recorder_;
};
