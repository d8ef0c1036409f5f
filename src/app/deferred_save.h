// Coalesces the saves of a setting that changes in bursts: each save rewrites the whole
// settings file with two fsyncs, so a burst of changes costs one save a period, and the
// last change is saved when its period is over or at Flush.
#pragma once

#include <cstdint>
#include <functional>

class Clock;

class DeferredSave {
 public:
  DeferredSave(const Clock& clock, uint64_t periodMs, std::function<void()> save)
      : clock_(clock), periodMs_(periodMs), save_(std::move(save)) {}

  // Saves at once when the last save is a period old, else at the first Poll after that.
  void Request();
  // Called periodically: saves what waits once its period is over.
  void Poll();
  // Saves what waits now (at exit).
  void Flush();
  bool pending() const { return pending_; }

 private:
  void SaveNow();

  const Clock& clock_;
  uint64_t periodMs_;
  std::function<void()> save_;
  bool pending_ = false;
  bool savedOnce_ = false;
  uint64_t lastSaveMs_ = 0;
};
