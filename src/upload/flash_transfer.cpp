/*
 * Uploads receiver software over a serial port on a worker thread. Start opens the wanted files,
 * checks every S-record file whole and opens the port, all on the caller's thread, then launches
 * Run. Run sends the flash update request where it applies, switches baud, and sends the boot
 * loader and boot files, the target loader and the target file in turn, waiting for a reply line
 * after each S-record. The worker reports only through status_ under mutex_: SetText and Show
 * write it, and Snapshot copies it out. Finish closes the port and files and clears running on
 * every exit.
 */
#include "upload/flash_transfer.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>

#include "upload/srecord_file_check.h"
#include "upload/srecord_reader.h"

namespace {

// Texts handed to Show; several are shared by the S-record path and the binary path.
const char kCannotReceiveFromUart[] = "Error.. Cannot receive from UART";
const char kIncorrectReceptionFromUart[] = "Error.. Incorrect reception from UART";
const char kBadTransfer[] = "Error.. Bad S-record transfer.. Try Upload again.";
const char kCannotReceiveFromFile[] = "Error.. Cannot receive from file";
const char kIncorrectReceptionFromFile[] = "Error.. Incorrect reception from file";
const char kCannotTransmit[] = "Error.. Cannot transmit to UART";
const char kIncorrectTransmission[] = "Error.. Incorrect transmission to UART";
const char kReplyTimeout[] = "Error.. Timeout in receiving from UART";
const char kTargetLoaderFailed[] = "Error.. Incorrect upload of target loader file";

// Short enough that a reply is picked up within a few milliseconds of arriving.
constexpr int kInputPollStepMs = 2;
// Each read waits at most this long before the time-out is looked at again.
constexpr int kReadSliceMs = 1000;
// How long the last record may take to leave before the port is purged and closed.
constexpr int kDrainLimitMs = 1000;
// Polling step while draining, so at most about 100 pauses fit within kDrainLimitMs.
constexpr int kDrainStepMs = 10;

class SleepingWaiter : public FlashTransfer::Waiter {
 public:
  void WaitForInput(SerialPort& port, int ms) override {
    using std::chrono::steady_clock;
    const auto end = steady_clock::now() + std::chrono::milliseconds(ms);
    // A negative count also ends the wait, and AwaitReply then reports the failure.
    while (port.BytesWaitingIn() == 0) {
      const auto now = steady_clock::now();
      if (now >= end) return;
      std::this_thread::sleep_for(
          std::min<steady_clock::duration>(std::chrono::milliseconds(kInputPollStepMs), end - now));
    }
  }
  void Pause(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

uint64_t FileSize(std::FILE* file) {
  struct stat st {};
  // Returns 0 when fstat fails. The file then counts as empty, so no percentages are shown and a
  // binary loader goes out as header and trailer only.
  if (fstat(fileno(file), &st) != 0 || st.st_size < 0) return 0;
  return static_cast<uint64_t>(st.st_size);
}

}  // namespace

void FlashTransfer::FileCloser::operator()(std::FILE* f) const {
  std::fclose(f);
}

// When no waiter is given, waiter_ binds to *ownWaiter_, so ownWaiter_ must be initialized before
// waiter_.
FlashTransfer::FlashTransfer(SerialPort& port, const Clock& clock, Waiter* waiter)
    : port_(port),
      clock_(clock),
      ownWaiter_(waiter ? nullptr : new SleepingWaiter),
      waiter_(waiter ? *waiter : *ownWaiter_) {}

FlashTransfer::~FlashTransfer() {
  // The worker sees the stop only at its next record or loader byte, so this can block for a whole
  // reply time-out or WaitSeconds pause.
  RequestStop();
  Join();
}

std::string FlashTransfer::Start(const Settings& settings) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Checked under the lock. settings_ and the files are touched only after this, while no worker
    // runs.
    if (status_.running) return "Cannot start.. Still uploading";
  }
  Join();  // a worker that has finished but was not collected yet

