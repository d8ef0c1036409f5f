/*
 * Checks that LinkNotes turns a series of link counter snapshots into user notes, each said once
 * at the moment its event happens. Each case builds a fresh LinkNotes for one port at 9600 baud
 * starting at time 0. It then feeds in steps of time, record count, gone flag and returns count,
 * and compares what Check returns with the expected notes. The cases cover silence from the start,
 * which gets rate advice, frames that stop, which get a plain note, a device that leaves and comes
 * back, and a port reopened with its counters back at zero.
 */
#include "feeds/link_notes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One look at the link: the time, the counters as they stand, and the notes expected.
struct Step {
  // Milliseconds passed to Check; silence is measured from the start time given to the LinkNotes
  // constructor, or from the last frame or return.
  uint64_t ms;
  uint64_t records;
  bool gone;
  // Return counter as the link reports it; a rise over the previous step is what brings kBack in
  // these cases, even with no gone step before it.
  uint64_t returns;
  std::vector<std::string> notes;
};

// The advice lists the other rates, leaving out the configured 9600; the second test shows 57600
// left out in the same way.
const char* const kWrongRate =
    "no frame from /dev/ttyUSB0 for 5 s at 9600 baud; try another rate (1200, 2400, 4800, "
    "19200, 38400, 57600) or NMEA";
const char* const kStopped = "no frame from /dev/ttyUSB0 for 5 s";
const char* const kGone = "/dev/ttyUSB0 has gone; waiting for it to come back";
const char* const kBack = "/dev/ttyUSB0 is back";

TEST(LinkNotes, SaysEachEventOnceWhenItHappens) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"silent from the start: the other rates",
       {{1000, 0, false, 0, {}},
        {4999, 0, false, 0, {}},
        {5000, 0, false, 0, {kWrongRate}},
        {9000, 0, false, 0, {}},
        {60000, 0, false, 0, {}}}},
      {"frames keep coming",
       {{1000, 1, false, 0, {}},
        {4000, 4, false, 0, {}},
        {8000, 8, false, 0, {}},
        {12000, 12, false, 0, {}}}},
      {"frames stop: no rate advice, said again after the next stop",
       {{1000, 1, false, 0, {}},
        {5999, 1, false, 0, {}},
        {6000, 1, false, 0, {kStopped}},
        {9000, 1, false, 0, {}},
        {10000, 2, false, 0, {}},
        {15000, 2, false, 0, {kStopped}}}},
      {"device gone and back: silence counted afresh from its return",
       {{1000, 0, false, 0, {}},
        {3000, 0, true, 0, {kGone}},
        {9000, 0, true, 0, {}},
        {13000, 0, false, 1, {kBack}},
        {17999, 0, false, 1, {}},
        {18000, 0, false, 1, {kWrongRate}}}},
      {"a return seen without the absence still says back",
       {{1000, 3, false, 0, {}}, {2000, 4, false, 1, {kBack}}, {3000, 5, false, 1, {}}}},
      {"a port opened afresh starts over",
       {{1000, 5, false, 0, {}},
        {2000, 0, false, 0, {}},
        {6999, 0, false, 0, {}},
        {7000, 0, false, 0, {kStopped}}}},
  };
  for (const Case& c : cases) {
    LinkNotes notes("/dev/ttyUSB0", "9600", 0);
    for (const Step& step : c.steps) {
      LinkCounters link;
      link.records = step.records;
      // Bytes rise with records here, so no step has bytes without frames.
      link.bytes = step.records * 100;
      link.deviceGone = step.gone;
      link.returns = step.returns;
      // An empty vector means Check has nothing new to say at that moment.
      EXPECT_EQ(notes.Check(link, step.ms), step.notes) << c.name << " at " << step.ms << " ms";
    }
  }
}

TEST(LinkNotes, RateAdviceLeavesOutOnlyTheChosenRate) {
  // Start time 100, so 5100 is exactly 5 s of silence and the first moment the advice is due, as
  // 5000 was above.
  LinkNotes notes("/dev/ttyS0", "57600", 100);
  EXPECT_EQ(notes.Check(LinkCounters{}, 5100),
            std::vector<std::string>{"no frame from /dev/ttyS0 for 5 s at 57600 baud; try another "
                                     "rate (1200, 2400, 4800, 9600, 19200, 38400) or NMEA"});
}

}  // namespace
