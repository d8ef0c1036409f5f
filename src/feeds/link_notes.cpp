#include "feeds/link_notes.h"

#include <utility>

const char* const kOfferedBaudRates[7] = {"1200",  "2400",  "4800", "9600",
                                          "19200", "38400", "57600"};

LinkNotes::LinkNotes(std::string device, std::string baud, uint64_t nowMs)
    : device_(std::move(device)), baud_(std::move(baud)), quietSinceMs_(nowMs) {}

std::vector<std::string> LinkNotes::Check(const LinkCounters& link, uint64_t nowMs) {
  std::vector<std::string> notes;
  // Counters that went down belong to a port opened since: start over.
  if (link.records < lastRecords_ || link.returns < lastReturns_) {
    lastRecords_ = link.records;
    lastReturns_ = link.returns;
    quietSinceMs_ = nowMs;
    silenceSaid_ = false;
  }
  if (link.records > lastRecords_) {
    lastRecords_ = link.records;
    quietSinceMs_ = nowMs;
    anyFrame_ = true;
    silenceSaid_ = false;
  }
  const bool returned = link.returns > lastReturns_;
  lastReturns_ = link.returns;
  if (link.deviceGone && !gone_) {
    gone_ = true;
    notes.push_back(device_ + " has gone; waiting for it to come back");
  } else if (!link.deviceGone && (gone_ || returned)) {
    gone_ = false;
    notes.push_back(device_ + " is back");
    // The silence of a device that was away is counted afresh.
    quietSinceMs_ = nowMs;
    silenceSaid_ = false;
  }
  if (!gone_ && !silenceSaid_ && nowMs >= quietSinceMs_ + kSilentMs) {
    silenceSaid_ = true;
    notes.push_back(SilenceText());
  }
  return notes;
}

std::string LinkNotes::SilenceText() const {
  std::string text = "no frame from " + device_ + " for " + std::to_string(kSilentMs / 1000) + " s";
  // Frames came at this rate before: the rate is right, the receiver has stopped.
  if (anyFrame_) return text;
  text += " at " + baud_ + " baud; try another rate (";
  bool first = true;
  for (const char* rate : kOfferedBaudRates) {
    if (baud_ == rate) continue;
    if (!first) text += ", ";
    text += rate;
    first = false;
  }
  return text + ") or NMEA";
}
