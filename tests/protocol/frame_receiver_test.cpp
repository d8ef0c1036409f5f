/*
 * Checks FrameReceiver, which scans a byte stream handed over in chunks of any size and reports to
 * a sink each binary frame, each text line from "$" through CR LF, and each frame whose checksum
 * fails. FrameBytes builds the frames: 0xA0 0xA2, a two-byte length, the payload, a two-byte sum
 * of the payload bytes, then 0xB0 0xB3. Receiver state survives between Receive calls, so streams
 * are fed whole, split at every point and byte by byte, and must give the same events, which
 * RecordingSink records in order as F, L and C. Damage tests check that a cut, spoilt or over-long
 * frame loses only itself while the bytes it swallowed are searched again.
 */
#include "protocol/frame_receiver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "protocol/outgoing_frame.h"
#include "support/recording_hooks.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Text(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

// Joins byte vectors in order, to build streams from frames, text and noise.
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

class FrameReceiverTest : public ::testing::Test {
 protected:
  // The whole vector goes in as one chunk.
  void Feed(const Bytes& bytes) { receiver.Receive(bytes.data(), bytes.size(), sink); }

  FrameReceiver receiver;
  RecordingSink sink;
};

// A delivered frame returns the frame machine to Idle; one non-empty Receive call counts as one
// chunk.
TEST_F(FrameReceiverTest, DeliversOneFrame) {
  Feed(FrameBytes({0x84, 0x00}));
  ASSERT_EQ(sink.frames.size(), 1u);
  EXPECT_EQ(sink.frames[0], (Bytes{0x84, 0x00}));
  EXPECT_EQ(sink.chunks, 1);
  EXPECT_EQ(receiver.frameState(), FrameReceiver::FrameState::Idle);
}

TEST_F(FrameReceiverTest, EveryTwoWaySplitDeliversTheSameEvents) {
  // Junk before the frames, a line between them and a byte after them; neither the junk nor the
  // "x" may produce an event.
  const Bytes stream = Cat({Text("junk"), FrameBytes({0x02, 0x10, 0xA0, 0xB3}),
                            Text("$GPGGA,1,2*3F\r\n"), FrameBytes({0xFF, 0xA2, 0xB0}), Text("x")});
  // Splits at 0 and at the full size make one of the two calls empty.
  for (size_t split = 0; split <= stream.size(); ++split) {
    FrameReceiver r;
    RecordingSink s;
    r.Receive(stream.data(), split, s);
    r.Receive(stream.data() + split, stream.size() - split, s);
    ASSERT_EQ(s.events, "FLF") << "split at " << split;
    EXPECT_EQ(s.frames[0], (Bytes{0x02, 0x10, 0xA0, 0xB3}));
    EXPECT_EQ(s.lines[0], "$GPGGA,1,2*3F\r\n");
    EXPECT_EQ(s.frames[1], (Bytes{0xFF, 0xA2, 0xB0}));
    // Only non-empty calls count: a split at 0 gives 0 + 1 = 1 chunk, and a split inside the
    // stream gives 2.
    EXPECT_EQ(s.chunks, (split > 0) + (split < stream.size())) << "split at " << split;
  }
}

TEST_F(FrameReceiverTest, ByteByByteDeliversTheSameEvents) {
  const Bytes stream =
      Cat({FrameBytes({0x07, 1, 2, 3}), Text("$AB\r\n"), FrameBytes({0x0B, 0x84})});
  // One Receive call per byte, each counted as a chunk.
  for (uint8_t b : stream) receiver.Receive(&b, 1, sink);
  EXPECT_EQ(sink.events, "FLF");
  EXPECT_EQ(sink.chunks, static_cast<int>(stream.size()));
}

