// The receiver-side encoders against the decoders: a payload of random bytes in each
// message's layout is dispatched, and encoding the decoded section must give back the
// very same bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "protocol/dispatch.h"
#include "protocol/receiver_message_encoder.h"
#include "support/recording_hooks.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One message layout. length counts the identifier byte. generation is set before dispatch because
// it picks the receiver-manager form. shape fixes random bytes that the layout would not carry
// back unchanged. encode rebuilds the payload from the decoded record.
struct RoundTripCase {
  const char* name;
  uint8_t id;
  size_t length;
  int generation;
  // Makes the random bytes self-consistent (counts that match the length, ...).
  std::function<void(Bytes&)> shape;
  std::function<Payload(const MessageRecord&)> encode;
};

// For layouts where any byte values survive decoding unchanged.
void NoShape(Bytes&) {}

// Maps each byte after the identifier into 0x20..0x7E (0x00 becomes 0x20, 0xFF becomes 0x61), so
// no NUL cuts the version text short and all 20 text bytes round-trip.
void NonZeroText(Bytes& p) {
  for (size_t i = 1; i < p.size(); ++i) p[i] = static_cast<uint8_t>(0x20 + p[i] % 0x5F);
}

// Counted layouts get their count pinned to the largest value the encoders keep (60, 33 and 12, as
// CountsBeyondTheLimitsAreCut shows) and also to a smaller one: 12 or 5 channels of 6 bytes, 60 or
// 2 errors of 4 bytes with the count in bytes 3 and 4, and 33 entries of 5 bytes. RawTrack is
// tested with and without its 6-byte tail, and identifier 19 with 24 bytes at generation 1 and
// with 65 bytes at generation 2.
std::vector<RoundTripCase> Cases() {
  return {
      {"Navigation1", 1, 41, 2, NoShape,
       [](const MessageRecord& r) { return EncodeNavigation(r.navigation); }},
      {"Navigation2", 2, 41, 2, NoShape,
       [](const MessageRecord& r) { return EncodeNavigation(r.navigation); }},
      {"Tracker3", 3, 188, 2, NoShape,
       [](const MessageRecord& r) { return EncodeTracker(r.tracker); }},
      {"Tracker4", 4, 188, 2, NoShape,
       [](const MessageRecord& r) { return EncodeTracker(r.tracker); }},
      {"CompactTracker", 23, 2 + 6 * 12, 2, [](Bytes& p) { p[1] = 12; },
       [](const MessageRecord& r) { return EncodeCompactTracker(r.tracker); }},
      {"CompactTrackerFive", 23, 2 + 6 * 5, 2, [](Bytes& p) { p[1] = 5; },
       [](const MessageRecord& r) { return EncodeCompactTracker(r.tracker); }},
      {"RawTrack", 5, 51, 2, NoShape,
       [](const MessageRecord& r) { return EncodeRawTrack(r.rawTrack, true); }},
      {"RawTrackWithoutTail", 5, 45, 2, NoShape,
       [](const MessageRecord& r) { return EncodeRawTrack(r.rawTrack, false); }},
      {"SoftwareVersion", 6, 21, 2, NonZeroText,
       [](const MessageRecord& r) { return EncodeSoftwareVersion(r.softwareVersion.text); }},
      {"ClockStatus", 7, 20, 2, NoShape,
       [](const MessageRecord& r) { return EncodeClockStatus(r.clockStatus); }},
      {"Subframe", 8, 43, 2, NoShape,
       [](const MessageRecord& r) { return EncodeSubframe(r.subframe); }},
      {"Throughput", 9, 9, 2, NoShape,
       [](const MessageRecord& r) { return EncodeThroughput(r.throughput); }},
      {"Error", 10, 5 + 4 * 60, 2, [](Bytes& p) { p[3] = 0, p[4] = 60; },
       [](const MessageRecord& r) { return EncodeError(r.error); }},
      {"ErrorTwo", 10, 5 + 4 * 2, 2, [](Bytes& p) { p[3] = 0, p[4] = 2; },
       [](const MessageRecord& r) { return EncodeError(r.error); }},
      {"Ack", 11, 2, 2, NoShape, [](const MessageRecord& r) { return EncodeAck(r.ack.commandId); }},
      {"Nak", 12, 2, 2, NoShape, [](const MessageRecord& r) { return EncodeNak(r.nak.commandId); }},
      {"VisibleList", 13, 2 + 5 * 33, 2, [](Bytes& p) { p[1] = 33; },
       [](const MessageRecord& r) { return EncodeVisibleList(r.visibleList); }},
      {"Almanac", 14, 30, 2, [](Bytes& p) { p[1] = 9; },
       [](const MessageRecord& r) { return EncodeAlmanac(r.almanac); }},
      {"Ephemeris", 15, 92, 2, [](Bytes& p) { p[1] = 9; },
       [](const MessageRecord& r) { return EncodeEphemeris(r.ephemeris); }},
      {"OkToSend", 18, 2, 2, NoShape,
       [](const MessageRecord& r) { return EncodeOkToSend(r.okToSend.flag); }},
      {"RxMgrShort", 19, 24, 1, NoShape,
       [](const MessageRecord& r) { return EncodeRxMgrShort(r.rxMgrShort); }},
      {"RxMgrLong", 19, 65, 2, NoShape,
       [](const MessageRecord& r) { return EncodeRxMgrLong(r.rxMgrLong); }},
      {"DgpsStatus", 27, 52, 2, NoShape,
       [](const MessageRecord& r) { return EncodeDgpsStatus(r.dgpsStatus); }},
      {"Dev28", 28, 56, 2, NoShape, [](const MessageRecord& r) { return EncodeDev28(r.dev28); }},
      {"Dev29", 29, 26, 2, NoShape, [](const MessageRecord& r) { return EncodeDev29(r.dev29); }},
      {"Dev30", 30, 83, 2, NoShape, [](const MessageRecord& r) { return EncodeDev30(r.dev30); }},
      {"Dev31", 31, 84, 2, NoShape, [](const MessageRecord& r) { return EncodeDev31(r.dev31); }},
  };
}

class EncoderRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(EncoderRoundTrip, EncodingTheDecodedSectionGivesThePayloadBack) {
  const RoundTripCase& c = GetParam();
  // The seed comes from identifier and length, e.g. 2 × 7919 + 41 = 15879 for Navigation2, so rows
  // sharing an identifier get different bytes while every run repeats the same ones.
  std::mt19937 random(c.id * 7919u + static_cast<uint32_t>(c.length));
  for (int round = 0; round < 20; ++round) {
    Bytes payload(c.length);
    for (uint8_t& b : payload) b = static_cast<uint8_t>(random());
    // The identifier goes in after the random fill and before shape, so shape sees the final byte
    // 0.
    payload[0] = c.id;
    c.shape(payload);
    // Fresh record, state and hooks each round, so nothing decoded in an earlier round can make
    // the comparison pass.
    MessageRecord record;
    ProgramState state;
    state.RxSoftwareGeneration = c.generation;
    RecordingHooks hooks;
    // The payload must be accepted and typed as its own identifier before its re-encoding means
    // anything.
    ASSERT_EQ(DispatchBinary(record, payload.data(), static_cast<int>(payload.size()), nullptr,
                             state, hooks),
              1);
    ASSERT_EQ(record.type, c.id);
    // Byte-for-byte equality means the decoder keeps every payload byte and the encoder writes
    // each one back in place.
    EXPECT_EQ(c.encode(record), payload) << "round " << round;
  }
}

