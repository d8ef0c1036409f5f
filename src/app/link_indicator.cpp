/*
 * Turns link counters into status text. Each Refresh takes the difference from the counters kept
 * at the last call and divides it by the time since then. It also tracks when data last moved and
 * until when to show "back".
 */
#include "app/link_indicator.h"

namespace {

uint64_t PerSecond(uint64_t count, uint64_t ms) {
  // Rounds to the nearest whole number: 7 records over 2000 ms gives (7000 + 1000) / 2000 = 4 per
  // second. Zero elapsed time gives 0.
  return ms ? (count * 1000 + ms / 2) / ms : 0;
}

QString ByteRate(uint64_t perSecond) {
  // Below 10000 B/s the rate is shown in whole bytes; 12345 B/s shows as 12.3 kB/s.
  if (perSecond < 10000) return QStringLiteral("%1 B/s").arg(perSecond);
  return QStringLiteral("%1 kB/s").arg(static_cast<double>(perSecond) / 1000.0, 0, 'f', 1);
}

}  // namespace

CLinkIndicator::CLinkIndicator(QWidget* parent) : QLabel(parent) {
  setObjectName(QStringLiteral("LinkIndicator"));
}

void CLinkIndicator::Reset(uint64_t nowMs) {
  last_ = LinkCounters{};
  lastMs_ = nowMs;
  activityMs_ = nowMs;
  backUntilMs_ = 0;
}

void CLinkIndicator::Refresh(const LinkCounters* link, bool framed, uint64_t nowMs) {
  if (!link) {
    clear();
    return;
  }
  // Counters that went down belong to a source opened since.
  if (link->bytes < last_.bytes || link->records < last_.records ||
      link->checksumErrors < last_.checksumErrors || link->returns < last_.returns)
    Reset(lastMs_);
  const uint64_t elapsed = nowMs > lastMs_ ? nowMs - lastMs_ : 0;
  const uint64_t bytes = link->bytes - last_.bytes;
  const uint64_t records = link->records - last_.records;
  if (bytes || records) activityMs_ = nowMs;
  if (link->returns > last_.returns) backUntilMs_ = nowMs + kBackShownMs;

  last_ = *link;
  lastMs_ = nowMs;
  if (link->deviceGone) {
    setText(QStringLiteral("device removed, retrying"));
    return;
  }
  QString text = nowMs < backUntilMs_ ? QStringLiteral("back: ") : QString();
  // A silence of kQuietMs or more replaces the rate: 5500 ms without data shows "no data for 5 s".
  if (nowMs >= activityMs_ + kQuietMs) {
    text += QStringLiteral("no data for %1 s").arg((nowMs - activityMs_) / 1000);
  } else if (framed) {
    text += ByteRate(PerSecond(bytes, elapsed)) +
            QStringLiteral(", %1 frames/s").arg(PerSecond(records, elapsed));
  } else {
    text += QStringLiteral("%1 records/s").arg(PerSecond(records, elapsed));
  }
  if (framed) {
    const uint64_t errors = link->checksumErrors;
    text += errors == 1 ? QStringLiteral(", 1 checksum error")
                        : QStringLiteral(", %1 checksum errors").arg(errors);
  }
  setText(text);
}