  settings_ = settings;
  const bool bootFiles = settings.updateBoot;
  // A second-generation receiver with targetOnly set gets no target loader. A second-generation
  // loader is binary, so records is false and it skips the S-record check.
  const bool targetLoader = !(settings.secondGeneration && settings.targetOnly);
  struct {
    bool wanted;
    bool records;  // S-records, as opposed to the binary loader
    const std::string& name;
    File* file;
    const char* error;
    const char* kind;
  } files[] = {
      {bootFiles, true, settings.bootLoaderFile, &bootLoader_,
       "Error.. Cannot open boot loader file", "boot loader file"},
      {bootFiles, true, settings.bootFile, &boot_, "Error.. Cannot open boot file", "boot file"},
      {targetLoader, !settings.secondGeneration, settings.targetLoaderFile, &targetLoader_,
       "Error.. Cannot open target loader file", "target loader file"},
      {true, true, settings.targetFile, &target_, "Error.. Cannot open target file", "target file"},
  };
  for (auto& f : files) {
    if (!f.wanted) continue;
    f.file->reset(std::fopen(f.name.c_str(), "rb"));
    if (!*f.file) {
      // Finish closes the files opened so far; the port is not open yet.
      Finish();
      return f.error;
    }
  }
  // Every file is checked whole before the receiver is put into flash-update mode: a
  // bad record found half way would leave it with neither old nor new software.
  for (auto& f : files) {
    if (!f.wanted || !f.records) continue;
    const SRecordFileCheck check = CheckSRecordFile(f.file->get());
    if (!check.ok) {
      Finish();
      // The message names the kind of file and the file name, then the line number and the
      // checker's reason.
      return std::string("Error.. Bad ") + f.kind + ", nothing was sent\n\n" + f.name + "\nline " +
             std::to_string(check.line) + ": " + check.reason;
    }
  }
  std::string error = port_.Open(settings.portName, settings.baud);
  if (!error.empty()) {
    Finish();
    return error;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // running is set only once every check has passed, so a failed Start leaves the transfer idle.
    status_.running = true;
    status_.stopRequested = false;
  }
  worker_ = std::thread(&FlashTransfer::Run, this);
  return "";
}

void FlashTransfer::RequestStop() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (status_.running) status_.stopRequested = true;
}

FlashTransfer::Status FlashTransfer::Snapshot() {
  std::lock_guard<std::mutex> lock(mutex_);
  Status copy = status_;
  // Each message is handed out once: the copy keeps it and status_ drops it.
  status_.dirty = false;
  status_.messages.clear();
  return copy;
}

void FlashTransfer::Join() {
  if (worker_.joinable()) worker_.join();
}

void FlashTransfer::Run() {
  const Settings& s = settings_;
  // Only a valid first-generation target gets the flash update request, and a failed request ends
  // the run.
  if (s.validTarget && !s.secondGeneration && !FlashUpdate()) return Finish();
  if (!port_.SetBaud(kUploadBaud)) {
    Show("Error.. Cannot change UART baud rate to 38400 for uploading");
    return Finish();
  }
  if (s.updateBoot && !s.secondGeneration) {
    WaitSeconds(3);
    // Boot loader and target loader records wait up to 20 s for their reply; boot and target
    // records wait 40 s.
    if (SendFile(
            bootLoader_.get(), 20,
            {"Transmitting boot loader s-records..", "Finished transmitting boot loader s-records",
             "Error.. Incorrect upload of boot loader file", TextLine::kStatus}) !=
        FileResult::kDone) {
      return Finish();
    }
    WaitSeconds(1);
    if (SendFile(boot_.get(), 40,
                 {"Transmitting boot s-records..", "Finished transmitting boot s-records",
                  "Error.. Incorrect upload of boot file", TextLine::kStatus}) !=
        FileResult::kDone) {
      return Finish();
    }
    WaitSeconds(3);
  }
  if (!s.secondGeneration) {
    WaitSeconds(1);
    if (SendFile(targetLoader_.get(), 20,
                 {"Transmitting target loader s-records..",
                  "Finished transmitting target loader s-records", kTargetLoaderFailed,
                  TextLine::kStatus}) != FileResult::kDone) {
      return Finish();
    }
  } else if (!s.targetOnly) {
    WaitSeconds(1);
    // Second generation: the binary loader is sent unless only the target is wanted.
    if (!SendTargetLoaderBinary()) return Finish();
  }
  WaitSeconds(1);
  // The target's done text goes to the progress line. A stopped or failed send skips the final
  // message but still reaches Finish.
  if (SendFile(target_.get(), 40,
               {"Transmitting target s-records..", "Finished transmitting target s-records",
                "Error.. Incorrect upload of target file", TextLine::kProgress}) ==
      FileResult::kDone) {
    Show("Finished uploading target software");
  }
  Finish();
}

