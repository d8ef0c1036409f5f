#include "document/message_log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "protocol/message_record.h"
#include "protocol/program_state.h"
#include "support/fake_app_services.h"
#include "support/fake_clock.h"
#include "support/fake_profile.h"
#include "support/temp_dir.h"

namespace {

const char kOpening[] = "Corvane Demo Version 3.30a log file opened 12/12/26 at 14:05:09\n\n";

MessageRecord Navigation(uint8_t id, uint32_t tow) {
  MessageRecord r;
  r.type = id;
  r.navigation.id = id;
  r.navigation.tow = tow;
  return r;
}

std::string NavigationLine(uint8_t id, uint32_t tow) {
  return std::to_string(id) + ",0,0,0,0.000,0.000,0.000,0,0.0,0,0," + std::to_string(tow) +
         ",0,0,0,0,0,0,0,0,0,0,0,0,0\n";
}

MessageRecord Tracker(uint8_t id) {
  MessageRecord r;
  r.type = id;
  r.tracker.id = id;
  return r;
}

MessageRecord RawTrack() {
  MessageRecord r;
  r.type = 5;
  r.rawTrack.id = 5;
  return r;
}

MessageRecord OkToSend() {
  MessageRecord r;
  r.type = 18;
  r.okToSend = {18, 1};
  return r;
}

MessageRecord Text(ProgramState& state, const char* text) {
  std::snprintf(state.AsciiText, sizeof state.AsciiText, "%s", text);
  state.AsciiTextLength = static_cast<uint8_t>(std::strlen(text));
  MessageRecord r;
  r.type = 255;
  return r;
}

size_t Count(const std::string& text, const std::string& piece) {
  size_t n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

bool LockedByOther(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY);
  if (fd < 0) return false;
  bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  return locked;
}

class MessageLogTest : public testing::Test {
 protected:
  MessageLogTest() {
    clock.epochAtZero = 1797084309;  // 12/12/26 14:05:09 UTC
    clock.nowMs = 0;
    path = dir.Write("messages.gps", "");  // the settings dialog creates the file
    profile.WriteText("Logging", "FileName", path);
  }

  void SelectOnly(std::initializer_list<int> ids) {
    std::string flags(256, '0');
    for (int id : ids) flags[static_cast<size_t>(id)] = '1';
    profile.WriteText("Logging", "Messages", flags);
  }

  std::string Contents() const { return TempDir::Read(path); }

