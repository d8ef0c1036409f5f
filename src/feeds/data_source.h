// Base of every data source: it owns the record it decodes into and hands each record
// to its feed.
#pragma once

#include <cstdio>
#include <string>

#include "protocol/message_record.h"

class CFeed;
struct FeedContext;

enum SourceMode {
  kModePulled = 1,      // records are taken only through ReadRecord
  kModeSelfPaced = 2,   // the source delivers records on its own timer
};

class CDataSource {
 public:
  CDataSource(CFeed* owner, FeedContext& context, std::string name)
      : name(std::move(name)), owner(owner), context_(context) {}
  virtual ~CDataSource() = default;
  CDataSource(const CDataSource&) = delete;
  CDataSource& operator=(const CDataSource&) = delete;

  // Stores the mode, and the name when one is given. Returns 1 on success.
  virtual int Open(int mode, const std::string& name);
  virtual void Start() {}
  virtual int Stop() { return 1; }
  // The record holding the next message, or null.
  virtual MessageRecord* ReadRecord() { return nullptr; }
  virtual void Restart() {}

  MessageRecord record;
  std::string name;
  CFeed* owner;
  int open = 0;
  int mode = 0;

 protected:
  // Opens the replay file `name` with fopen's `fileMode`; says so to the user and
  // clears `open` when it cannot.
  std::FILE* OpenReplayFile(const char* fileMode);
  // Says that reading the replay file failed, with the system's reason `error`.
  void ReplayReadFailed(int error);

  FeedContext& context_;
};

// Receives chunks of bytes read from a serial port.
class CByteSink {
 public:
  virtual ~CByteSink() = default;
  virtual void OnBytes(const uint8_t* /*bytes*/, int /*count*/) {}
};
