/*
 * Tests the message log, which appends selected receiver messages and free text to a file or to a
 * caller's stream. Open and Close stamp opening and closing lines from the clock, and the file is
 * held under an exclusive flock while open. Lines are buffered until the oldest is kFlushAgeMs
 * old, and ten minutes of messages bring an auto-save. Any failure ends logging, and the app
 * services report it once. The fixture wires a fake profile, clock, state and services into one
 * log. The crash and short-write tests fork children so that a kill or a file size limit cannot
 * touch the test process.
 */
#include "document/message_log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "platform/clock.h"
#include "protocol/message_record.h"
#include "protocol/program_state.h"
#include "support/fake_app_services.h"
#include "support/fake_clock.h"
#include "support/fake_profile.h"
#include "support/temp_dir.h"

namespace {

// The header Open writes with the fixture clock at zero; a blank line follows it.
const char kOpening[] = "Corvane Demo Version 3.30a log file opened 12/12/26 at 14:05:09\n\n";

// Only the id and time of week are set, so the logged line is all zeros except those two fields.
MessageRecord Navigation(uint8_t id, uint32_t tow) {
  MessageRecord r;
  r.type = id;
  r.navigation.id = id;
  r.navigation.tow = tow;
  return r;
}

// The expected text for Navigation(id, tow): the id is the first field and the tow the twelfth.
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

// Type 255 carries no text of its own; the log takes it from the state's AsciiText, so the helper
// fills that in. The text must fit in the buffer and be at most 255 characters long.
MessageRecord Text(ProgramState& state, const char* text) {
  std::snprintf(state.AsciiText, sizeof state.AsciiText, "%s", text);
  state.AsciiTextLength = static_cast<uint8_t>(std::strlen(text));
  MessageRecord r;
  r.type = 255;
  return r;
}

size_t Count(const std::string& text, const std::string& piece) {
  size_t n = 0;
  // Searching again from at + 1 counts overlapping matches: "aa" occurs twice in "aaa".
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

// A flock belongs to the open file description, so a lock held through the log's own descriptor
// makes this fresh one fail, even in the same process. A file that cannot be opened counts as not
// locked.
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
    // The file must exist beforehand, because Open does not create a missing file.
    path = dir.Write("messages.gps", "");  // the settings dialog creates the file
    profile.WriteText("Logging", "FileName", path);
  }