INSTANTIATE_TEST_SUITE_P(AllMessages, EncoderRoundTrip, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EncoderRoundTripSections, TrackerKeepsEverySlotAndItsAverage) {
  TrackerSection tracker{};
  tracker.id = 4;
  tracker.week = 2100;
  tracker.tow = 12345678;
  tracker.channelCount = 12;
  for (int i = 0; i < kTrackerChannels; ++i) {
    TrackerChannel& c = tracker.channels[i];
    c.satellite = static_cast<uint8_t>(i + 1);
    c.azimuth = static_cast<uint8_t>(10 * i);
    c.elevation = static_cast<uint8_t>(i + 100);
    c.state = static_cast<uint16_t>(0xBF00 + i);
    // Samples at k = 0, 3, 6, 9 are zero. The expected average uses only the six non-zero samples
    // and drops the half, so zero samples do not pull AverageCNo down and the mean is truncated.
    for (int k = 0; k < 10; ++k) c.cno[k] = static_cast<uint8_t>(k % 3 == 0 ? 0 : 30 + i + k);
  }
  MessageRecord record;
  ProgramState state;
  RecordingHooks hooks;
  const Payload payload = EncodeTracker(tracker);
  DispatchBinary(record, payload.data(), static_cast<int>(payload.size()), nullptr, state, hooks);
  for (int i = 0; i < kTrackerChannels; ++i) {
    const TrackerChannel& c = record.tracker.channels[i];
    EXPECT_EQ(c.satellite, i + 1);
    EXPECT_EQ(c.state, 0xBF00 + i);
    EXPECT_EQ(std::memcmp(c.cno, tracker.channels[i].cno, 10), 0);
    // Samples 30+i+k for k = 1, 2, 4, 5, 7, 8: mean 34.5 + i.
    EXPECT_EQ(c.AverageCNo, 34 + i);
  }
  // Week and Tow come from the tracker section for identifier 4.
  EXPECT_EQ(record.Week(), 2100);
  EXPECT_EQ(record.Tow(), 12345678u);
}

TEST(EncoderRoundTripSections, RawDgpsAndText) {
  MessageRecord record;
  ProgramState state;
  RecordingHooks hooks;
  Payload p = EncodeRawDgps({0x0A, 0xFF, 0x10});
  // Identifier 17, a two-byte length of 0 and 3, then the bytes unchanged.
  EXPECT_EQ(p, (Bytes{17, 0, 3, 0x0A, 0xFF, 0x10}));
  DispatchBinary(record, p.data(), static_cast<int>(p.size()), nullptr, state, hooks);
  // The decoder writes each byte as two uppercase hex digits.
  EXPECT_STREQ(record.rawDgps.hex, "0AFF10");
  // 300 bytes are cut so the payload stays at 255, the largest the dispatcher accepts.
  EXPECT_EQ(EncodeRawDgps(Bytes(300, 1)).size(), 255u);

  p = EncodeText("$PVLK,x");
  DispatchBinary(record, p.data(), static_cast<int>(p.size()), nullptr, state, hooks);
  // Text from a binary payload lands in ProgramState, not in the record.
  EXPECT_STREQ(state.AsciiText, "$PVLK,x");
  EXPECT_EQ(EncodeText(std::string(300, 'a')).size(), 255u);
}

// Each encoder writes at most the largest count, not the count it is given: 500 errors become 60,
// 200 visible entries become 33, and 40 compact channels become 12.
TEST(EncoderRoundTripSections, CountsBeyondTheLimitsAreCut) {
  ErrorSection error{};
  error.count = 500;
  EXPECT_EQ(EncodeError(error).size(), 5u + 4 * 60);
  VisibleListSection visible{};
  visible.count = 200;
  EXPECT_EQ(EncodeVisibleList(visible).size(), 2u + 5 * 33);
  TrackerSection compact{};
  compact.channelCount = 40;
  EXPECT_EQ(EncodeCompactTracker(compact).size(), 2u + 6 * 12);
  Bytes emptyVersion(21, 0);
  emptyVersion[0] = 6;
  // A null text still gives the full 21-byte layout: identifier 6 followed by 20 zero bytes.
  EXPECT_EQ(EncodeSoftwareVersion(nullptr), emptyVersion);
}

}  // namespace
