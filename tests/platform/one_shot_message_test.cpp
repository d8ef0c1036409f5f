#include "platform/one_shot_message.h"

#include <gtest/gtest.h>

namespace {

TEST(OneShotMessageTest, OneBoxUntilReArmed) {
  ProgramState state;
  EXPECT_TRUE(ShouldShowOneShot(state, false));
  EXPECT_EQ(state.noticeArmed, 0);
  EXPECT_FALSE(ShouldShowOneShot(state, false));  // second error in quick succession

  state.noticeArmed = 1;                         // a frame arrived
  EXPECT_FALSE(ShouldShowOneShot(state, true));  // a box is still up
  EXPECT_EQ(state.noticeArmed, 1);
  EXPECT_TRUE(ShouldShowOneShot(state, false));
  EXPECT_EQ(state.noticeArmed, 0);
}

}  // namespace