  void SelectOnly(std::initializer_list<int> ids) {
    // One '0' or '1' per message id, indexed by id, so ids must lie in 0 to 255.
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
  // Declared last, because members are built in declaration order and the log keeps references to
  // the ones above.
  MessageLog log{profile, clock, state, &services};
};

TEST_F(MessageLogTest, OpeningAndClosingLinesCarryTheClockDateAndTime) {
  ASSERT_TRUE(log.Open(false));
  EXPECT_TRUE(log.IsOpen());
  EXPECT_EQ(log.OpenDate(), "12/12/26");
  EXPECT_EQ(log.OpenTime(), "14:05:09");
  EXPECT_EQ(log.FileName(), path);
  // The title is updated once on opening and once more on closing.
  EXPECT_EQ(services.titleUpdates, 1);
  EXPECT_TRUE(LockedByOther(path));

  // 65 s after the opening time gives the 14:06:14 in the closing line, which is preceded by a
  // blank line and followed by one.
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
  // rfind with a start of 0 is a starts-with test: the earlier contents stay at the front.
  EXPECT_EQ(Contents().rfind("earlier session\n", 0), 0u);
  EXPECT_EQ(Contents().find(kOpening), std::string("earlier session\n").size());
}

TEST_F(MessageLogTest, AMissingFileIsNotCreated) {
  std::string missing = dir.File("missing.gps");
  profile.WriteText("Logging", "FileName", missing);
  // The failed Open leaves no file and no title update, and the WriteText and Close after it do
  // nothing.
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
  // Refused before anything was written, not even the header; once the other lock is gone, the
  // same file opens.
  EXPECT_EQ(Contents(), "");
  EXPECT_TRUE(log.Open(false));
}

// A device is shared by every program on the machine: another program holding a lock on
// it does not keep the log off it.
TEST_F(MessageLogTest, ADeviceLockedByAnotherProgramIsStillLoggedTo) {
  const int fd = ::open("/dev/null", O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  profile.WriteText("Logging", "FileName", "/dev/null");
  EXPECT_TRUE(log.Open(false)) << log.LastError();
  EXPECT_TRUE(log.IsOpen());
  log.Close();
  ::close(fd);
  // Neither opening nor closing the device raised a message box.
  EXPECT_TRUE(services.boxes.empty());
}

// Without developer options only id 2 is logged; ids 1, 4, 5 and 255 are skipped.
// CloseHeadless(false) ends the log without a closing line.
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

// Developer options add ids 4, 5 and 255 to id 2, but not 1 or 3; a text message is written with a
// newline added.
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
  // Types 8 and 19 with default contents produce empty text, yet each still writes a bare newline.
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
  // Nothing is stored in the profile, so the default selection would log id 2; the selection set
  // here leaves it out.
  log.SetSelection(flags);
  ASSERT_TRUE(log.Open(false));
  log.WriteMessage(Navigation(2, 22));
  log.WriteMessage(OkToSend());
  log.CloseHeadless(false);
  EXPECT_EQ(Contents(), std::string(kOpening) + "18,1\n");
}

TEST_F(MessageLogTest, FreeTextIsWrittenOnlyWhileOpen) {
  // Text written before Open or after closing goes nowhere, and so do messages.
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
  // At 1 s per message the auto-save falls due at 600 s. Its two marker lines come right after
  // that message's line and before the next one, and the next auto-save would not be due until
  // 1200 s, so 700 s gives exactly one.
  for (uint32_t second = 1; second <= 700; ++second) {
    clock.Advance(1000);
    log.WriteMessage(Navigation(2, second));
    ASSERT_TRUE(log.IsOpen()) << second;
  }
  // The auto-save closes and reopens the file, and the reopened file holds the lock again.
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
  // 1 ms short of the interval, so this line does not start an auto-save.
  clock.Advance(599'999);
  log.WriteMessage(Navigation(2, 1));
  log.WriteText("text lines do not auto-save\n");
  // Now due, but free text and unselected messages write no message line, so they do not start the
  // auto-save; the next selected message does.
  clock.Advance(1);
  log.WriteText("still none\n");
  log.WriteMessage(Navigation(1, 2));  // not selected: no line, no auto-save
  EXPECT_EQ(Count(Contents(), "Auto-saving"), 0u);
  log.WriteMessage(Navigation(2, 3));
  log.CloseHeadless(false);
  EXPECT_EQ(Count(Contents(), NavigationLine(2, 3) + "Start Auto-saving..\n"), 1u);
}

// The reopen of the auto-save fails on the receive path; the user hears of it once, at
// the next flush, outside that path.
TEST_F(MessageLogTest, AFailedReopenEndsLoggingAndIsSaidOnce) {
  ASSERT_TRUE(log.Open(false));
  // The auto-save reopen then fails, because the log does not recreate a missing file.
  std::filesystem::remove(path);
  clock.Advance(600'000);
  log.WriteMessage(Navigation(2, 1));
  EXPECT_FALSE(log.IsOpen());
  EXPECT_TRUE(services.boxes.empty());
  // One update for opening and one for the failure ending the log.
  EXPECT_EQ(services.titleUpdates, 2);
  EXPECT_FALSE(std::filesystem::exists(path));  // not recreated
  // FlushIfDue returns false once logging has stopped, and it is the first call after the failure
  // that shows the deferred box.
  EXPECT_FALSE(log.FlushIfDue());
  ASSERT_EQ(services.boxes.size(), 1u);
  EXPECT_EQ(services.boxes[0].text,
            "Log file " + path +
                " cannot be reopened: No such file or directory; logging has "
                "stopped.");
  // Later writes, flushes and closes neither reopen the file nor repeat the box.
  log.WriteMessage(Navigation(2, 2));
  log.FlushIfDue();
  log.Close();
  EXPECT_EQ(services.boxes.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(MessageLogTest, ADiskFullErrorEndsLoggingCleanly) {
  // /dev/full opens, but every write to it fails with no space left, so the first flush that
  // reaches it ends the log. The loop bound only keeps the test finite.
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
  // A log already ended by a failure is not counted again by Close.
  EXPECT_EQ(services.titleUpdates, 2);
  ASSERT_EQ(services.boxes.size(), 1u);
  EXPECT_EQ(services.boxes[0].text,
            "Log file /dev/full cannot be written: No space left on device; logging has stopped.");

  // Nothing is left behind: the next log opens normally.
  profile.WriteText("Logging", "FileName", path);
  // The failure left no state behind: the next open writes a normal header and message.
  ASSERT_TRUE(log.Open(false));
  log.WriteMessage(Navigation(2, 5));
  log.CloseHeadless(false);
  EXPECT_EQ(Contents(), kOpening + NavigationLine(2, 5));
}

TEST_F(MessageLogTest, ClosingOnAFullDiskStillCloses) {
  profile.WriteText("Logging", "FileName", "/dev/full");
  ASSERT_TRUE(log.Open(false));
  // Close still releases the lock even though its closing line cannot be written.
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
  // One second later, so the first log's closing line reads 14:05:10.
  clock.Advance(1000);
  ASSERT_TRUE(log.Open(false));
  EXPECT_FALSE(LockedByOther(path));
  EXPECT_EQ(Contents(), std::string(kOpening) + "\nLog file closed 12/12/26 at 14:05:10\n\n");
  EXPECT_EQ(log.FileName(), second);
}

TEST_F(MessageLogTest, TheSettingsDialogDecidesWhetherToOpen) {
  // Open(true) opens only when settingsDialog is set and returns true; the log then uses whatever
  // file name the dialog left in the profile.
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
  // OpenPath empties an existing file: the stale content is gone. With false it writes neither the
  // header nor the closing line.
  std::string out = dir.Write("out.log", "stale content\n");
  ASSERT_TRUE(log.OpenPath(out, false));
  EXPECT_TRUE(LockedByOther(out));
  log.WriteMessage(Navigation(2, 9));
  log.CloseHeadless(false);
  EXPECT_EQ(TempDir::Read(out), NavigationLine(2, 9));

  std::string fresh = dir.File("fresh.log");
  // With true it creates a missing file and writes both the header and, through
  // CloseHeadless(true), the closing line.
  ASSERT_TRUE(log.OpenPath(fresh, true));
  log.CloseHeadless(true);
  EXPECT_EQ(TempDir::Read(fresh),
            std::string(kOpening) + "\nLog file closed 12/12/26 at 14:05:09\n\n");
  // A path whose directory is missing cannot be created, so the open fails.
  EXPECT_FALSE(log.OpenPath(dir.File("no/such/dir.log"), false));
}

TEST_F(MessageLogTest, HeadlessStreamIsFlushedNotReopenedAndNeverClosed) {
  std::FILE* stream = std::tmpfile();
  ASSERT_NE(stream, nullptr);
  // A caller's stream is never reopened, even after a full auto-save interval.
  ASSERT_TRUE(log.OpenStream(stream, false));
  clock.Advance(600'000);
  log.WriteMessage(Navigation(2, 1));
  EXPECT_TRUE(log.IsOpen());
  // Hands the buffered lines to the stream but leaves the stream open for the caller.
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

// What a file descriptor of its own reads: the bytes handed to the system so far.
std::string HandedOver(std::FILE* stream) {
  std::string text;
  char buffer[4096];
  off_t at = 0;
  // pread reads the descriptor directly, skipping the stdio buffer, and leaves the stream's own
  // position unchanged.
  for (ssize_t n; (n = ::pread(fileno(stream), buffer, sizeof buffer, at)) > 0; at += n) {
    text.append(buffer, static_cast<size_t>(n));
  }
  return text;
}

// Lines wait in the buffer until the oldest of them is a quarter of a second old; then
// one flush hands over everything, for a named file and for a stream alike.
TEST_F(MessageLogTest, LinesAreHandedOverOnceTheOldestIsDue) {
  std::FILE* stream = std::tmpfile();
  ASSERT_NE(stream, nullptr);
  for (bool toStream : {false, true}) {
    SCOPED_TRACE(toStream ? "stream" : "file");
    auto handedOver = [&] { return toStream ? HandedOver(stream) : Contents(); };
    // The same log serves both passes, so after CloseHeadless it must be ready to open again.
    ASSERT_TRUE(toStream ? log.OpenStream(stream, false) : log.OpenPath(path, false));
    log.WriteMessage(Navigation(2, 1));
    clock.Advance(MessageLog::kFlushAgeMs - 1);
    log.WriteMessage(Navigation(2, 2));
    // FlushIfDue returns true while logging goes on, even when nothing was due.
    EXPECT_TRUE(log.FlushIfDue());
    EXPECT_EQ(handedOver(), "");
    // An age of exactly kFlushAgeMs is due.
    clock.Advance(1);
    EXPECT_TRUE(log.FlushIfDue());
    EXPECT_EQ(handedOver(), NavigationLine(2, 1) + NavigationLine(2, 2));

    // The age counts from the first line after the last flush.
    clock.Advance(10'000);
    log.WriteMessage(Navigation(2, 3));
    log.FlushIfDue();
    EXPECT_EQ(handedOver(), NavigationLine(2, 1) + NavigationLine(2, 2));
    clock.Advance(MessageLog::kFlushAgeMs);
    log.FlushIfDue();
    EXPECT_EQ(handedOver(), NavigationLine(2, 1) + NavigationLine(2, 2) + NavigationLine(2, 3));
    log.CloseHeadless(false);
  }
  std::fclose(stream);
  EXPECT_TRUE(services.boxes.empty());
}

struct FailureCase {
  const char* what;
  // An empty name is replaced by the fixture's path in the test.
  std::string file;  // the log's name; "" for the test's own file
  std::function<void(MessageLog&, FakeClock&, const std::string& path)> act;
  // The expected text that follows "Log file <name> " in the box.
  const char* message;  // after the file's name
};

class MessageLogFailureTest : public MessageLogTest,
                              public testing::WithParamInterface<FailureCase> {};

// Each failure ends logging and is said exactly once, naming the file and the reason.
TEST_P(MessageLogFailureTest, IsSaidOnceWithTheFileAndTheReason) {
  const FailureCase& c = GetParam();
  const std::string file = c.file.empty() ? path : c.file;
  profile.WriteText("Logging", "FileName", file);
  c.act(log, clock, file);
  EXPECT_FALSE(log.IsOpen());
  EXPECT_EQ(log.OpenDate(), "");
  // The flushes and the close after the failure must not add a second box, and LastError holds the
  // same text that was shown.
  log.FlushIfDue();
  log.Close();
  log.FlushIfDue();
  ASSERT_EQ(services.boxes.size(), 1u);
  EXPECT_EQ(services.boxes[0].text, "Log file " + file + " " + c.message);
  EXPECT_EQ(log.LastError(), services.boxes[0].text);
}

const char kFull[] = "cannot be written: No space left on device; logging has stopped.";

INSTANTIATE_TEST_SUITE_P(
    Sites, MessageLogFailureTest,
    testing::Values(FailureCase{"Flush", "/dev/full",
                                [](MessageLog& log, FakeClock& clock, const std::string&) {
                                  ASSERT_TRUE(log.Open(false));
                                  // The header sits in the buffer from Open, so the first due
                                  // flush is the write that fails.
                                  clock.Advance(MessageLog::kFlushAgeMs);
                                  log.FlushIfDue();
                                },
                                kFull},
                    FailureCase{"ClosingLine", "/dev/full",
                                [](MessageLog& log, FakeClock&, const std::string&) {
                                  ASSERT_TRUE(log.Open(false));
                                  log.Close();
                                },
                                kFull},
                    FailureCase{"AutoSave", "/dev/full",
                                [](MessageLog& log, FakeClock& clock, const std::string&) {
                                  ASSERT_TRUE(log.Open(false));
                                  clock.Advance(600'000);
                                  log.WriteMessage(Navigation(2, 1));
                                },
                                kFull},
                    FailureCase{"OpenInUse", "",
                                [](MessageLog& log, FakeClock&, const std::string& file) {
                                  // Locks the fixture's own file through another descriptor, so
                                  // Open meets it already locked.
                                  const int fd = ::open(file.c_str(), O_WRONLY);
                                  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
                                  EXPECT_FALSE(log.Open(false));
                                  ::close(fd);
                                },
                                "cannot be opened: it is in use by another writer"},
                    FailureCase{"OpenMissing", "/nonexistent-corvane-folder/x.gps",
                                [](MessageLog& log, FakeClock&, const std::string&) {
                                  EXPECT_FALSE(log.Open(false));
                                },
                                "cannot be opened: No such file or directory"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.what; });

// What the crashed child leaves behind must hold every line it logged more than a
// second before it was killed.
struct ChildLines {
  // Enough entries for one line a millisecond for over three minutes, well past the two-minute
  // wait.
  static constexpr uint32_t kCapacity = 200'000;
  std::atomic<uint32_t> count;
  // Shared through the anonymous MAP_SHARED mapping that fork leaves in both processes.
  uint64_t loggedAtMs[kCapacity];  // steady clock, shared by both processes
};

[[noreturn]] void LogUntilKilled(const std::string& path, ChildLines* lines, int readyFd) {
  SystemClock clock;
  FakeProfile profile;
  ProgramState state;
  // No app services: the child shows no boxes.
  MessageLog log(profile, clock, state, nullptr);
  // Exit code 2 tells the parent the log never opened.
  if (!log.OpenPath(path, false)) _exit(2);
  const uint64_t start = clock.NowMs();
  bool told = false;
  const timespec pace{0, 1'000'000};
  for (uint32_t i = 0; i < ChildLines::kCapacity; ++i) {
    // The time is stored before the count, so any entry the parent sees counted already has its
    // time.
    lines->loggedAtMs[i] = clock.NowMs();
    lines->count.store(i + 1);
    char line[32];
    std::snprintf(line, sizeof line, "line %u\n", i);
    log.WriteText(line);
    log.FlushIfDue();
    // Tells the parent once, after two seconds of logging, that enough old lines exist.
    if (!told && clock.NowMs() - start >= 2000) {
      told = ::write(readyFd, "r", 1) == 1;
    }
    ::nanosleep(&pace, nullptr);
  }
  // Only SIGKILL ends the child, so whatever reached the file came from flushes alone.
  for (;;) ::pause();
}

TEST(MessageLogCrashTest, SigkillLosesNoLineOlderThanASecond) {
  TempDir dir;
  const std::string path = dir.File("live.gps");
  void* shared = ::mmap(nullptr, sizeof(ChildLines), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(shared, MAP_FAILED);
  // The struct is built in the shared memory so both processes see the same count and times.
  auto* lines = new (shared) ChildLines;
  lines->count = 0;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    LogUntilKilled(path, lines, ready[1]);
  }
  ::close(ready[1]);
  // The child says when it has logged for two seconds.
  pollfd wait{ready[0], POLLIN, 0};
  // A two-minute limit stops the test from hanging if the child never reports.
  const bool told = ::poll(&wait, 1, 120'000) == 1;
  const uint64_t killedAtMs = SystemClock().NowMs();
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(ready[0]);
  ASSERT_TRUE(told) << "the child never got going";
  ASSERT_TRUE(WIFSIGNALED(status));

  std::set<uint32_t> found;
  const std::string text = TempDir::Read(path);
  for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    unsigned n = 0;
    // Keeps the number of each whole logged line that reached the file.
    if (std::sscanf(text.c_str() + at, "line %u", &n) == 1) found.insert(n);
  }
  const uint32_t count = lines->count.load();
  uint32_t old = 0;
  for (uint32_t i = 0; i < count; ++i) {
    // Lines logged less than a second before the kill may still be buffered and are not checked.
    if (lines->loggedAtMs[i] + 1000 > killedAtMs) continue;
    ++old;
    EXPECT_TRUE(found.count(i)) << "line " << i << " logged " << killedAtMs - lines->loggedAtMs[i]
                                << " ms before the kill is missing";
    // Stops at the first missing line so a broken log does not report thousands of failures.
    if (!found.count(i)) break;
  }
  // At least one line must have been old enough to check.
  EXPECT_GT(old, 0u);
  ::munmap(shared, sizeof(ChildLines));
}

}  // namespace

namespace {

// A write that stops part way through a line (here at a file size limit, as on a full
// disk) must not leave half a line behind: the log ends at its last whole line, and
// what the file held before is kept.
TEST(MessageLogShortWriteTest, EndsTheFileAtAWholeLine) {
  TempDir dir;
  const std::string before = "kept from an earlier run\n";
  const std::string path = dir.Write("limited.gps", before);
  constexpr rlim_t kLimit = 10'007;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{kLimit, kLimit};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
    FakeClock clock;
    FakeProfile profile;
    profile.WriteText("Logging", "FileName", path);
    ProgramState state;
    MessageLog log(profile, clock, state, nullptr);
    if (!log.Open(false)) _exit(3);
    // Each line is 30 bytes and is flushed as soon as it is written, so the limit falls inside one
    // line.
    for (unsigned i = 0; i < 100'000 && log.IsOpen(); ++i) {
      char line[64];
      std::snprintf(line, sizeof line, "line %05u of the limited log\n", i);
      log.WriteText(line);
      clock.Advance(MessageLog::kFlushAgeMs);
      log.FlushIfDue();
    }
    // Exit codes: 2 if the limit could not be set, 3 if the log did not open, 4 if it stopped for
    // some other error, 0 if the size limit stopped it.
    _exit(log.LastError().find("File too large") != std::string::npos ? 0 : 4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);

  const std::string text = TempDir::Read(path);
  ASSERT_EQ(text.rfind(before, 0), 0u);
  EXPECT_LE(text.size(), kLimit);
  // A lost line is at most 30 bytes, so a file more than 40 bytes short of the limit lost more
  // than the cut line.
  EXPECT_GT(text.size(), kLimit - 40);  // only the cut line went
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  // The header sits between the earlier contents and the first logged line.
  const size_t firstLine = text.find("line 00000");
  ASSERT_NE(firstLine, std::string::npos);
  unsigned expected = 0;
  // Every line from the first on must be whole and numbered in sequence, with nothing missing or
  // repeated.
  for (size_t at = firstLine; at < text.size(); at = text.find('\n', at) + 1) {
    char line[64];
    std::snprintf(line, sizeof line, "line %05u of the limited log\n", expected++);
    ASSERT_EQ(text.compare(at, std::strlen(line), line), 0) << "at byte " << at;
  }
}

}  // namespace
