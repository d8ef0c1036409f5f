// A file corvane-log writes (the log lines, or the capture of a live run), or standard
// output. Lines are buffered and handed to the system in pieces; the first write the
// system refuses is reported at once on stderr with the file and the reason, nothing
// more is written after it, and a file of lines is cut back to its last whole line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/types.h>

class OutputFile {
 public:
  // Lines reach the system at most this long after they were written here.
  static constexpr uint64_t kFlushMs = 500;

  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates or empties `path`, locked against other writers; "" for standard output.
  // `lines`: the content is text lines, so a failure cuts the file at a line end.
  // Returns "" or the error message.
  std::string Open(const std::string& path, bool lines);
  std::FILE* stream() const { return stream_; }
  bool IsOpen() const { return stream_ != nullptr; }
  bool Failed() const { return failed_; }

  // Hands what is buffered to the system when `nowMs` has reached the next flush time.
  void FlushIfDue(uint64_t nowMs);
  // Flushes and closes; false when anything failed to reach the file.
  bool Close();

 private:
  static ssize_t WriteThrough(void* cookie, const char* data, size_t size);
  static int CloseCookie(void* cookie);
  void Fail(int error);

  std::FILE* stream_ = nullptr;
  int fd_ = -1;
  bool ownsFd_ = false;
  bool regular_ = false;
  bool lines_ = false;
  bool failed_ = false;
  std::string name_;
  off_t written_ = 0;     // bytes the system has taken
  off_t wholeLines_ = 0;  // of those, up to the end of the last whole line
  uint64_t nextFlushMs_ = 0;
};
