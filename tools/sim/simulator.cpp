#include "simulator.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>

#include "platform/posix_serial_port.h"
#include "protocol/command_encoders.h"
#include "protocol/nmea_sentences.h"
#include "protocol/outgoing_frame.h"

namespace {

constexpr int64_t kWeekHundredths = 604800LL * 100;
// Periodic output is skipped rather than queued behind this much unsent output, as a
// receiver whose port cannot keep up drops messages.
constexpr double kMaxBacklogSeconds = 2.0;
// Firmware mode ends when the loader has heard nothing for this long.
constexpr double kFirmwareIdleSeconds = 60;

std::string AsString(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// One field of plain decimal digits within [low, high], ended by `end` ('\0' for the
// last field). No sign, blanks or wrap-around: a number too large for an int must not
// come out as a small valid one.
bool TakeField(const char*& p, int low, int high, char end, int* out) {
  long long value = 0;
  const char* start = p;
  for (; *p >= '0' && *p <= '9'; ++p) {
    if (value <= high) value = value * 10 + (*p - '0');
  }
  if (p == start || *p != end || value < low || value > high) return false;
  if (end != '\0') ++p;
  *out = static_cast<int>(value);
  return true;
}

struct PortSentence {
  int protocol = 0, baud = 0, dataBits = 0, stopBits = 0, parity = 0;
};

// "protocol,baud,data bits,stop bits,parity" of PVLK100.
bool ParsePortSentence(const char* p, PortSentence* s) {
  return TakeField(p, 0, 1, ',', &s->protocol) && TakeField(p, 0, 1000000, ',', &s->baud) &&
         IsSupportedBaudRate(s->baud) && TakeField(p, 7, 8, ',', &s->dataBits) &&
         TakeField(p, 1, 2, ',', &s->stopBits) && TakeField(p, 0, 2, '\0', &s->parity);
}

}  // namespace

Simulator::Simulator(const SimOptions& options)
    : options_(options),
      settings_(FactorySettings(options.generation)),
      handler_(settings_),
      sky_(options.positionGiven ? SkyModel(Geodetic{options.lat, options.lon, options.height})
                                 : SkyModel()),
      firmware_(new FirmwareMode(FirmwareMode::Replies{options.srecReply, options.srecSilent})),
      faults_(options) {
  link_.SetBaud(options.baud);
  const std::time_t wall = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&wall, &utc);
  const GpsWeekTime g = GpsTimeFromUtc(utc);
  gpsStart_ = int64_t{g.week} * kWeekHundredths + g.tow;
}

void Simulator::Note(const std::string& text) const {
  std::fprintf(stderr, "corvane-sim: %s\n", text.c_str());
}

std::string Simulator::Open() {
  std::string error = link_.Open(options_.linkPath);
  if (!error.empty()) return error;
  lastHostBaud_ = link_.HostBaud();
  std::printf("%s\n", link_.PortPath().c_str());
  std::fflush(stdout);
  return std::string();
}

double Simulator::Elapsed(Clock::time_point now) const {
  return std::chrono::duration<double>(now - start_).count();
}

GpsTime Simulator::TimeAt(double t) const {
  const int64_t total = gpsStart_ + static_cast<int64_t>(std::llround(t * 100));
  GpsTime time;
  time.week = static_cast<uint16_t>(total / kWeekHundredths);
  time.tow = static_cast<uint32_t>(total % kWeekHundredths);
  return time;
}

SkySnapshot Simulator::Sky(double t) const {
  return sky_.At(t, settings_.channels, settings_.testSatellite);
}

void Simulator::QueueFrame(const Payload& payload) {
  std::string frame = AsString(FrameBytes(payload));
  if (frame.empty()) return;
  link_.Queue(faults_.NoiseBefore(), SimLink::Kind::kNoise);
  switch (faults_.Apply(&frame)) {
    case FaultInjector::FrameFault::kNone:
      link_.Queue(std::move(frame), SimLink::Kind::kFrame);
      break;
    case FaultInjector::FrameFault::kBadChecksum:
      link_.Queue(std::move(frame), SimLink::Kind::kBadFrame);
      break;
    case FaultInjector::FrameFault::kTruncated:
      link_.Queue(std::move(frame), SimLink::Kind::kTruncated);
      break;
  }
}

void Simulator::QueueBurst(const std::vector<Payload>& payloads) {
  if (payloads.empty()) return;
  if (options_.okToSend) QueueFrame(EncodeOkToSend(0));
  for (const Payload& p : payloads) QueueFrame(p);
  if (options_.okToSend) QueueFrame(EncodeOkToSend(1));
}

