// The receive path and the command senders against corvane-sim: live decoding, polls
// and their answers, OK-to-send holding, and a full-rate stream at 115200 baud.
#include <gtest/gtest.h>

#include "integration_rig.h"
#include "protocol/frame_receiver.h"
#include "protocol/outgoing_frame.h"

namespace integration {
namespace {

// Raw track and development data come with the reset flags, the rest by rate.
void EnableEveryMessage(LinkRig& rig) {
  NavigationInitialization init;
  init.resetMode = 0;
  init.rawTrack = true;
  init.developmentData = true;
  rig.commands->SendNavigationInitialization(init);
  for (int id : {8, 10, 13, 17, 27, 255}) {
    MessageRate rate;
    rate.messageId = static_cast<uint8_t>(id);
    rate.rate = 1;
    rig.commands->SendMessageRate(rate);
  }
}

TEST(IntegrationReceive, NavigationTrackerAndClockArriveEachSecond) {
  LinkRig rig;
  ASSERT_TRUE(rig.Start({}, "19200", true)) << rig.SimNotes();
  ASSERT_TRUE(rig.PumpUntil([&] {
    return rig.Frames(2) >= 3 && rig.Frames(4) >= 3 && rig.Frames(7) >= 3;
  })) << rig.SimNotes();

  std::vector<uint32_t> nav, tracker;
  for (const Delivery& d : rig.deliveries) {
    if (d.text) continue;
    if (d.record.type == 2) nav.push_back(d.record.navigation.tow);
    if (d.record.type == 4) tracker.push_back(d.record.tracker.tow);
  }
  // One of each per second (in hundredths of a second), and the tracker of a second
  // carries the same time as its navigation message.
  for (size_t i = 1; i < nav.size(); ++i) EXPECT_EQ(nav[i] - nav[i - 1], 100u) << i;
  for (size_t i = 1; i < tracker.size(); ++i) EXPECT_EQ(tracker[i] - tracker[i - 1], 100u) << i;
  EXPECT_EQ(nav.front(), tracker.front());
  const MessageRecord& last = rig.feed->record;
  EXPECT_NE(last.type, 0);
  EXPECT_EQ(rig.hooks->checksumErrors, 0);
  EXPECT_EQ(rig.hooks->unknownTypes, 0);
  EXPECT_EQ(rig.Lines(), 0);
  // Every chunk read came with data-activity; most polls of a 19200 link find nothing.
  EXPECT_GT(rig.readPollsWithData, 0);
  EXPECT_LT(rig.readPollsWithData, rig.readPolls);
}

struct PollCase {
  const char* name;
  void (ReceiverCommands::*poll)();
  int command;
  int answer;
};

class IntegrationPolls : public ::testing::TestWithParam<int> {};

TEST_P(IntegrationPolls, EachPollGetsItsAnswer) {
  const int generation = GetParam();
  LinkRig rig;
  ASSERT_TRUE(rig.Start({"--generation", std::to_string(generation)})) << rig.SimNotes();
  // Nobody polled yet: the first message makes the program ask for the version itself.
  ASSERT_TRUE(rig.PumpUntil([&] { return rig.core->state.RxSoftwareGeneration == generation; }))
      << rig.SimNotes();
  ASSERT_GE(rig.AckIndex(132), 0);
  EXPECT_EQ(rig.Frames(6), 1);

  const PollCase cases[] = {
      {"version", &ReceiverCommands::PollSoftwareVersion, 132, 6},
      {"clock", &ReceiverCommands::PollClockStatus, 144, 7},
      {"parameters", &ReceiverCommands::PollNavigationParameters, 152, 19},
  };
  for (const PollCase& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t mark = rig.Mark();
    (rig.commands.get()->*c.poll)();
    // The receiver sends the answer right behind its acknowledgement.
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.Answered(c.command, mark); })) << rig.SimNotes();
    const Delivery& answer = rig.deliveries[rig.AckIndex(c.command, mark) + 1];
    ASSERT_FALSE(answer.text);
    ASSERT_EQ(answer.record.type, c.answer);
    if (c.answer == 6) {
      EXPECT_EQ(answer.record.softwareVersion.text[0], '0' + generation)
          << answer.record.softwareVersion.text;
    }
    if (c.answer == 19) {
      // The short form for the first generation, the long one for the second.
      const RxMgrShortSection& s = answer.record.rxMgrShort;
      const RxMgrLongSection& l = answer.record.rxMgrLong;
      EXPECT_EQ(s.id, generation == 1 ? 19 : 0);
      EXPECT_EQ(l.id, generation == 2 ? 19 : 0);
      EXPECT_EQ(generation == 1 ? s.elevMask : l.elevMask, 50);
      EXPECT_EQ(generation == 1 ? s.powerMask : l.pwrMask, 28);
    }
  }
  EXPECT_EQ(rig.core->state.RxSoftwareGeneration, generation);
  EXPECT_EQ(rig.hooks->checksumErrors, 0);
}