TEST_F(FrameReceiverTest, NullOrEmptyChunkIsIgnored) {
  // A null pointer with length 10 and a real pointer with length 0 are both ignored: no chunk is
  // counted and the state stays Idle.
  receiver.Receive(nullptr, 10, sink);
  const uint8_t b = 0xA0;
  receiver.Receive(&b, 0, sink);
  EXPECT_EQ(sink.chunks, 0);
  EXPECT_EQ(receiver.frameState(), FrameReceiver::FrameState::Idle);
}

TEST_F(FrameReceiverTest, RepeatedStartByteIsAbsorbed) {
  // The second 0xA0 keeps the receiver waiting for 0xA2 instead of dropping the start, so the
  // frame behind it is still found.
  Feed({0xA0, 0xA0, 0xA2, 0x00, 0x02, 0x84, 0x00, 0x00, 0x84, 0xB0, 0xB3});
  ASSERT_EQ(sink.frames.size(), 1u);
  EXPECT_EQ(sink.frames[0], (Bytes{0x84, 0x00}));
}

TEST_F(FrameReceiverTest, StartSequenceInPlaceOfLengthRestarts) {
  // 0xA0 0xA2 arriving where the length's first byte was due starts the frame again; the length
  // then read is 00 01, for the one-byte payload 0x42 with checksum 00 42.
  Feed({0xA0, 0xA2, 0xA0, 0xA2, 0x00, 0x01, 0x42, 0x00, 0x42, 0xB0, 0xB3});
  ASSERT_EQ(sink.frames.size(), 1u);
  EXPECT_EQ(sink.frames[0], (Bytes{0x42}));
}

// events is the whole expected event string; any frame delivered must be the intact 84 00 frame.
struct BadLengthCase {
  const char* name;
  Bytes stream;
  std::string events;
};

class FrameReceiverBadLength : public ::testing::TestWithParam<BadLengthCase> {};

TEST_P(FrameReceiverBadLength, IsNeverDelivered) {
  FrameReceiver receiver;
  RecordingSink sink;
  const Bytes& stream = GetParam().stream;
  receiver.Receive(stream.data(), stream.size(), sink);
  EXPECT_EQ(sink.events, GetParam().events);
  for (const Bytes& frame : sink.frames) EXPECT_EQ(frame, (Bytes{0x84, 0x00}));
}

// Declares length 0x0100 = 256, one more than the longest frame accepted. The checksum bytes 0x11
// 0x00 are right for 256 bytes of 0x11 (256 × 17 = 4352 = 0x1100), so only the length can cause
// the rejection.
Bytes Frame256() {
  Bytes f = {0xA0, 0xA2, 0x01, 0x00};
  f.insert(f.end(), 256, 0x11);
  f.insert(f.end(), {0x11, 0x00, 0xB0, 0xB3});
  return f;
}

