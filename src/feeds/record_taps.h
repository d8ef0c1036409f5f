// Listeners that see every record the measured feed takes, whether the display is
// paused or not: network output and the session's track, which must not miss a fix
// because somebody paused the views.
#pragma once

#include <functional>
#include <map>

struct MessageRecord;
struct ProgramState;

class RecordTaps {
 public:
  using Tap = std::function<void(const MessageRecord&, const ProgramState&)>;

  // Returns the id to remove the tap with.
  int Add(Tap tap) {
    taps_[++lastId_] = std::move(tap);
    return lastId_;
  }
  void Remove(int id) { taps_.erase(id); }
  void Take(const MessageRecord& record, const ProgramState& state) const {
    for (const auto& entry : taps_) entry.second(record, state);
  }

 private:
  std::map<int, Tap> taps_;
  int lastId_ = 0;
};