INSTANTIATE_TEST_SUITE_P(Generations, IntegrationPolls, ::testing::Values(1, 2),
                         [](const auto& info) {
                           return "Generation" + std::to_string(info.param);
                         });

std::string FrameText(const Payload& payload) {
  const std::vector<uint8_t> frame = FrameBytes(payload);
  return std::string(frame.begin(), frame.end());
}

TEST(IntegrationReceive, OkToSendHoldsCommandsAndReleasesThemInOrder) {
  LinkRig rig;
  ASSERT_TRUE(rig.Start({"--ok-to-send"})) << rig.SimNotes();
  // Known generation first, so the program polls nothing on its own from here on.
  ASSERT_TRUE(rig.PumpUntil([&] { return rig.core->state.RxSoftwareGeneration == 2; }))
      << rig.SimNotes();

  const std::vector<Payload> held = {EncodePollSoftwareVersion(), EncodePollClockStatus(),
                                     EncodePollNavigationParameters()};
  std::string heldFrames;
  for (const Payload& p : held) heldFrames += FrameText(p);

  // Stage 1: commands written while the receiver says "not now" stay in the port until
  // it says "go". Stage 2: a command sender's drain sends what is held at once.
  int stage = 0;
  size_t firstMark = 0, secondMark = 0;
  std::string pendingAtHold, pendingAtRelease = "unset", pendingAfterDrain = "unset";
  int directAtHold = -1, directAfterDrain = -1;
  rig.onDelivery = [&](const Delivery& d) {
    if (d.text || d.record.type != 18) return;
    CSerialSource* serial = rig.Serial();
    const int flag = d.record.okToSend.flag;
    if (stage == 0 && flag == 0) {
      for (const Payload& p : held) serial->SendBinaryMessage(p.data(), p.size());
      pendingAtHold = serial->port.pending;
      directAtHold = serial->port.direct;
      firstMark = rig.Mark();
      stage = 1;
    } else if (stage == 1 && flag == 1) {
      pendingAtRelease = serial->port.pending;
      stage = 2;
    } else if (stage == 3 && flag == 0) {
      const Payload clock = EncodePollClockStatus();
      serial->SendBinaryMessage(clock.data(), clock.size());
      rig.commands->PollNavigationParameters();
      pendingAfterDrain = serial->port.pending;
      directAfterDrain = serial->port.direct;
      secondMark = rig.Mark();
      stage = 4;
    }
  };

  ASSERT_TRUE(rig.PumpUntil([&] { return stage == 2 && rig.Answered(152, firstMark); }))
      << rig.SimNotes();
  EXPECT_EQ(directAtHold, 0);
  EXPECT_EQ(pendingAtHold, heldFrames);
  EXPECT_EQ(pendingAtRelease, "");
  EXPECT_EQ(rig.Acks(firstMark), (std::vector<int>{132, 144, 152}));
  const int answers[][2] = {{132, 6}, {144, 7}, {152, 19}};
  for (const auto& a : answers) {
    const int ack = rig.AckIndex(a[0], firstMark);
    ASSERT_GE(ack, 0);
    ASSERT_LT(static_cast<size_t>(ack) + 1, rig.deliveries.size());
    EXPECT_EQ(rig.deliveries[ack + 1].record.type, a[1]) << a[0];
  }

  stage = 3;
  ASSERT_TRUE(rig.PumpUntil([&] { return stage == 4 && rig.Acks(secondMark).size() >= 2; }))
      << rig.SimNotes();
  EXPECT_EQ(pendingAfterDrain, "");
  EXPECT_EQ(directAfterDrain, 1);
  EXPECT_EQ(rig.Acks(secondMark), (std::vector<int>{144, 152}));
  EXPECT_EQ(rig.hooks->checksumErrors, 0);
}

