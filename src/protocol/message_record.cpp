#include "protocol/message_record.h"

#include "protocol/payload_reader.h"

uint16_t MessageRecord::Week() const {
  if (type == 1 || type == 2) return navigation.week;
  if (type == 3 || type == 4) return tracker.week;
  return 0;
}

uint32_t MessageRecord::Tow() const {
  if (type == 1 || type == 2) return navigation.tow;
  if (type == 3 || type == 4) return tracker.tow;
  return 0;
}

void MessageRecord::ClearCurrent() {
  // Only the current section can hold data, so clearing it restores the all-zero record
  // without touching the other few kilobytes.
  switch (type) {
    case 1:
    case 2:
      ClearSection(navigation);
      break;
    case 3:
    case 4:
    case 23:
      ClearSection(tracker);
      break;
    case 5:
      ClearSection(rawTrack);
      break;
    case 6:
      ClearSection(softwareVersion);
      break;
    case 7:
      ClearSection(clockStatus);
      break;
    case 8:
      ClearSection(subframe);
      break;
    case 9:
      ClearSection(throughput);
      break;
    case 10:
      ClearSection(error);
      break;
    case 11:
      ClearSection(ack);
      break;
    case 12:
      ClearSection(nak);
      break;
    case 13:
      ClearSection(visibleList);
      break;
    case 14:
      ClearSection(almanac);
      break;
    case 15:
      ClearSection(ephemeris);
      break;
    case 17:
      ClearSection(rawDgps);
      break;
    case 18:
      ClearSection(okToSend);
      break;
    case 19:
      ClearSection(rxMgrShort);
      ClearSection(rxMgrLong);
      break;
    case 27:
      ClearSection(dgpsStatus);
      break;
    case 28:
      ClearSection(dev28);
      break;
    case 29:
      ClearSection(dev29);
      break;
    case 30:
      ClearSection(dev30);
      break;
    case 31:
      ClearSection(dev31);
      break;
    default:
      break;
  }
  type = 0;
}