void Simulator::Tick(uint32_t n, double t) {
  if (silent_ || switchPending_ || mode_ == Mode::kFirmware || !link_.IsOpen()) return;
  const SkySnapshot sky = Sky(t);
  const GpsTime time = TimeAt(t);
  if (mode_ == Mode::kNmea) {
    for (std::string& s : nmea_.Tick(n, sky, time, nmeaSettings_)) {
      link_.Queue(faults_.NoiseBefore(), SimLink::Kind::kNoise);
      link_.Queue(std::move(s), SimLink::Kind::kSentence);
    }
    return;
  }
  if (link_.Backlog() > kMaxBacklogSeconds) return;
  QueueBurst(binary_.Tick(n, sky, time, settings_));
}

void Simulator::Apply(const CommandOutcome& outcome) {
  if (!outcome.note.empty()) Note(outcome.note);
  const double t = Elapsed(now_);
  if (outcome.moveTo) sky_.MoveTo(outcome.position);
  if (outcome.setTime) {
    const int64_t wanted = int64_t{outcome.week} * kWeekHundredths + outcome.tow;
    gpsStart_ = wanted - static_cast<int64_t>(std::llround(t * 100));
  }
  if (outcome.restart) sky_.Restart(t, outcome.acquireSeconds);

  std::vector<Payload> burst = outcome.replies;
  const SkySnapshot sky = Sky(t);
  for (uint8_t id : outcome.sendNow) {
    Payload p = binary_.Single(id, sky, TimeAt(t), settings_);
    if (!p.empty()) burst.push_back(std::move(p));
  }
  QueueBurst(burst);

  if (outcome.change == CommandOutcome::Switch::kNone) return;
  if (outcome.change == CommandOutcome::Switch::kFirmware) {
    // The loader answers the flash update itself, at the old rate.
    link_.Queue(firmware_->FlashUpdateReply(), SimLink::Kind::kReply);
  }
  switchPending_ = true;
  switchTo_ = outcome.change;
  switchBaud_ = outcome.baud;
  switchNmea_ = outcome.nmea;
}

void Simulator::SwitchNow() {
  switchPending_ = false;
  deframer_.Reset();
  sawS_ = false;
  switch (switchTo_) {
    case CommandOutcome::Switch::kBaud:
      mode_ = Mode::kBinary;
      Note("binary protocol at " + std::to_string(switchBaud_) + " baud");
      break;
    case CommandOutcome::Switch::kNmea:
      mode_ = Mode::kNmea;
      nmeaSettings_ = switchNmea_;
      Note("NMEA at " + std::to_string(switchBaud_) + " baud");
      break;
    case CommandOutcome::Switch::kFirmware:
      if (mode_ != Mode::kFirmware) baudBeforeFirmware_ = link_.baud();
      mode_ = Mode::kFirmware;
      firmware_.reset(
          new FirmwareMode(FirmwareMode::Replies{options_.srecReply, options_.srecSilent}));
      lastFirmwareInput_ = now_;
      Note("firmware loader at " + std::to_string(switchBaud_) + " baud");
      break;
    case CommandOutcome::Switch::kNone:
      return;
  }
  link_.SetBaud(switchBaud_);
}

void Simulator::FallBackAfterBreak(const char* why) {
  link_.DiscardPending();
  deframer_.Reset();
  switchPending_ = true;
  switchTo_ = CommandOutcome::Switch::kBaud;
  switchBaud_ = 9600;
  Note(std::string("serial break (") + why + "): back to binary at 9600 baud");
}

void Simulator::LeaveFirmware() {
  Note("firmware loader done after " + std::to_string(firmware_->records()) + " records");
  switchPending_ = true;
  switchTo_ = CommandOutcome::Switch::kBaud;
  switchBaud_ = baudBeforeFirmware_ != 0 ? baudBeforeFirmware_ : options_.baud;
}

void Simulator::OnCommand(const std::vector<uint8_t>& payload) {
  if (mode_ != Mode::kBinary || switchPending_) return;
  ++commands_;
  Apply(handler_.Handle(payload));
}

void Simulator::OnBadChecksum() {
  // A receiver cannot trust any byte of such a frame, not even the identifier to Nak.
  ++badCommands_;
  Note("command frame with a bad checksum ignored");
}