TEST(IntegrationReceive, EveryFrameArrivesAt115200WithAllMessagesOn) {
  LinkRig rig;
  const std::string counts = rig.dir.File("counts.txt");
  ASSERT_TRUE(rig.Start({"--baud", "115200", "--count-file", counts}, "115200", true))
      << rig.SimNotes();
  ASSERT_TRUE(rig.PumpUntil([&] { return rig.core->state.RxSoftwareGeneration == 2; }))
      << rig.SimNotes();

  // The largest chunk one read poll took: a full input queue would mean the host fell
  // behind.
  int largestChunk = 0;
  rig.Serial()->onRawBytes = [&](const uint8_t*, int n) {
    largestChunk = std::max(largestChunk, n);
  };

  const size_t mark = rig.Mark();
  EnableEveryMessage(rig);
  const std::vector<int> everyMessage = {2, 4, 5, 7, 8, 9, 10, 13, 17, 27, 28, 29, 30, 31, 255};
  ASSERT_TRUE(rig.PumpUntil([&] {
    for (int type : everyMessage) {
      if (rig.Frames(type, mark) < 3) return false;
    }
    return true;
  })) << rig.SimNotes();

  std::map<std::string, long> sent = rig.StopSim(counts);
  ASSERT_TRUE(sent.count("frames")) << rig.SimNotes();
  EXPECT_EQ(rig.Acks(mark), (std::vector<int>{128, 166, 166, 166, 166, 166, 166}));
  long received = 0;
  for (const Delivery& d : rig.deliveries) received += d.text ? 0 : 1;
  EXPECT_EQ(received, sent["frames"]);
  EXPECT_GE(received, 3 * static_cast<long>(everyMessage.size()));
  EXPECT_EQ(rig.Lines(), 0);
  EXPECT_EQ(rig.hooks->checksumErrors, 0);
  EXPECT_EQ(sent["garbled"], 0);
  EXPECT_EQ(sent["dropped"], 0);
  EXPECT_GT(largestChunk, 0);
  EXPECT_LT(largestChunk, CUart::kQueueBytes);
}

// Frames cut short, spoilt checksums and noise on the line: every frame the simulator
// sent intact is decoded, including those a cut frame swallowed while it waited for
// its missing bytes.
TEST(IntegrationReceive, EveryIntactFrameArrivesThroughLineFaults) {
  LinkRig rig;
  const std::string counts = rig.dir.File("counts.txt");
  ASSERT_TRUE(rig.Start({"--baud", "115200", "--count-file", counts, "--truncate", "0.1",
                         "--checksum-errors", "0.1", "--noise", "0.1", "--seed", "3"},
                        "115200", true))
      << rig.SimNotes();
  ASSERT_TRUE(rig.PumpUntil([&] { return rig.core->state.RxSoftwareGeneration == 2; }))
      << rig.SimNotes();
  EnableEveryMessage(rig);
  auto received = [&] {
    long n = 0;
    for (const Delivery& d : rig.deliveries) n += d.text ? 0 : 1;
    return n;
  };
  ASSERT_TRUE(rig.PumpUntil([&] { return received() >= 120; }, 90000)) << received() << " frames\n"
                                                                       << rig.SimNotes();

  std::map<std::string, long> sent = rig.StopSim(counts);
  ASSERT_TRUE(sent.count("frames")) << rig.SimNotes();
  // A frame cut short near the end is found out only by the bytes after it; line noise
  // (never a start byte) gives them, as the next seconds of a live link would.
  ASSERT_NE(rig.Serial(), nullptr);
  const std::vector<uint8_t> noise(FrameReceiver::kMaxFrameLength + 8, 0x11);
  rig.Serial()->OnBytes(noise.data(), static_cast<int>(noise.size()));

  EXPECT_GT(sent["truncated"], 0);
  EXPECT_GT(sent["bad_checksum"], 0);
  EXPECT_GT(sent["noise_bytes"], 0);
  EXPECT_EQ(sent["garbled"], 0);
  EXPECT_EQ(sent["dropped"], 0);
  EXPECT_EQ(received(), sent["frames"]);
  EXPECT_GE(rig.hooks->checksumErrors, sent["bad_checksum"]);
}

}  // namespace
}  // namespace integration
