#include "platform/one_shot_message.h"

bool ShouldShowOneShot(ProgramState& state, bool boxOnScreen) {
  if (boxOnScreen || !state.noticeArmed) return false;
  state.noticeArmed = 0;
  return true;
}
