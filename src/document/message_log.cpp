#include "document/message_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/app_services.h"
#include "platform/clock.h"
#include "platform/profile.h"
#include "protocol/log_formats.h"
#include "protocol/message_record.h"
#include "protocol/program_state.h"

namespace {

// Large enough that the headless decoder makes few system calls per megabyte.
constexpr size_t kBufferSize = 1 << 20;

}  // namespace

MessageLog::MessageLog(Profile& profile, const Clock& clock, ProgramState& state,
                       AppServices* services)
    : profile_(profile), clock_(clock), state_(state), services_(services) {}

MessageLog::~MessageLog() {
  // The shell closes the log with its closing line on exit; here only the data
  // already written is saved.
  if (isOpen_) Release();
}

void MessageLog::LoadSettings() {
  settings_.LoadDataSources(profile_, state_.developerOptions != 0);
  if (selectionOverridden_) {
    std::memcpy(settings_.LoggedMessages, selection_, sizeof selection_);
  }
}

void MessageLog::SetSelection(const int flags[256]) {
  std::memcpy(selection_, flags, sizeof selection_);
  selectionOverridden_ = true;
  std::memcpy(settings_.LoggedMessages, selection_, sizeof selection_);
}

bool MessageLog::Open(bool showDialog) {
  LoadSettings();
  if (showDialog) {
    if (!settingsDialog || !settingsDialog()) return false;
    LoadSettings();  // the dialog has saved the name and selection
  }
  // A second open would lose the first file's handle and lock.
  if (isOpen_) Close();
  if (!OpenLocked(settings_.LogFileName, false)) return false;
  Started(true);
  return isOpen_;
}

bool MessageLog::OpenStream(std::FILE* stream, bool writeOpeningLine) {
  if (stream == nullptr) return false;
  if (isOpen_) Close();
  LoadSettings();
  file_ = stream;
  ownsFile_ = false;
  fileName_.clear();
  Started(writeOpeningLine);
  return isOpen_;
}

bool MessageLog::OpenPath(const std::string& path, bool writeOpeningLine) {
  if (isOpen_) Close();
  LoadSettings();
  if (!OpenLocked(path, true)) return false;
  Started(writeOpeningLine);
  return isOpen_;
}

bool MessageLog::OpenLocked(const std::string& path, bool create) {
  if (path.empty()) return false;
  int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | (create ? O_CREAT : 0), 0666);
  if (fd < 0) return false;
  // Another writer holding the file keeps it to itself.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  struct stat info {};
  if (create && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    return false;
  }
  ::lseek(fd, 0, SEEK_END);  // fails harmlessly on devices and pipes
  std::FILE* file = ::fdopen(fd, "w");
  if (file == nullptr) {
    ::close(fd);
    return false;
  }
  if (!buffer_) buffer_.reset(new char[kBufferSize]);
  std::setvbuf(file, buffer_.get(), _IOFBF, kBufferSize);
  file_ = file;
  ownsFile_ = true;
  fileName_ = path;
  return true;
}

void MessageLog::Started(bool writeOpeningLine) {
  isOpen_ = true;
  LastSaveTime = clock_.Now();
  TakeDateAndTime(openDate_, openTime_);
  if (services_ != nullptr) services_->UpdateTitle();
  if (writeOpeningLine) {
    std::string text =
        "Corvane Demo Version 3.30a log file opened " + openDate_ + " at " + openTime_ + "\n\n";
    Put(text.data(), text.size());
  }
}

void MessageLog::TakeDateAndTime(std::string& date, std::string& time) const {
  std::tm now = clock_.LocalTime();
  char buffer[64];
  size_t n = std::strftime(buffer, sizeof buffer, "%m/%d/%y", &now);
  date.assign(buffer, n);
  n = std::strftime(buffer, sizeof buffer, "%H:%M:%S", &now);
  time.assign(buffer, n);
}

void MessageLog::Close() {
  CloseHeadless(true);
}

void MessageLog::CloseHeadless(bool writeClosingLine) {
  if (!isOpen_) return;
  if (writeClosingLine) {
    std::string date, time;
    TakeDateAndTime(date, time);
    std::string text = "\nLog file closed " + date + " at " + time + "\n\n";
    if (!Put(text.data(), text.size())) return;  // already closed by the failure
  }
  Release();
  isOpen_ = false;
  openDate_.clear();
  openTime_.clear();
  if (services_ != nullptr) services_->UpdateTitle();
}

void MessageLog::WriteText(const char* text) {
  if (!isOpen_ || text == nullptr) return;
  Put(text, std::strlen(text));
}

void MessageLog::WriteMessage(const MessageRecord& record) {
  if (!isOpen_ || settings_.LoggedMessages[record.type] == 0) return;
  LogFormatter format = LogFormatterFor(record.type);
  if (format != nullptr && format(record, state_, line_)) {
    line_.push_back('\n');
    if (!Put(line_.data(), line_.size())) return;
  }
  if (clock_.Now() - LastSaveTime >= kAutoSaveSeconds) AutoSave();
}

void MessageLog::AutoSave() {
  LastSaveTime = clock_.Now();
  if (!ownsFile_) {
    if (std::fflush(file_) != 0) Fail();
    return;
  }
  static const char kStart[] = "Start Auto-saving..\n";
  static const char kEnd[] = "End Auto-saving\n";
  if (!Put(kStart, sizeof kStart - 1)) return;
  // Closing is what puts the data on disk; the lock is given up for that moment.
  if (!Release() || !OpenLocked(fileName_, false)) {
    Fail();
    return;
  }
  Put(kEnd, sizeof kEnd - 1);
}

bool MessageLog::Put(const char* data, size_t length) {
  if (file_ == nullptr) return false;
  if (std::fwrite(data, 1, length, file_) != length) {
    Fail();
    return false;
  }
  return true;
}

bool MessageLog::Release() {
  if (file_ == nullptr) return true;
  bool ok = ownsFile_ ? std::fclose(file_) == 0 : std::fflush(file_) == 0;
  file_ = nullptr;
  ownsFile_ = false;
  return ok;
}

void MessageLog::Fail() {
  // A full disk or a vanished file ends logging; nothing more is written and the
  // title stops naming the log.
  Release();
  isOpen_ = false;
  openDate_.clear();
  openTime_.clear();
  if (services_ != nullptr) services_->UpdateTitle();
}
