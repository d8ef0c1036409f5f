// Recording fakes of the receive path's outward interfaces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/frame_receiver.h"
#include "protocol/receive_hooks.h"

class RecordingHooks : public ReceiveHooks {
 public:
  void LogText(const char* text) override { logText.emplace_back(text); }
  void TraceText(const char* text) override { traceText.emplace_back(text); }
  void AlmanacComplete() override { ++almanacComplete; }
  void EphemerisComplete() override { ++ephemerisComplete; }
  void TextDataArrived() override { ++textDataArrived; }

  std::vector<std::string> logText;
  std::vector<std::string> traceText;
  int almanacComplete = 0;
  int ephemerisComplete = 0;
  int textDataArrived = 0;
};

class RecordingOkToSend : public OkToSendTarget {
 public:
  void SetOkToSend(int flag) override { flags.push_back(flag); }
  std::vector<int> flags;
};

// Keeps every delivered frame and line, in arrival order, as "F:" or "L:" events so
// tests can check interleaving as well as contents.
class RecordingSink : public FrameSink {
 public:
  void OnChunk() override { ++chunks; }
  void OnFrame(const uint8_t* payload, int n) override {
    frames.emplace_back(payload, payload + n);
    events.push_back('F');
  }
  void OnLine(const uint8_t* line, int n) override {
    lines.emplace_back(reinterpret_cast<const char*>(line), static_cast<size_t>(n));
    events.push_back('L');
  }
  void OnChecksumError() override {
    ++checksumErrors;
    events.push_back('C');
  }

  int chunks = 0;
  int checksumErrors = 0;
  std::vector<std::vector<uint8_t>> frames;
  std::vector<std::string> lines;
  std::string events;
};
