// Moves boot and target software into the receiver's flash over the serial port: the
// flash-update command, then stop-and-wait S-records at 38400 baud (and for second
// generation receivers a binary target loader). The transfer runs on its own thread;
// the dialog polls Snapshot() for the texts to show and the message boxes to raise.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/serial_port.h"

class FlashTransfer {
 public:
  // What the dialog's controls held when "Start Upload" was pressed.
  struct Settings {
    std::string portName = "COM1";
    int baud = 19200;
    bool validTarget = true;
    bool updateBoot = false;
    bool secondGeneration = false;
    bool targetOnly = false;
    std::string bootLoaderFile;
    std::string bootFile;
    std::string targetLoaderFile;
    std::string targetFile;
  };

  // What the worker shares with the dialog.
  struct Status {
    std::string statusText;
    std::string progressText;
    bool dirty = false;  // the texts changed since the last snapshot
    bool stopRequested = false;
    bool running = false;               // false again once the port and files are closed
    std::vector<std::string> messages;  // message boxes to show, oldest first
  };

  enum class Reply { kAcknowledged, kRejected, kTimedOut, kFailed };

  // How the worker lets time pass. The default sleeps in short steps; tests drive a
  // fake clock instead.
  class Waiter {
   public:
    virtual ~Waiter() = default;
    // Returns once `port` has bytes waiting (or failed), or after about `ms`.
    virtual void WaitForInput(SerialPort& port, int ms) = 0;
    // Returns after about `ms`.
    virtual void Pause(int ms) = 0;
  };

  static constexpr std::array<uint8_t, 12> kFlashUpdateFrame = {0xA0, 0xA2, 0x00, 0x04, 0x94, 0x79,
                                                                0x01, 0x08, 0x01, 0x16, 0xB0, 0xB3};
  static constexpr int kUploadBaud = 38400;
  // A reply line keeps at most this many characters; a longer one starts over.
  static constexpr size_t kReplyLineLimit = 300;

  // `port` and `clock` (and `waiter`, when given) must outlive the transfer. The port
  // belongs to the transfer from Start() until the snapshot says it is no longer running.
  FlashTransfer(SerialPort& port, const Clock& clock, Waiter* waiter = nullptr);
  ~FlashTransfer();  // asks a running transfer to stop and waits for it
  FlashTransfer(const FlashTransfer&) = delete;
  FlashTransfer& operator=(const FlashTransfer&) = delete;

  // On the dialog's thread: opens the files and the port and starts the worker. Returns
  // "" when the worker runs, else the error text for a message box (everything opened
  // has been closed again).
  std::string Start(const Settings& settings);

  // The dialog's "Stop Upload": takes effect before the next record or loader byte.
  // Ignored when no transfer runs, so a late answer cannot block the next upload.
  void RequestStop();

  // The shared state, for the dialog's 500 ms timer. Hands over the pending message
  // boxes and clears `dirty`.
  Status Snapshot();

  // Waits for the worker to end (after a completed, failed or stopped transfer).
  void Join();

  // Waits for the receiver's verdict on what was just sent, on an open port. The worker
  // uses it for every record; it is public so the reply rules can be checked alone.
  Reply AwaitReply(int timeoutSeconds);

 private:
  struct FileCloser {
    void operator()(std::FILE* f) const;
  };
  using File = std::unique_ptr<std::FILE, FileCloser>;
  enum class RecordResult { kRecordDone, kFileDone, kFailed };
  enum class FileResult { kDone, kStopped, kFailed };
  enum class TextLine { kStatus, kProgress };

  struct FileTexts {
    const char* start;
    const char* done;
    const char* error;
    TextLine doneLine;
  };

  void Run();
  // Returns true when the transfer goes on.
  bool FlashUpdate();
  bool SendTargetLoaderBinary();
  FileResult SendFile(std::FILE* file, int timeoutSeconds, const FileTexts& texts);
  RecordResult SendRecord(std::FILE* file, int timeoutSeconds, uint64_t* bytesSent);
  bool WriteAll(const uint8_t* bytes, size_t count);
  void WaitSeconds(int seconds);
  void Finish();
  void CloseAll();

  void SetText(TextLine line, const std::string& text);
  void Show(const std::string& message);
  bool StopRequested();
  void ShowPercent(uint64_t done, uint64_t total, int* shown);

  SerialPort& port_;
  const Clock& clock_;
  std::unique_ptr<Waiter> ownWaiter_;
  Waiter& waiter_;

  // Worker-owned between Start() and the end of the transfer.
  Settings settings_;
  File bootLoader_, boot_, targetLoader_, target_;

  std::mutex mutex_;
  Status status_;  // guarded by mutex_
  std::thread worker_;
};
