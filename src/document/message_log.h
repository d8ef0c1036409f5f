// The message log: one line per received message of the selected types, free text
// lines from the receive path, and an auto-save every ten minutes. One object for the
// whole program; the desktop program opens files the settings dialog has prepared, the
// headless decoder writes to a stream or a file it names.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "document/data_source_settings.h"

class Profile;
class Clock;
class AppServices;
struct ProgramState;
struct MessageRecord;

class MessageLog {
 public:
  MessageLog(Profile& profile, const Clock& clock, ProgramState& state, AppServices* services);
  ~MessageLog();
  MessageLog(const MessageLog&) = delete;
  MessageLog& operator=(const MessageLog&) = delete;

  // The "Log File Settings" dialog, set by the desktop program. It closes any open log
  // first, saves the "Logging" settings and returns false when cancelled.
  std::function<bool()> settingsDialog;

  // Re-reads the settings, runs the dialog when asked, then opens the log file for
  // appending with other writers locked out. The file is not created here.
  bool Open(bool showDialog);
  // Writes the closing line and closes the file.
  void Close();

  void WriteText(const char* text);
  void WriteMessage(const MessageRecord& record);

  // Hands the buffered lines to the system once the oldest of them is kFlushAgeMs old, so
  // that a crash loses at most a second of log without a system call per line. Call it
  // at least every kFlushTickMs: the desktop program from a timer, corvane-log from its
  // loop (cheap when nothing is due). A failure found here or since the last call is
  // reported once through AppServices. Returns IsOpen().
  bool FlushIfDue();
  static constexpr int kFlushTickMs = 250;
  static constexpr int kFlushAgeMs = 250;

  // Why the last open or write failed: the file and the system's reason, one line.
  const std::string& LastError() const { return lastError_; }

  bool IsOpen() const { return isOpen_; }
  // How many times logging has ended by itself on a failed write, so that whoever shows
  // the log's state learns of each ending even if it never saw the log open.
  uint64_t Failures() const { return failures_; }
  // Local date ("%m/%d/%y") and time ("%H:%M:%S") of opening; empty while closed.
  const std::string& OpenDate() const { return openDate_; }
  const std::string& OpenTime() const { return openTime_; }
  const std::string& FileName() const { return fileName_; }
  const DataSourceSettings& Settings() const { return settings_; }

  // Headless use. A stream (stdout) is flushed but never closed by the log and is
  // flushed instead of auto-saved; the caller owns its buffering. OpenPath creates
  // or empties the file.
  bool OpenStream(std::FILE* stream, bool writeOpeningLine);
  bool OpenPath(const std::string& path, bool writeOpeningLine);
  void CloseHeadless(bool writeClosingLine);
  // Replaces the selection loaded from the settings, now and at every later open.
  void SetSelection(const int flags[256]);

 private:
  static constexpr int kAutoSaveSeconds = 600;

  void LoadSettings();
  // "" when opened, else the reason.
  std::string OpenLocked(const std::string& path, bool create);
  void Started(bool writeOpeningLine);
  bool Put(const char* data, size_t length);
  bool Release();
  // Ends logging after a failed write; `error` is the errno of the failure.
  void Fail(int error);
  // Cuts a partly written last line off what this log added to the file behind `fd`.
  void TrimToWholeLine(int fd) const;
  void ReportFailure();
  std::string Described(const std::string& reason) const;
  void AutoSave();
  void TakeDateAndTime(std::string& date, std::string& time) const;

  Profile& profile_;
  const Clock& clock_;
  ProgramState& state_;
  AppServices* services_;

  DataSourceSettings settings_;
  bool selectionOverridden_ = false;
  int selection_[256] = {};

  std::FILE* file_ = nullptr;
  bool ownsFile_ = false;  // false for a stream handed in
  bool streamHandedIn_ = false;  // its failures are said by whoever handed it in
  std::unique_ptr<char[]> buffer_;
  bool isOpen_ = false;
  std::time_t LastSaveTime = 0;
  std::string fileName_;
  std::string openDate_;
  std::string openTime_;
  std::string line_;
  long long startOffset_ = 0;  // where this log began writing in the file
  bool dirty_ = false;         // lines written since the last flush
  uint64_t dirtySinceMs_ = 0;
  std::string lastError_;
  bool failurePending_ = false;  // said at the next flush, open or close
  uint64_t failures_ = 0;
};
