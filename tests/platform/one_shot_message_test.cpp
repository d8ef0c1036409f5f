#include "platform/one_shot_message.h"

#include <gtest/gtest.h>

namespace {

TEST(OneShotMessageTest, OneBoxUntilReArmed) {
  int noticeArmed = 1;
  EXPECT_TRUE(ShouldShowOneShot(noticeArmed, false));
  EXPECT_EQ(noticeArmed, 0);
  EXPECT_FALSE(ShouldShowOneShot(noticeArmed, false));  // second error in quick succession

  noticeArmed = 1;                                     // a frame arrived
  EXPECT_FALSE(ShouldShowOneShot(noticeArmed, true));  // a box is still up
  EXPECT_EQ(noticeArmed, 1);
  EXPECT_TRUE(ShouldShowOneShot(noticeArmed, false));
  EXPECT_EQ(noticeArmed, 0);
}

}  // namespace
