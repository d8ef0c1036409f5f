// The status-bar indicator of the open source: byte and frame rates, checksum errors,
// and what the serial watchdog is doing when the data stops.
#pragma once

#include <QLabel>
#include <cstdint>

#include "feeds/link_counters.h"

class CLinkIndicator : public QLabel {
 public:
  // Silence shorter than this is normal between bursts and not worth a mention.
  static constexpr uint64_t kQuietMs = 2000;
  // How long "back" stays up after the device returned.
  static constexpr uint64_t kBackShownMs = 5000;

  explicit CLinkIndicator(QWidget* parent = nullptr);

  // Starts afresh for a source opened at `nowMs`.
  void Reset(uint64_t nowMs);
  // Shows `link` as it stands at `nowMs`, rates over the time since the last refresh.
  // `framed`: the source reads bytes and frames (port or binary replay); others only
  // hand over records. Null `link`: no source open, the indicator is blank.
  void Refresh(const LinkCounters* link, bool framed, uint64_t nowMs);

 private:
  LinkCounters last_;
  uint64_t lastMs_ = 0;
  uint64_t activityMs_ = 0;
  uint64_t backUntilMs_ = 0;
};
