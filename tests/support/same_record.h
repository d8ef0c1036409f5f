// Byte-for-byte comparison of two receive records, section by section, so that the
// padding between sections (never written, never read) does not count.
#pragma once

#include <cstring>
#include <string>

#include "protocol/message_record.h"

// "" when equal, else the name of the first section that differs.
inline std::string FirstDifference(const MessageRecord& a, const MessageRecord& b) {
  if (a.type != b.type) return "type";
#define CORVANE_SAME_SECTION(name) \
  if (std::memcmp(&a.name, &b.name, sizeof a.name) != 0) return #name;
  CORVANE_SAME_SECTION(navigation)
  CORVANE_SAME_SECTION(tracker)
  CORVANE_SAME_SECTION(rawTrack)
  CORVANE_SAME_SECTION(softwareVersion)
  CORVANE_SAME_SECTION(clockStatus)
  CORVANE_SAME_SECTION(subframe)
  CORVANE_SAME_SECTION(throughput)
  CORVANE_SAME_SECTION(error)
  CORVANE_SAME_SECTION(ack)
  CORVANE_SAME_SECTION(nak)
  CORVANE_SAME_SECTION(visibleList)
  CORVANE_SAME_SECTION(almanac)
  CORVANE_SAME_SECTION(ephemeris)
  CORVANE_SAME_SECTION(rawDgps)
  CORVANE_SAME_SECTION(okToSend)
  CORVANE_SAME_SECTION(rxMgrShort)
  CORVANE_SAME_SECTION(rxMgrLong)
  CORVANE_SAME_SECTION(dgpsStatus)
  CORVANE_SAME_SECTION(dev28)
  CORVANE_SAME_SECTION(dev29)
  CORVANE_SAME_SECTION(dev30)
  CORVANE_SAME_SECTION(dev31)
#undef CORVANE_SAME_SECTION
  return "";
}
