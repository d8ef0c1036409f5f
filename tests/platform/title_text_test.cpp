#include "platform/title_text.h"

#include <gtest/gtest.h>

#include "platform/ini_profile.h"
#include "temp_dir.h"

namespace {

class TitleTextTest : public ::testing::Test {
 protected:
  TempDir dir_;
  IniProfile profile_{dir_.File("corvane.ini")};
};

TEST_F(TitleTextTest, DefaultsWithoutLog) {
  EXPECT_EQ(MainWindowTitle(profile_, false, "14:05:09", "12/12/26"),
            "Corvane Demo 3.30a on COM1/19200");
}

TEST_F(TitleTextTest, OpenLogAddsFileAndOpeningTime) {
  EXPECT_EQ(MainWindowTitle(profile_, true, "14:05:09", "12/12/26"),
            "Corvane Demo 3.30a on COM1/19200 -> corvane.gps  since 14:05:09 12/12/26");
}

TEST_F(TitleTextTest, FollowsTheSettings) {
  ASSERT_TRUE(profile_.WriteText("Data Sources", "MeasSerialPort", "/dev/pts/3"));
  ASSERT_TRUE(profile_.WriteText("Data Sources", "MeasSerialBaud", "4800"));
  ASSERT_TRUE(profile_.WriteText("Logging", "FileName", "drive 2.gps"));
  EXPECT_EQ(MainWindowTitle(profile_, true, "00:00:01", "01/02/03"),
            "Corvane Demo 3.30a on /dev/pts/3/4800 -> drive 2.gps  since 00:00:01 01/02/03");
  EXPECT_EQ(MainWindowTitle(profile_, false, "00:00:01", "01/02/03"),
            "Corvane Demo 3.30a on /dev/pts/3/4800");
}

}  // namespace
