/*
 * Tests MainWindowTitle, which builds the main window title from an IniProfile, a flag saying
 * whether the log is open, and time and date strings. The title names the measured data source
 * from the "Data Sources" section: random data, a replay file by its base name, or a serial port
 * as port/baud. When the log is open, it appends the log file name from "Logging" and the given
 * time and date. An empty profile gives the default source, COM1 at 19200, and the default log
 * name.
 */
#include "platform/title_text.h"

#include <gtest/gtest.h>

#include "platform/ini_profile.h"
#include "temp_dir.h"

namespace {

class TitleTextTest : public ::testing::Test {
 protected:
  TempDir dir_;
  // dir_.File only yields a path inside the temporary directory, so the profile starts out empty
  // and every setting takes its default.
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
  // The port text is used as given, so a path with slashes reads as "/dev/pts/3/4800".
  ASSERT_TRUE(profile_.WriteText("Data Sources", "MeasSerialPort", "/dev/pts/3"));
  ASSERT_TRUE(profile_.WriteText("Data Sources", "MeasSerialBaud", "4800"));
  ASSERT_TRUE(profile_.WriteText("Logging", "FileName", "drive 2.gps"));
  EXPECT_EQ(MainWindowTitle(profile_, true, "00:00:01", "01/02/03"),
            "Corvane Demo 3.30a on /dev/pts/3/4800 -> drive 2.gps  since 00:00:01 01/02/03");
  EXPECT_EQ(MainWindowTitle(profile_, false, "00:00:01", "01/02/03"),
            "Corvane Demo 3.30a on /dev/pts/3/4800");
}

struct SourceCase {
  const char* name;
  const char* profileKeys;  // "key=value" lines of "Data Sources"
  const char* expected;
};

// The title names the source the measured feed actually reads.
TEST_F(TitleTextTest, NamesTheSourceInUse) {
  // DataSource=0 selects random data even when a port is set. Otherwise MeasSource=0 selects the
  // file, shown without its folder or as "no file" when none is set, and MeasSource=1 selects the
  // serial port. A profile without DataSource still takes the file or port branch.
  const SourceCase cases[] = {
      {"random data", "DataSource=0\nMeasSerialPort=/dev/pts/7\n",
       "Corvane Demo 3.30a on random data"},
      {"file replay", "DataSource=1\nMeasSource=0\nMeasBFileName=/home/u/drives/demo.bin\n",
       "Corvane Demo 3.30a on demo.bin"},
      {"file without folder", "MeasSource=0\nMeasBFileName=ring.csv\n",
       "Corvane Demo 3.30a on ring.csv"},
      {"file not chosen", "MeasSource=0\n", "Corvane Demo 3.30a on no file"},
      {"serial port", "DataSource=1\nMeasSource=1\nMeasSerialPort=COM3\nMeasSerialBaud=4800\n",
       "Corvane Demo 3.30a on COM3/4800"},
  };
  for (const SourceCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    IniProfile profile(dir.Write("corvane.ini", std::string("[Data Sources]\n") + c.profileKeys));
    // The time and date are left empty because, with the log flag false, they do not appear in the
    // title.
    EXPECT_EQ(MainWindowTitle(profile, false, "", ""), c.expected);
  }
}

TEST_F(TitleTextTest, RandomDataWithLogNamesBoth) {
  ASSERT_TRUE(profile_.WriteInt("Data Sources", "DataSource", 0));
  EXPECT_EQ(MainWindowTitle(profile_, true, "10:11:12", "12/13/26"),
            "Corvane Demo 3.30a on random data -> corvane.gps  since 10:11:12 12/13/26");
}

}  // namespace
