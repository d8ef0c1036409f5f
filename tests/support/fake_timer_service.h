// A timer table the test ticks by hand: each registration is kept with its period,
// and Fire() calls the client as the main frame would.
#pragma once

#include <map>

#include "platform/timer_service.h"

class FakeTimerService : public TimerService {
 public:
  struct Entry {
    int kind;
    CTimerClient* client;
    int periodMs;
  };
  std::map<int, Entry> active;  // id -> entry
  int registrations = 0;

  int Register(int kind, CTimerClient* client, int periodMs) override {
    for (int id = 1; id <= 5; ++id) {
      if (!active.count(id)) {
        active[id] = Entry{kind, client, periodMs};
        ++registrations;
        return id;
      }
    }
    return 0;
  }
  void Cancel(int id) override { active.erase(id); }

  // The id of the first active timer of this kind, or 0.
  int Find(int kind) const {
    for (const auto& [id, e] : active)
      if (e.kind == kind) return id;
    return 0;
  }
  // Delivers one tick to timer `id`; returns false when it is not active.
  bool Fire(int id) {
    auto it = active.find(id);
    if (it == active.end()) return false;
    Entry e = it->second;
    e.client->OnTimer(e.kind);
    return true;
  }
  bool FireKind(int kind) { return Fire(Find(kind)); }
};
