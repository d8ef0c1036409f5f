// The simulated receiver: one loop that reads the host's bytes, answers commands, sends
// the periodic output at its baud rate and plays the faults it was asked for.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "binary_output.h"
#include "command_deframer.h"
#include "command_handler.h"
#include "fault_injector.h"
#include "firmware_mode.h"
#include "nmea_output.h"
#include "receiver_settings.h"
#include "sim_link.h"
#include "sim_options.h"
#include "sky_model.h"

class Simulator : public CommandSink {
 public:
  enum class Mode { kBinary, kNmea, kFirmware };

  explicit Simulator(const SimOptions& options);

  // Opens the device and prints its path on the first line of stdout. Returns "" or the
  // reason it could not.
  std::string Open();
  // Runs until the time is up or `stop` is set. `breakRequest` is cleared when served.
  void Run(volatile std::sig_atomic_t* stop, volatile std::sig_atomic_t* breakRequest);
  // The counts line for stderr and, when asked, the count file.
  std::string Report() const;
  bool WriteCountFile(const std::string& path) const;
  // Opens the truth file; "" or the system's reason.
  std::string OpenTruth(const std::string& path);
  // False when a truth line could not be written.
  bool TruthWritten() const { return truthOk_; }
  // Closes the truth file; false when any of it could not be written.
  bool CloseTruth();

  // CommandSink
  void OnCommand(const std::vector<uint8_t>& payload) override;
  void OnSentence(const std::string& line) override;
  void OnBadChecksum() override;

 private:
  using Clock = SimLink::Clock;

  double Elapsed(Clock::time_point now) const;
  GpsTime TimeAt(double t) const;
  SkySnapshot Sky(double t) const;

  void Tick(uint32_t n, double t);
  void QueueFrame(const Payload& payload);
  void QueueBurst(const std::vector<Payload>& payloads);
  void Apply(const CommandOutcome& outcome);
  void Input(const uint8_t* bytes, size_t count);
  void SwitchNow();
  void FallBackAfterBreak(const char* why);
  void LeaveFirmware();
  void WriteTruth(double t);
  std::FILE* truth_ = nullptr;
  bool truthOk_ = true;
  int64_t truthBase_ = 0;  // hundredths since the GPS epoch of the file's time 0
  void Note(const std::string& text) const;

  SimOptions options_;
  ReceiverSettings settings_;
  CommandHandler handler_;
  SkyModel sky_;
  BinaryOutput binary_;
  NmeaOutput nmea_;
  NmeaSettings nmeaSettings_;
  std::unique_ptr<FirmwareMode> firmware_;
  FaultInjector faults_;
  SimLink link_;
  CommandDeframer deframer_;

  Mode mode_ = Mode::kBinary;
  // A protocol or baud change that waits until the replies before it have gone out.
  bool switchPending_ = false;
  CommandOutcome::Switch switchTo_ = CommandOutcome::Switch::kNone;
  int switchBaud_ = 0;
  NmeaSettings switchNmea_;

  Clock::time_point start_;
  Clock::time_point now_;
  int64_t gpsStart_ = 0;  // hundredths of a second since the GPS epoch at start
  int lastHostBaud_ = 0;
  bool unplugged_ = false;
  bool silent_ = false;
  bool sawS_ = false;  // binary mode: the last byte was an "S" outside any frame
  int baudBeforeFirmware_ = 0;
  Clock::time_point lastFirmwareInput_{};
  uint64_t commands_ = 0;
  uint64_t badCommands_ = 0;
};