void Simulator::OnSentence(const std::string& line) {
  if (mode_ != Mode::kNmea || switchPending_) return;
  std::string text;
  if (line.find('*') != std::string::npos) {
    if (!NmeaChecksumValid(line.data(), line.size())) {
      Note("sentence with a bad checksum ignored: " + line);
      return;
    }
    text = NmeaSentenceText(line.data(), line.size());
  } else {
    text = line.substr(1);
  }
  // PVLK100,protocol,baud,data bits,stop bits,parity
  if (text.rfind("PVLK100,", 0) == 0) {
    PortSentence port;
    if (text.find('\0') != std::string::npos || !ParsePortSentence(text.c_str() + 8, &port)) {
      Note("malformed sentence ignored: " + line);
      return;
    }
    link_.DiscardPending();
    switchPending_ = true;
    switchTo_ = port.protocol == 0 ? CommandOutcome::Switch::kBaud : CommandOutcome::Switch::kNmea;
    switchBaud_ = port.baud;
    switchNmea_ = nmeaSettings_;
    return;
  }
  if (text.rfind("PVLK105,", 0) == 0) {
    nmeaSettings_.development = text.substr(8) != "00";
    return;
  }
  Note("sentence not understood: " + line);
}

void Simulator::Input(const uint8_t* bytes, size_t count) {
  // Bytes at the wrong baud rate are garbage to a UART, and so is anything that arrives
  // while the receiver is not listening.
  if (!link_.InStep() || silent_) {
    deframer_.Reset();
    sawS_ = false;
    return;
  }
  if (mode_ == Mode::kFirmware) {
    lastFirmwareInput_ = now_;
    link_.Queue(firmware_->Receive(bytes, count), SimLink::Kind::kReply);
    return;
  }
  if (mode_ == Mode::kNmea) {
    deframer_.Receive(bytes, count, *this);
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    // A second-generation upload starts without the flash update command: S-records or
    // the binary loader simply arrive at the upload rate.
    const uint8_t b = bytes[i];
    if (sawS_ && link_.baud() == 38400 && ((b >= '0' && b <= '9') || b == 0)) {
      link_.DiscardPending();
      baudBeforeFirmware_ = link_.baud();
      mode_ = Mode::kFirmware;
      firmware_.reset(
          new FirmwareMode(FirmwareMode::Replies{options_.srecReply, options_.srecSilent}));
      lastFirmwareInput_ = now_;
      Note("firmware upload without flash update");
      const uint8_t s = 'S';
      std::string reply = firmware_->Receive(&s, 1);
      reply += firmware_->Receive(bytes + i, count - i);
      link_.Queue(reply, SimLink::Kind::kReply);
      return;
    }
    sawS_ = b == 'S' && deframer_.Idle();
    deframer_.Receive(&b, 1, *this);
  }
}

void Simulator::Run(volatile std::sig_atomic_t* stop, volatile std::sig_atomic_t* breakRequest) {
  start_ = Clock::now();
  now_ = start_;
  uint32_t tick = 0;
  Clock::time_point nextTick = start_;
  const double endAt = options_.seconds > 0 ? options_.seconds : HUGE_VAL;
  uint8_t buffer[4096];

  while (!*stop) {
    now_ = Clock::now();
    const double t = Elapsed(now_);
    if (t >= endAt) break;

    const bool unplug = faults_.UnpluggedAt(t);
    if (unplug && !unplugged_) {
      link_.Unplug();
      deframer_.Reset();
      unplugged_ = true;
      Note("unplugged");
    } else if (!unplug && unplugged_) {
      const std::string error = link_.Replug();
      if (!error.empty()) {
        Note("cannot plug in again: " + error);
        return;
      }
      unplugged_ = false;
      lastHostBaud_ = link_.HostBaud();
      Note("plugged in again at " + link_.PortPath());
      if (options_.linkPath.empty()) {
        std::printf("%s\n", link_.PortPath().c_str());
        std::fflush(stdout);
      }
    }
    const bool silent = faults_.SilentAt(t);
    if (silent && !silent_) {
      link_.DiscardPending();
      Note("silent");
    } else if (!silent && silent_) {
      Note("talking again");
    }
    silent_ = silent;

    if (link_.IsOpen()) {
      const int hostBaud = link_.HostBaud();
      // A break leaves no trace on a pty master. The program follows every break with a
      // reopen at 9600, so a host moving to 9600 from another rate stands for one, unless
      // the receiver is at 9600 already or about to go there on the host's request.
      if (*breakRequest) {
        *breakRequest = 0;
        FallBackAfterBreak("signal");
      } else if (options_.breakOn9600 && hostBaud == 9600 && lastHostBaud_ > 0 &&
                 lastHostBaud_ != 9600 && link_.baud() != 9600 &&
                 !(switchPending_ && switchBaud_ == 9600)) {
        FallBackAfterBreak("host went to 9600 baud");
      }
      lastHostBaud_ = hostBaud;

      for (;;) {
        const int n = link_.Read(buffer, sizeof buffer);
        if (n <= 0) break;
        Input(buffer, static_cast<size_t>(n));
      }
    }

    if (mode_ == Mode::kFirmware && !switchPending_) {
      const double quiet = std::chrono::duration<double>(now_ - lastFirmwareInput_).count();
      if ((firmware_->SawEnd() && quiet >= options_.srecLinger) || quiet >= kFirmwareIdleSeconds) {
        LeaveFirmware();
      }
    }

    if (now_ >= nextTick) {
      // Stamped with the second it belongs to, not the moment the loop woke: a receiver's
      // periodic messages are exactly one second apart in GPS time.
      Tick(tick, static_cast<double>(tick));
      if (truth_) WriteTruth(static_cast<double>(tick));
      ++tick;
      // Ticks stay on whole seconds from the start; a late loop skips, never drifts.
      nextTick = start_ + std::chrono::seconds(tick);
      if (nextTick <= now_) {
        tick = static_cast<uint32_t>(std::floor(t)) + 1;
        nextTick = start_ + std::chrono::seconds(tick);
      }
    }
    const Clock::time_point nextWrite = link_.Pump(now_);
    if (switchPending_ && link_.Idle()) SwitchNow();

    Clock::time_point wake = std::min(nextTick, nextWrite);
    const double change = faults_.NextChange(t);
    if (std::isfinite(change)) {
      wake = std::min(wake, start_ + std::chrono::microseconds(static_cast<int64_t>(change * 1e6)));
    }
    // Termios changes raise no event, so look at the host's baud rate now and then.
    wake = std::min(wake, now_ + std::chrono::milliseconds(20));
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(wake - Clock::now());
    int timeout = static_cast<int>(std::max<int64_t>(0, ms.count()));
    if (link_.IsOpen()) {
      pollfd p{link_.Fd(), static_cast<short>(POLLIN | (link_.Blocked() ? POLLOUT : 0)), 0};
      (void)poll(&p, 1, timeout);
    } else {
      (void)poll(nullptr, 0, timeout);
    }
  }
  link_.Linger(300);
}

