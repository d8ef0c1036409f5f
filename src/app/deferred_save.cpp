/*
 * Saves a change straight away when nothing has been saved yet or the last save is at least a
 * period old; otherwise Poll or Flush saves it later.
 */
#include "app/deferred_save.h"

#include "platform/clock.h"

void DeferredSave::Request() {
  pending_ = true;
  Poll();
}

void DeferredSave::Poll() {
  if (!pending_) return;
  if (savedOnce_ && clock_.NowMs() - lastSaveMs_ < periodMs_) return;
  SaveNow();
}

void DeferredSave::Flush() {
  if (pending_) SaveNow();
}

void DeferredSave::SaveNow() {
  pending_ = false;
  savedOnce_ = true;
  lastSaveMs_ = clock_.NowMs();
  save_();
}