bool FlashTransfer::FlashUpdate() {
  SetText(TextLine::kStatus, "Transmitting Flash Update..");
  // Purged first so a stale reply line cannot answer the request, and purged again after it.
  port_.Purge();
  Reply reply = Reply::kFailed;
  if (port_.Write(kFlashUpdateFrame.data(), kFlashUpdateFrame.size()) ==
      static_cast<int>(kFlashUpdateFrame.size())) {
    reply = AwaitReply(5);
  }
  port_.Purge();
  WaitSeconds(1);
  // kFailed covers a short write of the request as well as a read error.
  if (reply == Reply::kFailed || reply == Reply::kRejected) {
    Show("Error.. Flash Update not acknowledged");
    return false;
  }
  // The receiver may still answer to the old protocol; a silent one is not fatal.
  SetText(TextLine::kStatus, reply == Reply::kAcknowledged ? "Flash Update acknowledged"
                                                           : "Flash Update not acknowledged");
  return true;
}

bool FlashTransfer::SendTargetLoaderBinary() {
  std::FILE* file = targetLoader_.get();
  const uint64_t length = FileSize(file);
  SetText(TextLine::kStatus, "Transmitting target loader binary file..");
  SetText(TextLine::kProgress, "0%");
  if (length > 0xFFFFFFFFu) {  // the header has 32 bits for it
    Show(kIncorrectReceptionFromFile);
    Show(kTargetLoaderFailed);
    return false;
  }
  // Two fixed bytes, then the length big-endian: 70000 bytes (0x11170) gives 00 01 11 70.
  const uint8_t header[6] = {0x53,
                             0x00,
                             static_cast<uint8_t>(length >> 24),
                             static_cast<uint8_t>(length >> 16),
                             static_cast<uint8_t>(length >> 8),
                             static_cast<uint8_t>(length)};
  if (!WriteAll(header, sizeof header)) {
    Show(kTargetLoaderFailed);
    return false;
  }
  int shown = 0;
  for (uint64_t sent = 0; sent < length; ++sent) {
    // Stop is checked before every byte, and a stop returns without a message.
    if (StopRequested()) return false;
    int c = std::fgetc(file);
    if (c == EOF) {
      // A read error and a file shorter than fstat reported get different messages.
      Show(std::ferror(file) ? kCannotReceiveFromFile : kIncorrectReceptionFromFile);
      Show(kTargetLoaderFailed);
      return false;
    }
    const uint8_t byte = static_cast<uint8_t>(c);
    if (!WriteAll(&byte, 1)) {
      Show(kTargetLoaderFailed);
      return false;
    }
    ShowPercent(sent + 1, length, &shown);
  }
  const uint8_t trailer[4] = {0, 0, 0, 0};
  if (!WriteAll(trailer, sizeof trailer)) {
    Show(kTargetLoaderFailed);
    return false;
  }
  SetText(TextLine::kStatus, "Finished transmitting target loader s-records");
  return true;
}