std::string Simulator::OpenTruth(const std::string& path) {
  truth_ = std::fopen(path.c_str(), "w");
  if (!truth_) return std::strerror(errno);
  truthBase_ = gpsStart_;
  // The data source setup takes the file's base time from these two numbers.
  std::fprintf(truth_, "; corvane-sim truth: TrueWeekNo=%lld TrueTOW=%lld\n",
               static_cast<long long>(truthBase_ / kWeekHundredths),
               static_cast<long long>(truthBase_ % kWeekHundredths));
  if (std::fflush(truth_) != 0) truthOk_ = false;
  return std::string();
}

bool Simulator::CloseTruth() {
  if (truth_ && std::fclose(truth_) != 0) truthOk_ = false;
  truth_ = nullptr;
  return truthOk_;
}

void Simulator::WriteTruth(double t) {
  // The sky's own position, whether or not the receiver is navigating or talking.
  const SkySnapshot sky = Sky(t);
  const int64_t at = gpsStart_ + static_cast<int64_t>(std::llround(t * 100));
  // A receiver clock set before the file's start has no line in it.
  if (at < truthBase_ || !truthOk_) return;
  const int wrote = std::fprintf(
      truth_, "%lld,%ld,%ld,%ld,%ld,%ld,%ld\n", static_cast<long long>((at - truthBase_) / 100),
      std::lround(sky.position.x), std::lround(sky.position.y), std::lround(sky.position.z),
      std::lround(sky.velocity.x), std::lround(sky.velocity.y), std::lround(sky.velocity.z));
  // Flushed each second so that a reader following the file sees whole lines.
  if (wrote < 0 || std::fflush(truth_) != 0) truthOk_ = false;
}

std::string Simulator::Report() const {
  const SimLink::Counts& c = link_.counts();
  char text[320];
  std::snprintf(
      text, sizeof text,
      "frames=%llu bad_checksum=%llu truncated=%llu garbled=%llu dropped=%llu "
      "sentences=%llu replies=%llu noise_bytes=%llu commands=%llu bad_commands=%llu",
      static_cast<unsigned long long>(c.frames), static_cast<unsigned long long>(c.badChecksum),
      static_cast<unsigned long long>(c.truncated), static_cast<unsigned long long>(c.garbled),
      static_cast<unsigned long long>(c.dropped), static_cast<unsigned long long>(c.sentences),
      static_cast<unsigned long long>(c.replies), static_cast<unsigned long long>(c.noiseBytes),
      static_cast<unsigned long long>(commands_), static_cast<unsigned long long>(badCommands_));
  return text;
}

bool Simulator::WriteCountFile(const std::string& path) const {
  // One "name=value" per line; written under a temporary name and renamed, so a reader
  // never sees half of it.
  std::string text = Report();
  std::replace(text.begin(), text.end(), ' ', '\n');
  const std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::trunc);
    out << text << "\n";
    if (!out) return false;
  }
  return std::rename(temp.c_str(), path.c_str()) == 0;
}