  TempDir dir;
  std::string path;
  FakeProfile profile;
  FakeClock clock;
  ProgramState state;
  FakeAppServices services;
  MessageLog log{profile, clock, state, &services};
};

TEST_F(MessageLogTest, OpeningAndClosingLinesCarryTheClockDateAndTime) {
  ASSERT_TRUE(log.Open(false));
  EXPECT_TRUE(log.IsOpen());
  EXPECT_EQ(log.OpenDate(), "12/12/26");
  EXPECT_EQ(log.OpenTime(), "14:05:09");
  EXPECT_EQ(log.FileName(), path);
  EXPECT_EQ(services.titleUpdates, 1);
  EXPECT_TRUE(LockedByOther(path));

  clock.Advance(65'000);
  log.Close();
  EXPECT_FALSE(log.IsOpen());
  EXPECT_EQ(log.OpenDate(), "");
  EXPECT_EQ(log.OpenTime(), "");
  EXPECT_EQ(services.titleUpdates, 2);
  EXPECT_FALSE(LockedByOther(path));
  EXPECT_EQ(Contents(), std::string(kOpening) + "\nLog file closed 12/12/26 at 14:06:14\n\n");
}

TEST_F(MessageLogTest, OpeningAppendsToAnExistingFile) {
  dir.Write("messages.gps", "earlier session\n");
  ASSERT_TRUE(log.Open(false));
  log.Close();
  EXPECT_EQ(Contents().rfind("earlier session\n", 0), 0u);
  EXPECT_EQ(Contents().find(kOpening), std::string("earlier session\n").size());
}

TEST_F(MessageLogTest, AMissingFileIsNotCreated) {
  std::string missing = dir.File("missing.gps");
  profile.WriteText("Logging", "FileName", missing);
  EXPECT_FALSE(log.Open(false));
  EXPECT_FALSE(log.IsOpen());
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_EQ(services.titleUpdates, 0);
  log.WriteText("ignored\n");
  log.Close();
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(MessageLogTest, AFileLockedByAnotherWriterRefusesToOpen) {
  int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  EXPECT_FALSE(log.Open(false));
  EXPECT_FALSE(log.IsOpen());
  ::close(fd);
  EXPECT_EQ(Contents(), "");
  EXPECT_TRUE(log.Open(false));
}

TEST_F(MessageLogTest, DefaultSelectionLogsOnlyMeasuredNavigation) {
  ASSERT_TRUE(log.Open(false));
  log.WriteMessage(Navigation(1, 11));
  log.WriteMessage(Navigation(2, 22));
  log.WriteMessage(Tracker(4));
  log.WriteMessage(RawTrack());
  log.WriteMessage(Text(state, "$GPGGA"));
  log.CloseHeadless(false);
  EXPECT_EQ(Contents(), kOpening + NavigationLine(2, 22));
}

TEST_F(MessageLogTest, DeveloperDefaultSelectionAddsTrackingRawTrackAndText) {
  state.developerOptions = 1;
  ASSERT_TRUE(log.Open(false));
  log.WriteMessage(Navigation(1, 11));
  log.WriteMessage(Navigation(2, 22));
  log.WriteMessage(Tracker(3));
  log.WriteMessage(Tracker(4));
  log.WriteMessage(RawTrack());
  log.WriteMessage(Text(state, "$GPGGA"));
  log.CloseHeadless(false);
  std::string text = Contents();
  EXPECT_EQ(Count(text, "\n1,"), 0u);
  EXPECT_EQ(Count(text, "\n3,"), 0u);
  EXPECT_EQ(Count(text, NavigationLine(2, 22)), 1u);
  EXPECT_EQ(Count(text, "\n4,0,0,0,"), 1u);
  EXPECT_EQ(Count(text, "\n5,0,0,00,"), 1u);
  EXPECT_EQ(text.substr(text.size() - 7), "$GPGGA\n");
}

TEST_F(MessageLogTest, StoredSelectionChoosesTheMessages) {
  SelectOnly({18, 255});
  ASSERT_TRUE(log.Open(false));
  log.WriteMessage(Navigation(2, 22));
  log.WriteMessage(OkToSend());
  log.WriteMessage(Text(state, "hello"));
  log.CloseHeadless(false);
  EXPECT_EQ(Contents(), std::string(kOpening) + "18,1\nhello\n");
}

TEST_F(MessageLogTest, SelectedMessageWithEmptyTextWritesAnEmptyLine) {
  SelectOnly({8, 19});
  state.RxSoftwareGeneration = -1;
  ASSERT_TRUE(log.Open(false));
  MessageRecord params;
  params.type = 19;
  log.WriteMessage(params);
  MessageRecord subframe;
  subframe.type = 8;
  log.WriteMessage(subframe);
  log.CloseHeadless(false);
  EXPECT_EQ(Contents(), std::string(kOpening) + "\n\n");
}

TEST_F(MessageLogTest, SetSelectionOverridesTheStoredOne) {
  int flags[256] = {};
  flags[18] = 1;
  log.SetSelection(flags);
  ASSERT_TRUE(log.Open(false));
  log.WriteMessage(Navigation(2, 22));
  log.WriteMessage(OkToSend());
  log.CloseHeadless(false);
  EXPECT_EQ(Contents(), std::string(kOpening) + "18,1\n");
}

TEST_F(MessageLogTest, FreeTextIsWrittenOnlyWhileOpen) {
  log.WriteText("before\n");
  ASSERT_TRUE(log.Open(false));
  log.WriteText("Comm: Checksum Error\n");
  log.CloseHeadless(false);
  log.WriteText("after\n");
  log.WriteMessage(Navigation(2, 1));
  EXPECT_EQ(Contents(), std::string(kOpening) + "Comm: Checksum Error\n");
}

TEST_F(MessageLogTest, TenMinutesOfMessagesAutoSaveExactlyOnce) {
  ASSERT_TRUE(log.Open(false));
  for (uint32_t second = 1; second <= 700; ++second) {
    clock.Advance(1000);
    log.WriteMessage(Navigation(2, second));
    ASSERT_TRUE(log.IsOpen()) << second;
  }
  EXPECT_TRUE(LockedByOther(path));  // reopened with the lock
  log.CloseHeadless(false);
  std::string text = Contents();
  EXPECT_EQ(Count(text, "Start Auto-saving..\n"), 1u);
  EXPECT_EQ(Count(text, "End Auto-saving\n"), 1u);
  EXPECT_NE(text.find(NavigationLine(2, 600) + "Start Auto-saving..\nEnd Auto-saving\n" +
                      NavigationLine(2, 601)),
            std::string::npos);
  EXPECT_EQ(Count(text, "\n2,"), 700u);
}

TEST_F(MessageLogTest, AutoSaveWaitsForAMessageLine) {
  ASSERT_TRUE(log.Open(false));
  clock.Advance(599'999);
  log.WriteMessage(Navigation(2, 1));
  log.WriteText("text lines do not auto-save\n");
  clock.Advance(1);
  log.WriteText("still none\n");
  log.WriteMessage(Navigation(1, 2));  // not selected: no line, no auto-save
  EXPECT_EQ(Count(Contents(), "Auto-saving"), 0u);
  log.WriteMessage(Navigation(2, 3));
  log.CloseHeadless(false);
  EXPECT_EQ(Count(Contents(), NavigationLine(2, 3) + "Start Auto-saving..\n"), 1u);
}

TEST_F(MessageLogTest, AFailedReopenEndsLoggingSilently) {
  ASSERT_TRUE(log.Open(false));
  std::filesystem::remove(path);
  clock.Advance(600'000);
  log.WriteMessage(Navigation(2, 1));
  EXPECT_FALSE(log.IsOpen());
  EXPECT_TRUE(services.boxes.empty());
  EXPECT_EQ(services.titleUpdates, 2);
  EXPECT_FALSE(std::filesystem::exists(path));  // not recreated
  log.WriteMessage(Navigation(2, 2));
  log.Close();
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(MessageLogTest, ADiskFullErrorEndsLoggingCleanly) {
  profile.WriteText("Logging", "FileName", "/dev/full");
  ASSERT_TRUE(log.Open(false));
  int written = 0;
  while (log.IsOpen() && written < 100'000) {
    log.WriteMessage(Navigation(2, static_cast<uint32_t>(written)));
    ++written;
  }
  EXPECT_FALSE(log.IsOpen());
  EXPECT_LT(written, 100'000);
  EXPECT_EQ(log.OpenDate(), "");
  EXPECT_EQ(services.titleUpdates, 2);
  log.WriteText("ignored\n");
  log.Close();
  EXPECT_EQ(services.titleUpdates, 2);

  // Nothing is left behind: the next log opens normally.
  profile.WriteText("Logging", "FileName", path);
  ASSERT_TRUE(log.Open(false));
  log.WriteMessage(Navigation(2, 5));
  log.CloseHeadless(false);
  EXPECT_EQ(Contents(), kOpening + NavigationLine(2, 5));
}

TEST_F(MessageLogTest, ClosingOnAFullDiskStillCloses) {
  profile.WriteText("Logging", "FileName", "/dev/full");
  ASSERT_TRUE(log.Open(false));
  log.WriteMessage(Navigation(2, 1));
  log.Close();
  EXPECT_FALSE(log.IsOpen());
  EXPECT_EQ(log.OpenTime(), "");
  EXPECT_FALSE(LockedByOther("/dev/full"));
}

TEST_F(MessageLogTest, OpeningAgainClosesTheFirstLog) {
  ASSERT_TRUE(log.Open(false));
  std::string second = dir.Write("second.gps", "");
  profile.WriteText("Logging", "FileName", second);
  clock.Advance(1000);
  ASSERT_TRUE(log.Open(false));
  EXPECT_FALSE(LockedByOther(path));
  EXPECT_EQ(Contents(), std::string(kOpening) + "\nLog file closed 12/12/26 at 14:05:10\n\n");
  EXPECT_EQ(log.FileName(), second);
}

TEST_F(MessageLogTest, TheSettingsDialogDecidesWhetherToOpen) {
  EXPECT_FALSE(log.Open(true));  // no dialog installed
  log.settingsDialog = [] { return false; };
  EXPECT_FALSE(log.Open(true));
  EXPECT_FALSE(log.IsOpen());
  EXPECT_EQ(Contents(), "");

  std::string chosen = dir.File("chosen.gps");
  log.settingsDialog = [&] {
    dir.Write("chosen.gps", "");
    profile.WriteText("Logging", "FileName", chosen);
    return true;
  };
  ASSERT_TRUE(log.Open(true));
  EXPECT_EQ(log.FileName(), chosen);
  log.CloseHeadless(false);
  EXPECT_EQ(TempDir::Read(chosen), kOpening);
}

TEST_F(MessageLogTest, HeadlessPathIsCreatedAndEmptied) {
  std::string out = dir.Write("out.log", "stale content\n");
  ASSERT_TRUE(log.OpenPath(out, false));
  EXPECT_TRUE(LockedByOther(out));
  log.WriteMessage(Navigation(2, 9));
  log.CloseHeadless(false);
  EXPECT_EQ(TempDir::Read(out), NavigationLine(2, 9));

  std::string fresh = dir.File("fresh.log");
  ASSERT_TRUE(log.OpenPath(fresh, true));
  log.CloseHeadless(true);
  EXPECT_EQ(TempDir::Read(fresh),
            std::string(kOpening) + "\nLog file closed 12/12/26 at 14:05:09\n\n");
  EXPECT_FALSE(log.OpenPath(dir.File("no/such/dir.log"), false));
}

TEST_F(MessageLogTest, HeadlessStreamIsFlushedNotReopenedAndNeverClosed) {
  std::FILE* stream = std::tmpfile();
  ASSERT_NE(stream, nullptr);
  ASSERT_TRUE(log.OpenStream(stream, false));
  clock.Advance(600'000);
  log.WriteMessage(Navigation(2, 1));
  EXPECT_TRUE(log.IsOpen());
  log.CloseHeadless(false);
  EXPECT_FALSE(log.IsOpen());
  // Still ours to use.
  ASSERT_GE(std::fputs("caller\n", stream), 0);
  std::rewind(stream);
  char buffer[256] = {};
  size_t n = std::fread(buffer, 1, sizeof buffer - 1, stream);
  EXPECT_EQ(std::string(buffer, n), NavigationLine(2, 1) + "caller\n");
  std::fclose(stream);
}

}  // namespace
