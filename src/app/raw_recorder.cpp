/*
 * Start opens the file and installs a tap on the feed's open serial source. The tap and the
 * recorder share one Target. Stop releases the recorder's share, and a tap left on a source then
 * finds nothing to write to. The first failed write marks Target as failed, and after that no byte
 * is written.
 */
#include "app/raw_recorder.h"

#include "feeds/measured_feed.h"
#include "feeds/serial_source.h"

namespace {
CSerialSource* SerialOf(CMeasuredFeed* feed) {
  if (!feed) return nullptr;
  auto* serial = dynamic_cast<CSerialSource*>(feed->source.get());
  // Returns the serial source only while its port is open; any other source type, or a closed
  // port, gives null.
  return serial && serial->port.IsOpen() ? serial : nullptr;
}
}  // namespace

RawRecorder::~RawRecorder() {
  Stop();
}

bool RawRecorder::Start(const std::string& path, CMeasuredFeed& feed) {
  Stop();
  if (!SerialOf(&feed)) return false;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  target_ = std::make_shared<Target>();
  target_->file = file;
  path_ = path;
  Follow(&feed);
  return true;
}

bool RawRecorder::Stop() {
  if (!target_) return true;
  // A failure to close counts like a failed write, so Stop reports false for either one.
  if (target_->file && std::fclose(target_->file) != 0) target_->failed = true;
  target_->file = nullptr;
  const bool ok = !target_->failed;
  target_.reset();
  return ok;
}

void RawRecorder::Follow(CMeasuredFeed* feed) {
  if (!target_ || target_->failed) return;
  CSerialSource* serial = SerialOf(feed);
  if (!serial) return;
  std::weak_ptr<Target> weak = target_;
  // Any tap already on the source is replaced. The tap holds only a weak pointer, so it never
  // keeps a stopped recording alive.
  serial->onRawBytes = [weak](const uint8_t* bytes, int count) {
    if (std::shared_ptr<Target> target = weak.lock()) Write(*target, bytes, count);
  };
}

void RawRecorder::Write(Target& target, const uint8_t* bytes, int count) {
  if (!target.file || target.failed || count <= 0) return;
  const size_t n = static_cast<size_t>(count);
  // Flushed per chunk: the file is complete up to the last read even if the program
  // never gets to close it.
  if (std::fwrite(bytes, 1, n, target.file) != n || std::fflush(target.file) != 0) {
    target.failed = true;
  }
}
