/*
 * Generates synthetic receiver data. A one-second pacing timer calls ReadRecord, which advances
 * the packet count and time of week, then builds four records in turn in the same record buffer.
 * Tracker, navigation, debug text and raw track go to the owning feed one after another, each
 * preceded by a data-activity notice. All randomness comes from a linear congruential step on a
 * seed kept in the program state.
 */
#include "feeds/random_source.h"

#include <cstdio>
#include <cstring>

#include "feeds/feed.h"
#include "platform/app_services.h"
#include "protocol/program_state.h"

namespace {
int Trunc(double x) { return static_cast<int>(x); }
}  // namespace

CRandomSource::CRandomSource(CFeed* owner, FeedContext& context)
    : CDataSource(owner, context, "") {}

CRandomSource::~CRandomSource() { Stop(); }

void CRandomSource::Start() {
  // Only self-paced mode runs on the timer, and a running timer is not registered twice.
  if (mode == kModeSelfPaced && timerId_ == 0)
    timerId_ = context_.timers.Register(kTimerPacing, this, 1000);
}

int CRandomSource::Stop() {
  context_.timers.Cancel(timerId_);
  timerId_ = 0;
  return 1;
}

void CRandomSource::Restart() {
  Stop();
  Start();
}

void CRandomSource::OnTimer(int /*kind*/) { ReadRecord(); }

int CRandomSource::Draw() {
  // The seed is read and updated in ProgramState, not in the source.
  uint32_t& s = context_.state.randomGenerator;
  s = s * 214013u + 2531011u;
  return static_cast<int>((s >> 16) & 0x7FFF);
}

// Draw gives 0 to 32767, so Unit runs from -1/32767 to 1. Truncating a scaled value therefore
// gives 0 up to the scale; for example, Trunc(Unit() * 33) gives 0 to 33.
double CRandomSource::Unit() { return (Draw() - 1) / 32767.0; }

void CRandomSource::SetText(const char* text) {
  ProgramState& state = context_.state;
  std::snprintf(state.AsciiText, sizeof state.AsciiText, "%s", text);
  state.AsciiTextLength = static_cast<uint8_t>(std::strlen(state.AsciiText));
}

void CRandomSource::Deliver() {
  context_.services.NotifyDocuments(kDataActivity, nullptr);
  owner->TakeRecord(&record);
}

void CRandomSource::MakeTracker() {
  ProgramState& state = context_.state;
  TrackerSection& t = record.tracker;
  NavigationSection& nav = record.navigation;
  t.id = 4;
  t.week = 1;
  t.tow = static_cast<uint32_t>(state.randomTow);
  int count = 12;
  // One channel is dropped for each threshold passed: packet 7 gives 11 channels, and anything
  // above 20 gives 8.
  for (int threshold : {5, 10, 15, 20})
    if (state.packetCount > threshold) --count;
  t.channelCount = static_cast<uint8_t>(count);
  nav.satellitesInFix = 0;
  for (int c = 0; c < count; ++c) {
    TrackerChannel& ch = t.channels[c];
    ch.satellite = static_cast<uint8_t>(Trunc(Unit() * 33));
    ch.azimuth = static_cast<uint8_t>(Trunc(Unit() * 240) + 1);
    // Unit() * -240 truncates to -240..0, so elevation runs from 1 to 241.
    ch.elevation = static_cast<uint8_t>(1 - Trunc(Unit() * -240));
    // When satellite is 0, the second draw is skipped, which shifts every later value. Otherwise
    // Trunc(Unit() * -4) is -1 for Unit in [0.25, 0.5), so about a quarter of channels are silent.
    bool silent = ch.satellite == 0 || 1 - Trunc(Unit() * -4) == 2;
    if (silent) {
      std::memset(ch.cno, 0, sizeof ch.cno);
      ch.state = 0;
      continue;
    }
    int sum = 0, nonZero = 0;
    for (uint8_t& sample : ch.cno) {
      sample = static_cast<uint8_t>(Trunc(Unit() * 60) + 1);
      sum += sample;
      nonZero += sample != 0;
    }
    ch.state = static_cast<uint16_t>(1 - Trunc(Unit() * -255));
    ch.AverageCNo = static_cast<uint8_t>(nonZero ? sum / nonZero : 0);
    // Satellites beyond kFixSatellites are still tracked but left out of the navigation list.
    if (nav.satellitesInFix < kFixSatellites) nav.satellites[nav.satellitesInFix++] = ch.satellite;
  }
  record.type = 4;
  char text[96];
  std::snprintf(text, sizeof text, "Data packet for randomly generated tracking data (%ld).",
                static_cast<long>(state.packetCount));
  SetText(text);
  Deliver();
}

void CRandomSource::MakeNavigation() {
  // The record is not cleared here, so the satellite list MakeTracker wrote into the navigation
  // section goes out with this record.
  NavigationSection& nav = record.navigation;
  nav.id = 2;
  nav.x = -2689284 - Trunc(Unit() * -200);
  nav.y = -4304117 - Trunc(Unit() * -200);
  nav.z = 3850150 - Trunc(Unit() * -200);
  nav.vx = static_cast<int16_t>(31 - Trunc(Unit() * 64));
  nav.vy = static_cast<int16_t>(31 - Trunc(Unit() * 64));
  nav.vz = static_cast<int16_t>(31 - Trunc(Unit() * 64));
  nav.hdop = static_cast<uint8_t>(1 - Trunc(Unit() * -50));
  nav.Mode1 = static_cast<uint8_t>(Trunc(Unit() * 6));
  nav.week = record.tracker.week;
  nav.tow = record.tracker.tow;
  record.type = 2;
  char text[96];
  std::snprintf(text, sizeof text, "Data packet for randomly generated navigation data (%ld).",
                static_cast<long>(context_.state.packetCount));
  SetText(text);
  Deliver();
}

void CRandomSource::MakeDebugText() {
  record.ClearCurrent();
  record.type = 255;
  long n = context_.state.packetCount;
  char text[160];
  std::snprintf(text, sizeof text,
                "Data packet for randomly generated debug data (%ld).\nNewline1 (%ld)\nNewline2 (%ld)",
                n, n, n);
  SetText(text);
  Deliver();
}

void CRandomSource::MakeRawTrack() {
  record.ClearCurrent();
  RawTrackSection& r = record.rawTrack;
  r.id = 5;
  r.at1 = 1;
  r.at5 = 2;
  r.at7 = 3;
  r.at9 = 4;
  r.at13 = 5;
  r.at15 = 6;
  r.at17 = 7;
  r.at21 = 8;
  r.at25 = 9;
  r.at29 = 10;
  r.at33 = 11;
  for (uint8_t& b : r.at35) b = static_cast<uint8_t>(Trunc(Unit() * 60) + 1);
  r.at45 = 12;
  r.at46 = 13;
  r.at47 = 14;
  r.at49 = 15;
  record.type = 5;
  Deliver();
}

MessageRecord* CRandomSource::ReadRecord() {
  ProgramState& state = context_.state;
  record.ClearCurrent();
  state.packetCount = state.packetCount > 100000000 ? 0 : state.packetCount + 1;
  state.randomTow += 50;
  MakeTracker();
  MakeNavigation();
  MakeDebugText();
  MakeRawTrack();
  return nullptr;
}
