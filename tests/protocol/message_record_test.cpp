#include "protocol/message_record.h"

#include <gtest/gtest.h>

#include <new>
#include <random>
#include <vector>

#include "protocol/dispatch.h"
#include "protocol/program_state.h"
#include "protocol/receive_hooks.h"
#include "same_record.h"

namespace {

// A record as the receive path leaves it after a frame of identifier `id` whose other
// bytes are random (the text type comes from a line).
MessageRecord Decoded(int id, std::mt19937& random) {
  MessageRecord record;
  ProgramState state;
  NullReceiveHooks hooks;
  if (id == 255) {
    const uint8_t line[] = "$GPGLL,1\r\n";
    DispatchText(record, line, sizeof line - 1, state, hooks);
    return record;
  }
  std::vector<uint8_t> payload(255);
  for (uint8_t& b : payload) b = static_cast<uint8_t>(random());
  payload[0] = static_cast<uint8_t>(id);
  DispatchBinary(record, payload.data(), static_cast<int>(payload.size()), nullptr, state, hooks);
  return record;
}

// Copying only the current section must leave the same bytes as copying the whole record,
// whatever the target held before.
TEST(MessageRecord, CopyOfTheCurrentSectionEqualsTheWholeRecord) {
  std::mt19937 random(7);
  std::vector<MessageRecord> records;
  for (int id = 0; id < 256; ++id) records.push_back(Decoded(id, random));
  for (const MessageRecord& before : records) {
    for (const MessageRecord& from : records) {
      MessageRecord target = before;
      target.CopyCurrentFrom(from);
      ASSERT_EQ(FirstDifference(target, from), "")
          << "from type " << int(from.type) << " over type " << int(before.type);
    }
  }
}

TEST(MessageRecord, CopyFromItselfKeepsTheRecord) {
  std::mt19937 random(8);
  MessageRecord record = Decoded(4, random);
  const MessageRecord expected = record;
  record.CopyCurrentFrom(record);
  EXPECT_EQ(FirstDifference(record, expected), "");
}

// Storage that held other bytes before: a new record must still be zero throughout,
// padding included, or byte comparisons of its sections see leftovers.
TEST(MessageRecord, NewRecordIsZeroInEveryByte) {
  for (const bool valueInitialised : {false, true}) {
    alignas(MessageRecord) unsigned char storage[sizeof(MessageRecord)];
    volatile unsigned char* dirty = storage;
    for (size_t i = 0; i < sizeof storage; ++i) dirty[i] = 0xA5;
    MessageRecord* record =
        valueInitialised ? new (storage) MessageRecord() : new (storage) MessageRecord;
    const auto* bytes = reinterpret_cast<const unsigned char*>(record);
    size_t firstNonZero = sizeof storage;
    for (size_t i = 0; i < sizeof storage && firstNonZero == sizeof storage; ++i)
      if (bytes[i] != 0) firstNonZero = i;
    EXPECT_EQ(firstNonZero, sizeof storage)
        << (valueInitialised ? "MessageRecord()" : "MessageRecord");
    record->~MessageRecord();
  }
}

}  // namespace
