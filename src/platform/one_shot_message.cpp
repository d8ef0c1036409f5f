/*
 * Passes one request while no box is up, clearing the flag.
 */
#include "platform/one_shot_message.h"

bool ShouldShowOneShot(int& noticeArmed, bool boxOnScreen) {
  if (boxOnScreen || !noticeArmed) return false;
  noticeArmed = 0;
  return true;
}