// Bytes read as a rejected length are scanned again. In LowByteStartsLine, the "$" taken as the
// length's low byte (0x0124) still starts a line. In LowByteStartsFrame, the 0xA0 taken into
// 0x01A0 still starts the next frame. A zero length delivers nothing.
INSTANTIATE_TEST_SUITE_P(
    Lengths, FrameReceiverBadLength,
    ::testing::Values(
        BadLengthCase{"Zero", Cat({{0xA0, 0xA2, 0x00, 0x00, 0x00, 0x00, 0xB0, 0xB3}}), ""},
        BadLengthCase{"ZeroThenFrame", Cat({{0xA0, 0xA2, 0x00, 0x00}, FrameBytes({0x84, 0x00})}),
                      "F"},
        BadLengthCase{"TwoHundredFiftySix", Cat({Frame256(), FrameBytes({0x84, 0x00})}), "F"},
        BadLengthCase{"LowByteStartsLine", Cat({{0xA0, 0xA2, 0x01, '$'}, Text("AB\r\n")}), "L"},
        BadLengthCase{"LowByteStartsFrame", Cat({{0xA0, 0xA2, 0x01}, FrameBytes({0x84, 0x00})}),
                      "F"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameReceiverTest, LongestFrameWithFullSixteenBitChecksum) {
  // 255 bytes of 0xFF sum to 65025 = 0xFE01, so both checksum bytes are needed: high 0xFE, low
  // 0x01.
  const Bytes payload(255, 0xFF);
  const Bytes frame = FrameBytes(payload);
  EXPECT_EQ(frame[4 + 255], 0xFE);
  EXPECT_EQ(frame[5 + 255], 0x01);
  Feed(frame);
  ASSERT_EQ(sink.frames.size(), 1u);
  EXPECT_EQ(sink.frames[0], payload);
}

Bytes WithBadChecksum(Bytes frame) {
  // frame.size() - 3 is the checksum's low byte, just before 0xB0 0xB3; flipping its bit 0 spoils
  // only the checksum.
  frame.at(frame.size() - 3) ^= 0x01;
  return frame;
}

// The checksum is summed a word at a time: every length around a word's edge, and
// bytes whose pairs fill a lane, must sum as one byte at a time would.
TEST_F(FrameReceiverTest, ChecksumOfEveryLengthAndContent) {
  // Lengths on each side of 8, 16 and 64, plus 1 and the largest accepted, 255.
  for (int length : {1, 2, 7, 8, 9, 15, 16, 17, 63, 64, 65, 254, 255}) {
    for (int pattern = 0; pattern < 3; ++pattern) {
      Bytes payload(static_cast<size_t>(length));
      for (int i = 0; i < length; ++i)
        payload[i] = static_cast<uint8_t>(pattern == 0 ? 0xFF : pattern == 1 ? i * 37 + 11 : 255 - i);
      payload[0] = 0x84;
      // Fresh sink and receiver for each length and pattern.
      sink = RecordingSink();
      receiver = FrameReceiver();
      // The good frame must be delivered and its spoilt copy reported as a checksum error, in that
      // order.
      Feed(Cat({FrameBytes(payload), WithBadChecksum(FrameBytes(payload))}));
      EXPECT_EQ(sink.events, "FC") << "length " << length << ", pattern " << pattern;
      ASSERT_FALSE(sink.frames.empty());
      EXPECT_EQ(sink.frames[0], payload);
    }
  }
}

TEST_F(FrameReceiverTest, BadChecksumLosesOnlyItsOwnFrame) {
  // The spoilt frame costs a C event but not the intact frame after it.
  Bytes bad = WithBadChecksum(FrameBytes({0x02, 0x03}));
  Feed(Cat({bad, FrameBytes({0x84, 0x00})}));
  EXPECT_EQ(sink.events, "CF");
  EXPECT_EQ(sink.frames[0], (Bytes{0x84, 0x00}));
}

TEST_F(FrameReceiverTest, ChecksumErrorIsReportedOnceAndTheMachineMovesOn) {
  Feed(WithBadChecksum(FrameBytes({0x02, 0x03})));
  EXPECT_EQ(sink.checksumErrors, 1);
  EXPECT_EQ(receiver.frameState(), FrameReceiver::FrameState::Idle);
  // Stray end bytes produce nothing while Idle, and the line after them is still delivered.
  Feed({0xB3, 0xB3});
  Feed(Text("$Q\r\n"));
  EXPECT_EQ(sink.events, "CL");
  EXPECT_TRUE(sink.frames.empty());
}

TEST_F(FrameReceiverTest, MissingEndBytesDropTheFrame) {
  Bytes frame = FrameBytes({0x02, 0x03});
  // With the first end byte changed to 0xB1, the frame is dropped without a checksum event and the
  // next frame still arrives.
  frame[frame.size() - 2] = 0xB1;
  Feed(Cat({frame, FrameBytes({0x84, 0x00})}));
  EXPECT_EQ(sink.events, "F");
  frame = FrameBytes({0x02, 0x03});
  // With the second end byte changed to 0xB4, the frame is also dropped silently, so events stay
  // "F".
  frame.back() = 0xB4;
  Feed(frame);
  EXPECT_EQ(sink.events, "F");
}

// Damaged frames followed by intact ones: whatever the damaged frame swallowed while
// it waited for bytes that never came is searched again, so nothing intact is lost.
struct DamagedCase {
  const char* name;
  Bytes stream;
  std::string events;
  std::vector<Bytes> frames;
};

// Lets gtest print a failing case by its name instead of by its byte vectors.
void PrintTo(const DamagedCase& c, std::ostream* os) {
  *os << c.name;
}

const Bytes kFrameA = FrameBytes({0x02, 0x10, 0x20, 0x30});
// The payload holds both start bytes and both end bytes, which the receiver must take as data.
const Bytes kFrameB = FrameBytes({0x04, 0xA0, 0xA2, 0xB0, 0xB3});
// The noise holds end bytes and 0xA2 but no 0xA0 and no "$", so it can start neither a frame nor a
// line.
const Bytes kNoise = {0x01, 0xB0, 0xB3, 0xA2, 0xFF, 0x00, 0x7E};

Bytes Cut(const Bytes& frame, size_t keep) {
  return Bytes(frame.begin(), frame.begin() + static_cast<long>(keep));
}

class FrameReceiverDamaged : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(FrameReceiverDamaged, EveryIntactFrameAndLineIsDelivered) {
  const DamagedCase& c = GetParam();
  // A frame cut short is found out only when the bytes it waits for have come: line
  // noise after the stream gives them.
  const Bytes flush(FrameReceiver::kMaxFrameLength + 8, 0x11);
  // Whole, and again split into single bytes: the outcome must not depend on chunking.
  for (bool byteByByte : {false, true}) {
    FrameReceiver receiver;
    RecordingSink sink;
    if (byteByByte) {
      for (uint8_t b : c.stream) receiver.Receive(&b, 1, sink);
    } else {
      receiver.Receive(c.stream.data(), c.stream.size(), sink);
    }
    // The flush comes after the stream in both modes.
    receiver.Receive(flush.data(), flush.size(), sink);
    EXPECT_EQ(sink.events, c.events) << (byteByByte ? "byte by byte" : "one chunk");
    EXPECT_EQ(sink.frames, c.frames) << (byteByByte ? "byte by byte" : "one chunk");
  }
}

// A long frame cut short swallows whole frames and lines as its payload.
Bytes LongFrameCut(size_t keep) {
  // The frame declares 200 payload bytes, so keeping only its first few leaves the receiver
  // reading whatever follows as payload.
  return Cut(FrameBytes(Bytes(200, 0x33)), keep);
}

// In each case the damaged frame yields at most one C, and everything intact that it swallowed is
// delivered afterwards in stream order. In LongCutSwallowsFramesAndALine, a declared length of 200
// takes in three frames and a line, and all four still arrive. In CutEndsOnTheNextFramesEndBytes,
// the cut frame declares 12 bytes, so its checksum and end bytes are kFrameA's; the checksum
// fails, and kFrameA is then found in the swallowed bytes.
INSTANTIATE_TEST_SUITE_P(
    Streams, FrameReceiverDamaged,
    ::testing::Values(
        DamagedCase{"CutInPayload",
                    Cat({Cut(kFrameB, 6), kFrameA, kFrameB}),
                    "FF",
                    {{0x02, 0x10, 0x20, 0x30}, {0x04, 0xA0, 0xA2, 0xB0, 0xB3}}},
        DamagedCase{
            "CutAfterLength", Cat({Cut(kFrameA, 4), kFrameA}), "F", {{0x02, 0x10, 0x20, 0x30}}},
        DamagedCase{"CutBeforeEndBytes",
                    Cat({Cut(kFrameA, kFrameA.size() - 2), kFrameB}),
                    "F",
                    {{0x04, 0xA0, 0xA2, 0xB0, 0xB3}}},
        DamagedCase{"CutBeforeLastByte",
                    Cat({Cut(kFrameA, kFrameA.size() - 1), kFrameB}),
                    "F",
                    {{0x04, 0xA0, 0xA2, 0xB0, 0xB3}}},
        DamagedCase{
            "LongCutSwallowsFramesAndALine",
            Cat({LongFrameCut(30), kFrameA, Text("$GPGLL,1\r\n"), kFrameB, kFrameA}),
            "FLFF",
            {{0x02, 0x10, 0x20, 0x30}, {0x04, 0xA0, 0xA2, 0xB0, 0xB3}, {0x02, 0x10, 0x20, 0x30}}},
        DamagedCase{"TwoCutsInARow",
                    Cat({LongFrameCut(9), Cut(kFrameB, 7), kFrameA}),
                    "F",
                    {{0x02, 0x10, 0x20, 0x30}}},
        DamagedCase{"BadChecksumThenFrame",
                    Cat({WithBadChecksum(kFrameB), kFrameA}),
                    "CF",
                    {{0x02, 0x10, 0x20, 0x30}}},
        DamagedCase{"NoiseBetweenFrames",
                    Cat({kNoise, kFrameA, kNoise, kFrameB, kNoise}),
                    "FF",
                    {{0x02, 0x10, 0x20, 0x30}, {0x04, 0xA0, 0xA2, 0xB0, 0xB3}}},
        DamagedCase{"CutThenNoiseThenFrame",
                    Cat({Cut(kFrameB, 5), kNoise, kFrameA}),
                    "F",
                    {{0x02, 0x10, 0x20, 0x30}}},
        // The cut frame's checksum and end bytes fall exactly on the next frame's tail.
        DamagedCase{"CutEndsOnTheNextFramesEndBytes",
                    Cat({Cut(FrameBytes(Bytes(kFrameA.size(), 0x55)), 4), Bytes(4, 0x55), kFrameA}),
                    "CF",
                    {{0x02, 0x10, 0x20, 0x30}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every cut point of a frame, followed by two intact frames.
TEST(FrameReceiverCuts, AFrameCutAnywhereLosesOnlyItself) {
  // The payload holds 0xA0, 0xA2, 0xB0 and 0x24 ("$"), so each cut leaves start, end and line
  // bytes among what the receiver has read.
  const Bytes victim = FrameBytes({0x1C, 0x00, 0xA0, 0x05, 0xA2, 0x24, 0xB0, 0x01});
  // Every proper prefix, from the first start byte alone to all but the last end byte.
  for (size_t keep = 1; keep < victim.size(); ++keep) {
    FrameReceiver receiver;
    RecordingSink sink;
    const Bytes stream =
        Cat({Cut(victim, keep), kFrameA, kFrameB, Bytes(FrameReceiver::kMaxFrameLength + 8, 0x11)});
    receiver.Receive(stream.data(), stream.size(), sink);
    EXPECT_EQ(sink.frames,
              (std::vector<Bytes>{{0x02, 0x10, 0x20, 0x30}, {0x04, 0xA0, 0xA2, 0xB0, 0xB3}}))
        << "cut after " << keep << " bytes";
  }
}

// A long stream of frames, some cut short or spoilt, with noise between them (noise as
// a receiver's line makes it: never a start byte or "$"). Every intact frame arrives,
// in order, and nothing else does.
TEST(FrameReceiverCuts, MixedDamageKeepsEveryIntactFrame) {
  uint32_t seed = 12345;
  // A fixed-seed linear congruential generator, so the stream is the same on every run; the low 8
  // bits are dropped.
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  Bytes stream;
  std::vector<Bytes> intact;
  for (int i = 0; i < 3000; ++i) {
    // Payloads of 1 to 120 bytes.
    Bytes payload(1 + next() % 120);
    for (uint8_t& b : payload) b = static_cast<uint8_t>(next());
    Bytes frame = FrameBytes(payload);
    // Of six outcomes, 0 cuts the frame, 1 spoils its checksum and 2 to 5 keep it intact. About
    // two thirds of the 3000 frames are therefore intact, and the check below needs more than
    // 1500.
    switch (next() % 6) {
      case 0:
        // A proper prefix of 1 to size - 1 bytes.
        frame.resize(1 + next() % (frame.size() - 1));
        break;
      case 1:
        frame = WithBadChecksum(frame);
        break;
      default:
        intact.push_back(payload);
        break;
    }
    stream.insert(stream.end(), frame.begin(), frame.end());
    // Noise follows about one frame in four: up to 23 bytes, with 0xA0 and "$" left out.
    if (next() % 4 == 0) {
      for (uint32_t k = next() % 24; k > 0; --k) {
        uint8_t b = static_cast<uint8_t>(next());
        if (b != 0xA0 && b != '$') stream.push_back(b);
      }
    }
  }
  stream.insert(stream.end(), FrameReceiver::kMaxFrameLength + 8, 0x11);
  FrameReceiver receiver;
  RecordingSink sink;
  // 1000-byte chunks, so frames straddle chunk borders.
  for (size_t at = 0; at < stream.size(); at += 1000) {
    receiver.Receive(stream.data() + at, std::min<size_t>(1000, stream.size() - at), sink);
  }
  ASSERT_GT(intact.size(), 1500u);
  EXPECT_EQ(sink.frames.size(), intact.size());
  // Same frames in the same order; the size check above gives the clearer message when counts
  // differ.
  EXPECT_TRUE(sink.frames == intact);
}

TEST_F(FrameReceiverTest, LineBetweenFramesKeepsItsLineEnd) {
  // A line between frames is delivered with its CR LF.
  Feed(Cat({FrameBytes({0x02}), Text("$GPRMC,A,B*00\r\n"), FrameBytes({0x04})}));
  EXPECT_EQ(sink.events, "FLF");
  EXPECT_EQ(sink.lines[0], "$GPRMC,A,B*00\r\n");
}

TEST_F(FrameReceiverTest, LineInterruptedByCompleteFrameIsLost) {
  // A frame inside a line discards the partial line, and "34\r\n" has no "$" to start a new one.
  Feed(Cat({Text("$GPGGA,12"), FrameBytes({0x02}), Text("34\r\n")}));
  EXPECT_EQ(sink.events, "F");
}

TEST_F(FrameReceiverTest, LineInterruptedByBrokenFrameDoesNotResumeOnPayloadBytes) {
  // The frame breaks at its end bytes; what follows must not be appended to the payload
  // bytes that now occupy the shared buffer.
  Feed(Cat({Text("$AB"), {0xA0, 0xA2, 0x00, 0x02, 'X', 'Y', 0x00, 0xB1}, Text("CD\r\n")}));
  // The checksum 00 B1 is right for X and Y (0x58 + 0x59); only the "C" standing where 0xB0 is due
  // breaks the frame. Neither "CD\r\n" nor anything else may complete "$AB".
  EXPECT_TRUE(sink.lines.empty());
  // A fresh line after the break is delivered on its own.
  Feed(Text("$EF\r\n"));
  ASSERT_EQ(sink.lines.size(), 1u);
  EXPECT_EQ(sink.lines[0], "$EF\r\n");
}

// delivered says whether the input gives one line; if it does, that line is the input from its
// first "$".
struct LineCase {
  const char* name;
  std::string input;
  bool delivered;
};

class FrameReceiverLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(FrameReceiverLine, DeliversOnlyWellFormedLines) {
  FrameReceiver receiver;
  RecordingSink sink;
  const Bytes bytes = Text(GetParam().input);
  receiver.Receive(bytes.data(), bytes.size(), sink);
  if (GetParam().delivered) {
    ASSERT_EQ(sink.lines.size(), 1u);
    EXPECT_EQ(sink.lines[0], GetParam().input.substr(GetParam().input.find('$')));
  } else {
    EXPECT_TRUE(sink.lines.empty());
  }
  // Delivered or not, the line machine ends idle.
  EXPECT_EQ(receiver.lineState(), FrameReceiver::LineState::LineIdle);
}

// A line of 254 bytes is delivered and one of 255 is not. Tab, DEL and bytes above 0x7F spoil a
// line. CR must be followed directly by LF, LF without CR gives no line, and text without "$"
// never starts one.
INSTANTIATE_TEST_SUITE_P(
    Lines, FrameReceiverLine,
    ::testing::Values(
        LineCase{"Plain", "$GPGLL,1\r\n", true}, LineCase{"AfterNoise", "xx\x01$A\r\n", true},
        LineCase{"LongestLine", "$" + std::string(251, 'a') + "\r\n", true},
        LineCase{"OneTooLong", "$" + std::string(252, 'a') + "\r\n", false},
        LineCase{"Tab", "$GP\tGLL\r\n", false}, LineCase{"Delete", "$GP\x7FGLL\r\n", false},
        LineCase{"HighByte", "$GP\xC3GLL\r\n", false},
        LineCase{"CrWithoutLf", "$GPGLL\rX\n", false}, LineCase{"LfWithoutCr", "$GPGLL\n", false},
        LineCase{"NoDollar", "GPGLL\r\n", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameReceiverTest, TooLongLineIsDroppedAndTheNextOneStillArrives) {
  // A 400-byte line is dropped at the length limit, and the "$OK" line after it still arrives.
  Feed(Text("$" + std::string(400, 'z') + "\r\n$OK\r\n"));
  ASSERT_EQ(sink.lines.size(), 1u);
  EXPECT_EQ(sink.lines[0], "$OK\r\n");
}

TEST_F(FrameReceiverTest, LongestLineIsTwoHundredFiftyFourBytes) {
  // A "$", 251 characters, then CR LF.
  const std::string line = "$" + std::string(251, 'a') + "\r\n";
  ASSERT_EQ(line.size(), 254u);
  Feed(Text(line));
  ASSERT_EQ(sink.lines.size(), 1u);
  EXPECT_EQ(sink.lines[0].size(), 254u);
}

struct LineRunCase {
  const char* name;
  Bytes input;
  std::vector<std::string> lines;
};

class FrameReceiverLineRun : public ::testing::TestWithParam<LineRunCase> {};

// Line bodies are taken a run at a time: wherever the chunks are cut, the length limit,
// the byte that ends a run and a frame start inside a line act as on single bytes.
TEST_P(FrameReceiverLineRun, EveryTwoWaySplitDeliversTheExpectedLines) {
  const Bytes& input = GetParam().input;
  // Every cut from 0 to the full size; at either end one of the two calls is empty.
  for (size_t cut = 0; cut <= input.size(); ++cut) {
    FrameReceiver receiver;
    RecordingSink sink;
    receiver.Receive(input.data(), cut, sink);
    receiver.Receive(input.data() + cut, input.size() - cut, sink);
    EXPECT_EQ(sink.lines, GetParam().lines) << "cut at " << cut;
  }
}

// In LimitSwallowsDollar the dropped line's 254th byte is the "$" of "$OK", so only "$B" arrives.
// In LimitThenNewLine the 254th byte is an "a", so the next "$" starts "$OK". A control byte drops
// the line it is in, a "$" inside a line is text, and a frame inside a line drops the line without
// its own "$" payload byte starting one.
INSTANTIATE_TEST_SUITE_P(
    Runs, FrameReceiverLineRun,
    ::testing::Values(
        // The 254th byte ends the line being dropped, even a "$".
        LineRunCase{
            "LimitSwallowsDollar", Text("$" + std::string(252, 'a') + "$OK\r\n$B\r\n"), {"$B\r\n"}},
        LineRunCase{"LimitThenNewLine", Text("$" + std::string(253, 'a') + "$OK\r\n"), {"$OK\r\n"}},
        LineRunCase{"LongestLineThenAnother",
                    Text("$" + std::string(251, 'b') + "\r\n$C\r\n"),
                    {"$" + std::string(251, 'b') + "\r\n", "$C\r\n"}},
        LineRunCase{"DollarInsideLineIsText", Text("$A$B\r\n"), {"$A$B\r\n"}},
        LineRunCase{"ControlByteEndsLine",
                    Text("$AB\x01"
                         "CD\r\n$E\r\n"),
                    {"$E\r\n"}},
        LineRunCase{"FrameStartInsideLine",
                    Cat({Text("$AB"), FrameBytes({0x02, 0x24}), Text("$Z\r\n")}),
                    {"$Z\r\n"}},
        // A start byte that begins no frame is taken by the frame side only.
        LineRunCase{"LoneFrameStartSkipped",
                    Cat({Text("$AB"), Bytes{0xA0}, Text("CD\r\n$Y\r\n")}),
                    {"$ABCD\r\n", "$Y\r\n"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameReceiverTest, StateSurvivesBetweenChunks) {
  const Bytes frame = FrameBytes({0x02, 0x05, 0x06});
  // Six bytes: the start, the length 00 03 and the first two payload bytes.
  receiver.Receive(frame.data(), 6, sink);
  EXPECT_EQ(receiver.frameState(), FrameReceiver::FrameState::Payload);
  // Mid-payload, the receiver reports the declared length 3 and the 2 payload bytes counted so
  // far.
  EXPECT_EQ(receiver.declaredLength(), 3);
  EXPECT_EQ(receiver.count(), 2);
  receiver.Receive(frame.data() + 6, frame.size() - 6, sink);
  ASSERT_EQ(sink.frames.size(), 1u);
  EXPECT_EQ(sink.frames[0], (Bytes{0x02, 0x05, 0x06}));
}

TEST(OutgoingFrameTest, SoftwareVersionPollFrame) {
  // Two-byte payload 84 00: the length is 00 02 and the checksum 0x84 + 0x00 gives 00 84, both
  // high byte first.
  EXPECT_EQ(FrameBytes({0x84, 0x00}),
            (Bytes{0xA0, 0xA2, 0x00, 0x02, 0x84, 0x00, 0x00, 0x84, 0xB0, 0xB3}));
}

TEST(OutgoingFrameTest, LengthLimitsAndCapacity) {
  const Bytes largest(1023, 0xFF);
  const Bytes frame = FrameBytes(largest);
  // 1023 payload bytes plus 8 bytes of framing; the length goes out as 03 FF.
  ASSERT_EQ(frame.size(), 1031u);
  EXPECT_EQ(frame[2], 0x03);
  EXPECT_EQ(frame[3], 0xFF);
  // 1023 x 255 = 260865, kept to 16 bits.
  EXPECT_EQ(frame[4 + 1023], (260865 >> 8) & 0xFF);
  EXPECT_EQ(frame[5 + 1023], 260865 & 0xFF);
  // A 1024-byte payload gives an empty vector, so 1023 is the largest payload FrameBytes frames.
  EXPECT_TRUE(FrameBytes(Bytes(1024, 1)).empty());

  uint8_t out[10] = {};
  const uint8_t payload[2] = {0x84, 0x00};
  // The frame needs 10 bytes: with room for 9, BuildFrame returns 0 and out[0] stays 0; with room
  // for 10, it returns the frame size and the frame ends in 0xB3.
  EXPECT_EQ(BuildFrame(payload, 2, out, 9), 0);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(BuildFrame(payload, 2, out, 10), 10);
  EXPECT_EQ(out[9], 0xB3);
}

}  // namespace
