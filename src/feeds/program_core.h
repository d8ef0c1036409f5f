// Everything the program keeps for its whole run below the user interface: the
// program-wide values, the message log, the trace, the frame receivers and the feed
// context that ties them to the shell's services. The desktop program and the
// headless decoder each own one.
#pragma once

#include "document/message_log.h"
#include "feeds/feed_context.h"
#include "feeds/program_receive_hooks.h"
#include "feeds/record_taps.h"
#include "platform/trace.h"
#include "protocol/frame_receiver.h"
#include "protocol/program_state.h"

class ProgramCore {
 public:
  ProgramCore(Profile& profile, const Clock& clock, TimerService& timers, AppServices& services,
              const std::string& traceFile = "rodozavu.log")
      : trace(state.traceEnabled, traceFile),
        log(profile, clock, state, &services),
        hooks(log, &trace, services),
        context{state,
                profile,
                timers,
                services,
                log,
                hooks,
                fileReceiver,
                serialReceiver,
                truthSerialReceiver,
                &clock,
                &recordTaps} {}

  ProgramState state;
  Trace trace;
  MessageLog log;
  ProgramReceiveHooks hooks;
  FrameReceiver fileReceiver;
  FrameReceiver serialReceiver;
  FrameReceiver truthSerialReceiver;
  RecordTaps recordTaps;
  FeedContext context;
};