FlashTransfer::FileResult FlashTransfer::SendFile(std::FILE* file, int timeoutSeconds,
                                                  const FileTexts& texts) {
  const uint64_t size = FileSize(file);
  SetText(TextLine::kStatus, texts.start);
  SetText(TextLine::kProgress, "0%");
  uint64_t sent = 0;
  int shown = 0;
  RecordResult result;
  for (;;) {
    // A stop leaves without a message, unlike a failed record.
    if (StopRequested()) return FileResult::kStopped;
    result = SendRecord(file, timeoutSeconds, &sent);
    if (result != RecordResult::kRecordDone) break;
    ShowPercent(sent, size, &shown);
  }
  if (result != RecordResult::kFileDone) {
    Show(texts.error);
    return FileResult::kFailed;
  }
  // Sets the last figure after the end record, which ShowPercent never saw. For the target file
  // the done text then overwrites it, because its doneLine is the progress line.
  if (size > 0) SetText(TextLine::kProgress, std::to_string(sent * 100 / size) + "%");
  SetText(texts.doneLine, texts.done);
  return FileResult::kDone;
}

FlashTransfer::RecordResult FlashTransfer::SendRecord(std::FILE* file, int timeoutSeconds,
                                                      uint64_t* bytesSent) {
  SRecord record;
  // A new reader is built for every record, so only the FILE position carries over from one record
  // to the next.
  switch (SRecordReader(file).Next(&record)) {
    case SRecordReader::Result::kRecord:
      break;
    case SRecordReader::Result::kReadError:
      Show(kCannotReceiveFromFile);
      return RecordResult::kFailed;
    case SRecordReader::Result::kShortRead:
    case SRecordReader::Result::kMalformed:
      // A record that does not end its line where its count says would reach the
      // receiver torn apart (and a data digit could pass for an end record).
      Show(kIncorrectReceptionFromFile);
      return RecordResult::kFailed;
  }
  const int written =
      port_.Write(reinterpret_cast<const uint8_t*>(record.text.data()), record.text.size());
  if (written < 0) {
    Show(kCannotTransmit);
    return RecordResult::kFailed;
  }
  if (static_cast<size_t>(written) != record.text.size()) {
    Show(kIncorrectTransmission);
    return RecordResult::kFailed;
  }
  // Counted as the file holds it, so that a file with bare line feeds still ends at 100%.
  *bytesSent += record.fileBytes;
  // The end record gets no reply wait; the file counts as done once that record is written.
  if (SRecordReader::EndsFile(record.type)) return RecordResult::kFileDone;
  switch (AwaitReply(timeoutSeconds)) {
    case Reply::kAcknowledged:
      return RecordResult::kRecordDone;
    case Reply::kTimedOut:
      Show(kReplyTimeout);
      return RecordResult::kFailed;
    // Both cases have already shown their message inside AwaitReply.
    case Reply::kRejected:
    case Reply::kFailed:
      break;
  }
  return RecordResult::kFailed;
}

FlashTransfer::Reply FlashTransfer::AwaitReply(int timeoutSeconds) {
  const uint64_t start = clock_.NowMs();
  const uint64_t limit = static_cast<uint64_t>(timeoutSeconds) * 1000;
  // Holds the current line. When it fills, the line restarts at the front and keeps only what
  // follows.
  std::array<char, kReplyLineLimit> line;
  size_t count = 0;
  for (;;) {
    const int waiting = port_.BytesWaitingIn();
    if (waiting < 0) {
      Show(kCannotReceiveFromUart);
      return Reply::kFailed;
    }
    int got = 0;
    if (waiting > 0) {
      uint8_t byte = 0;
      got = port_.Read(&byte, 1);
      if (got < 0) {
        Show(kCannotReceiveFromUart);
        return Reply::kFailed;
      }
      if (got > 1) {
        Show(kIncorrectReceptionFromUart);
        return Reply::kFailed;
      }
      if (got == 1 && byte == '\n') {
        // "S", the code and the CR stand right before the line feed.
        if (count >= 3 && line[count - 3] == 'S' && line[count - 1] == '\r') {
          const char code = line[count - 2];
          // S5 or SA before CR LF acknowledges and SE rejects; any other line is dropped and the
          // wait goes on.
          if (code == '5' || code == 'A') return Reply::kAcknowledged;
          if (code == 'E') {
            Show(kBadTransfer);
            return Reply::kRejected;
          }
        }
        count = 0;
      } else if (got == 1) {
        if (count == line.size()) count = 0;
        line[count++] = static_cast<char>(byte);
      }
    }
    // Checked after the byte is handled, so a reply completed in the same pass wins over the
    // time-out.
    const uint64_t elapsed = clock_.NowMs() - start;
    if (elapsed > limit) return Reply::kTimedOut;
    if (got == 0) {
      // Waits at most 1000 ms and never past limit + 1. With a 20 s timeout and 19500 ms gone it
      // waits 501 ms, and the next pass sees 20001 > 20000.
      waiter_.WaitForInput(port_,
                           static_cast<int>(std::min<uint64_t>(kReadSliceMs, limit - elapsed + 1)));
    }
  }
}

