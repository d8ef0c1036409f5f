/*
 * Keeps a receive record to its rule that only the section of the current `type` holds data. The
 * constructor zeros every byte. Week and Tow read the navigation or tracker section, chosen by
 * `type`. ForSectionsOf maps an identifier to pointers to the member sections it fills, so
 * ClearCurrent and CopyCurrentFrom touch only those sections rather than the whole record.
 */
#include "protocol/message_record.h"

#include <cstring>

#include "protocol/payload_reader.h"

MessageRecord::MessageRecord() {
  std::memset(static_cast<void*>(this), 0, sizeof *this);
}

uint16_t MessageRecord::Week() const {
  // Type 23 also fills the tracker section, but it is left out here, so its week and time of week
  // read as 0.
  if (type == 1 || type == 2) return navigation.week;
  if (type == 3 || type == 4) return tracker.week;
  return 0;
}

uint32_t MessageRecord::Tow() const {
  if (type == 1 || type == 2) return navigation.tow;
  if (type == 3 || type == 4) return tracker.tow;
  return 0;
}

namespace {

// Calls `f` with a pointer to each section that a record of `type` fills.
template <class F>
void ForSectionsOf(MessageId type, F&& f) {
  // Identifiers with no case here (for example 16, 20 to 22, or 255) fill no section, so clearing
  // or copying them only changes `type`.
  switch (type) {
    case 1:
    case 2:
      f(&MessageRecord::navigation);
      break;
    case 3:
    case 4:
    case 23:
      f(&MessageRecord::tracker);
      break;
    case 5:
      f(&MessageRecord::rawTrack);
      break;
    case 6:
      f(&MessageRecord::softwareVersion);
      break;
    case 7:
      f(&MessageRecord::clockStatus);
      break;
    case 8:
      f(&MessageRecord::subframe);
      break;
    case 9:
      f(&MessageRecord::throughput);
      break;
    case 10:
      f(&MessageRecord::error);
      break;
    case 11:
      f(&MessageRecord::ack);
      break;
    case 12:
      f(&MessageRecord::nak);
      break;
    case 13:
      f(&MessageRecord::visibleList);
      break;
    case 14:
      f(&MessageRecord::almanac);
      break;
    case 15:
      f(&MessageRecord::ephemeris);
      break;
    case 17:
      f(&MessageRecord::rawDgps);
      break;
    case 18:
      f(&MessageRecord::okToSend);
      break;
    // Both forms are cleared and copied because either generation may have filled the record.
    case 19:
      f(&MessageRecord::rxMgrShort);
      f(&MessageRecord::rxMgrLong);
      break;
    case 27:
      f(&MessageRecord::dgpsStatus);
      break;
    case 28:
      f(&MessageRecord::dev28);
      break;
    case 29:
      f(&MessageRecord::dev29);
      break;
    case 30:
      f(&MessageRecord::dev30);
      break;
    case 31:
      f(&MessageRecord::dev31);
      break;
    default:
      break;
  }
}

}  // namespace

void MessageRecord::ClearCurrent() {
  // Only the current section can hold data, so clearing it restores the all-zero record
  // without touching the other few kilobytes.
  ForSectionsOf(type, [this](auto section) { ClearSection(this->*section); });
  type = 0;
}

void MessageRecord::CopyCurrentFrom(const MessageRecord& from) {
  // Without this, ClearCurrent would wipe the source before it is copied.
  if (&from == this) return;
  // Clearing by this record's own type zeros the old section, which may differ from the one about
  // to be copied.
  ClearCurrent();
  ForSectionsOf(from.type, [this, &from](auto section) {
    // A copy of the whole section, padding included, keeps the two records equal byte for byte.
    std::memcpy(&(this->*section), &(from.*section), sizeof(this->*section));
  });
  type = from.type;
}
