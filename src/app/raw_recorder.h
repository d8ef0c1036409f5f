// Records every byte the measured feed's serial source reads, unchanged, into a file
// that the binary file replay (and corvane-log) can play back later. The link commands
// replace the serial source when they reopen the port, so the owner calls Follow after
// each of them to keep the new source recording.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

class CMeasuredFeed;

class RawRecorder {
 public:
  RawRecorder() = default;
  ~RawRecorder();
  RawRecorder(const RawRecorder&) = delete;
  RawRecorder& operator=(const RawRecorder&) = delete;

  // Creates (or empties) `path` and taps the feed's serial source. False, with
  // nothing recording, when the file cannot be created or there is no serial source.
  bool Start(const std::string& path, CMeasuredFeed& feed);
  // Closes the file; false when a write or the closing failed. Sources still holding
  // the tap write nothing more.
  bool Stop();
  // Taps the feed's current serial source; nothing when not recording.
  void Follow(CMeasuredFeed* feed);
  // Recording, and no write has failed yet.
  bool Recording() const { return target_ && !target_->failed; }
  // A recording is open, possibly with a failed write; Stop closes it.
  bool Active() const { return target_ != nullptr; }
  // The file of the recording in progress, or of the last one.
  const std::string& path() const { return path_; }

 private:
  // Shared with the taps, so that a source outliving the recording, or a recording
  // outliving its source, never reaches a closed file.
  struct Target {
    std::FILE* file = nullptr;
    bool failed = false;
  };
  static void Write(Target& target, const uint8_t* bytes, int count);

  std::shared_ptr<Target> target_;
  std::string path_;
};