bool FlashTransfer::WriteAll(const uint8_t* bytes, size_t count) {
  const int written = port_.Write(bytes, count);
  if (written < 0) {
    Show(kCannotTransmit);
    return false;
  }
  if (static_cast<size_t>(written) != count) {
    Show(kIncorrectTransmission);
    return false;
  }
  return true;
}

void FlashTransfer::WaitSeconds(int seconds) {
  const uint64_t start = clock_.NowMs();
  const uint64_t limit = static_cast<uint64_t>(seconds) * 1000;
  // Usually one pause of limit + 1 ms; it loops again only if Pause returns early. There is no
  // stop check, so a stop waits for it.
  for (uint64_t elapsed = 0; elapsed <= limit; elapsed = clock_.NowMs() - start) {
    waiter_.Pause(static_cast<int>(limit - elapsed + 1));
  }
}

void FlashTransfer::Finish() {
  // Runs on the worker at the end of Run, and on the caller's thread when Start fails.
  CloseAll();
  std::lock_guard<std::mutex> lock(mutex_);
  // messages is left alone, so errors shown before Finish still reach the next Snapshot; dirty
  // tells the caller that the lines were cleared.
  status_.statusText.clear();
  status_.progressText.clear();
  status_.dirty = true;
  status_.stopRequested = false;
  status_.running = false;
}

void FlashTransfer::CloseAll() {
  if (port_.IsOpen()) {
    // A write returns once the bytes are queued, not sent: purging at once would drop
    // the tail of the last record, the end record of a completed upload included.
    const uint64_t start = clock_.NowMs();
    while (port_.BytesWaitingOut() > 0 && clock_.NowMs() - start < kDrainLimitMs) {
      waiter_.Pause(kDrainStepMs);
    }
    // Purged once the output queue is empty or 1000 ms have passed, whichever comes first.
    port_.Purge();
    port_.Close();
  }
  // reset closes each file through FileCloser.
  bootLoader_.reset();
  boot_.reset();
  targetLoader_.reset();
  target_.reset();
}

void FlashTransfer::SetText(TextLine line, const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  (line == TextLine::kStatus ? status_.statusText : status_.progressText) = text;
  status_.dirty = true;
}

void FlashTransfer::Show(const std::string& message) {
  std::lock_guard<std::mutex> lock(mutex_);
  status_.messages.push_back(message);
}

bool FlashTransfer::StopRequested() {
  std::lock_guard<std::mutex> lock(mutex_);
  return status_.stopRequested;
}

void FlashTransfer::ShowPercent(uint64_t done, uint64_t total, int* shown) {
  if (total == 0) return;
  // Whole percent, rounded down: 50 of 200 bytes gives 25. Only a rise is shown, so each file sets
  // the progress line at most 100 times.
  const int percent = static_cast<int>(done * 100 / total);
  if (percent > *shown) {
    *shown = percent;
    SetText(TextLine::kProgress, std::to_string(percent) + "%");
  }
}
