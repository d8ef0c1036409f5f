#include "document/message_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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
  ReportFailure();
  const std::string reason = OpenLocked(settings_.LogFileName, false);
  if (!reason.empty()) {
    lastError_ = "Log file " + settings_.LogFileName + " cannot be opened: " + reason;
    if (services_ != nullptr) services_->MessageBox(lastError_, kBoxOk | kBoxIconExclamation);
    return false;
  }
  Started(true);
  return isOpen_;
}

bool MessageLog::OpenStream(std::FILE* stream, bool writeOpeningLine) {
  if (stream == nullptr) return false;
  if (isOpen_) Close();
  LoadSettings();
  file_ = stream;
  ownsFile_ = false;
  streamHandedIn_ = true;
  fileName_.clear();
  Started(writeOpeningLine);
  return isOpen_;
}

bool MessageLog::OpenPath(const std::string& path, bool writeOpeningLine) {
  if (isOpen_) Close();
  LoadSettings();
  const std::string reason = OpenLocked(path, true);
  if (!reason.empty()) {
    lastError_ = "Log file " + path + " cannot be opened: " + reason;
    return false;
  }
  Started(writeOpeningLine);
  return isOpen_;
}

std::string MessageLog::OpenLocked(const std::string& path, bool create) {
  if (path.empty()) return "no file name";
  // Read access too, to find the last whole line after a failed write; a file that may
  // only be written is still logged to.
  const int flags = O_CLOEXEC | (create ? O_CREAT : 0);
  int fd = ::open(path.c_str(), O_RDWR | flags, 0666);
  if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_WRONLY | flags, 0666);
  if (fd < 0) return std::strerror(errno);
  struct stat info {};
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  // Another writer holding the file keeps it to itself; it is locked before anything
  // in it is touched. A device (/dev/null, a terminal) is shared by every program on
  // the machine and is not ours to lock.
  if (regular && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    return error == EWOULDBLOCK ? "it is in use by another writer" : std::strerror(error);
  }
  if (create && regular && ::ftruncate(fd, 0) != 0) {
    const int error = errno;
    ::close(fd);
    return std::strerror(error);
  }
  const off_t end = ::lseek(fd, 0, SEEK_END);  // fails harmlessly on devices and pipes
  startOffset_ = end < 0 ? 0 : end;
  std::FILE* file = ::fdopen(fd, "w");
  if (file == nullptr) {
    const int error = errno;
    ::close(fd);
    return std::strerror(error);
  }
  if (!buffer_) buffer_.reset(new char[kBufferSize]);
  std::setvbuf(file, buffer_.get(), _IOFBF, kBufferSize);
  file_ = file;
  ownsFile_ = true;
  streamHandedIn_ = false;
  fileName_ = path;
  return "";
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
  if (isOpen_) {
    bool ok = true;
    if (writeClosingLine) {
      std::string date, time;
      TakeDateAndTime(date, time);
      std::string text = "\nLog file closed " + date + " at " + time + "\n\n";
      ok = Put(text.data(), text.size());  // a failure has closed the log already
    }
    if (ok && std::fflush(file_) != 0) {
      Fail(errno);
      ok = false;
    }
    if (ok) {
      if (!Release()) {
        Fail(errno);
      } else {
        isOpen_ = false;
        openDate_.clear();
        openTime_.clear();
        if (services_ != nullptr) services_->UpdateTitle();
      }
    }
  }
  ReportFailure();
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

bool MessageLog::FlushIfDue() {
  if (isOpen_ && dirty_ && clock_.NowMs() - dirtySinceMs_ >= static_cast<uint64_t>(kFlushAgeMs)) {
    dirty_ = false;
    if (std::fflush(file_) != 0) Fail(errno);
  }
  ReportFailure();
  return isOpen_;
}

void MessageLog::AutoSave() {
  LastSaveTime = clock_.Now();
  if (!ownsFile_) {
    dirty_ = false;
    if (std::fflush(file_) != 0) Fail(errno);
    return;
  }
  static const char kStart[] = "Start Auto-saving..\n";
  static const char kEnd[] = "End Auto-saving\n";
  if (!Put(kStart, sizeof kStart - 1)) return;
  if (std::fflush(file_) != 0) {
    Fail(errno);
    return;
  }
  // Closing is what puts the data on disk; the lock is given up for that moment.
  if (!Release()) {
    Fail(errno);
    return;
  }
  const std::string reason = OpenLocked(fileName_, false);
  if (!reason.empty()) {
    Fail(0);
    lastError_ = Described("cannot be reopened: " + reason);
    return;
  }
  Put(kEnd, sizeof kEnd - 1);
}

bool MessageLog::Put(const char* data, size_t length) {
  if (file_ == nullptr) return false;
  if (!dirty_) {
    dirty_ = true;
    dirtySinceMs_ = clock_.NowMs();
  }
  if (std::fwrite(data, 1, length, file_) != length) {
    Fail(errno);
    return false;
  }
  return true;
}

bool MessageLog::Release() {
  dirty_ = false;
  if (file_ == nullptr) return true;
  bool ok = ownsFile_ ? std::fclose(file_) == 0 : std::fflush(file_) == 0;
  file_ = nullptr;
  ownsFile_ = false;
  return ok;
}

std::string MessageLog::Described(const std::string& reason) const {
  const std::string name = fileName_.empty() ? std::string("standard output") : fileName_;
  return "Log file " + name + " " + reason + "; logging has stopped.";
}

void MessageLog::Fail(int error) {
  // A full disk or a vanished file ends logging; nothing more is written, the title
  // stops naming the log, and the user is told once, outside the receive path.
  lastError_ =
      Described(std::string("cannot be written: ") + std::strerror(error != 0 ? error : EIO));
  // A stream handed in is said by whoever handed it in, with its own name.
  failurePending_ = !streamHandedIn_;
  // The duplicate keeps the file and its lock while the buffer is dropped, so that the
  // file can still be cut back to its last whole line.
  const int kept = ownsFile_ && file_ != nullptr ? ::dup(fileno(file_)) : -1;
  Release();
  if (kept >= 0) {
    TrimToWholeLine(kept);
    ::close(kept);
  }
  isOpen_ = false;
  ++failures_;
  openDate_.clear();
  openTime_.clear();
  if (services_ != nullptr) services_->UpdateTitle();
}

void MessageLog::TrimToWholeLine(int fd) const {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return;
  const off_t start = static_cast<off_t>(startOffset_);
  char buffer[4096];
  for (off_t at = info.st_size; at > start;) {
    const size_t n = static_cast<size_t>(std::min<off_t>(sizeof buffer, at - start));
    at -= static_cast<off_t>(n);
    if (::pread(fd, buffer, n, at) != static_cast<ssize_t>(n)) return;
    for (size_t i = n; i-- > 0;) {
      if (buffer[i] == '\n') {
        const off_t whole = at + static_cast<off_t>(i) + 1;
        // Nothing more can be done when even this fails; the failure is being said.
        if (whole < info.st_size && ::ftruncate(fd, whole) != 0) return;
        return;
      }
    }
  }
  if (start < info.st_size && ::ftruncate(fd, start) != 0) return;
}

void MessageLog::ReportFailure() {
  if (!failurePending_) return;
  failurePending_ = false;
  if (services_ != nullptr) services_->MessageBox(lastError_, kBoxOk | kBoxIconExclamation);
}
