// What feeds and sources reach of the rest of the program. Everything here outlives
// every feed; the frame receivers are the program-wide instances whose state survives
// closing and reopening a source.
#pragma once

class AppServices;
class Clock;
class FrameReceiver;
class MessageLog;
class Profile;
class ReceiveHooks;
class RecordTaps;
class TimerService;
struct ProgramState;

struct FeedContext {
  ProgramState& state;
  Profile& profile;
  TimerService& timers;
  AppServices& services;
  MessageLog& log;
  ReceiveHooks& hooks;
  FrameReceiver& fileReceiver;
  FrameReceiver& serialReceiver;
  FrameReceiver& truthSerialReceiver;  // a serial truth source beside a serial measured one
  const Clock* clock = nullptr;        // null: the system clock
  RecordTaps* recordTaps = nullptr;    // null where nobody listens
};
