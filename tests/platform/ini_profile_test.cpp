/*
 * Tests a settings profile of named sections and keys kept in one text file. The profile reads
 * with a caller's default, compares names without case, and takes the leading number for integers.
 * It writes by replacing the file while keeping other lines, deletes single keys, and refuses text
 * that would not read back the same. Failed saves, paths that are not regular files, hostile
 * bytes, two objects sharing one file and the path chosen from the environment are covered too.
 * Each fixture test gets a fresh TempDir, and Load writes the file before the profile under test
 * is built.
 */
#include "platform/ini_profile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "temp_dir.h"

namespace {

// dir_ is declared before path_ on purpose: members are built in declaration order, and path_'s
// initializer already calls dir_.File.
class IniProfileTest : public ::testing::Test {
 protected:
  TempDir dir_;
  std::string path_ = dir_.File("corvane.ini");

  // Writes to the same file name that path_ holds, so a profile built on path_ afterwards sees
  // exactly this content.
  std::string Load(const std::string& content) { return dir_.Write("corvane.ini", content); }

  // Lists only the names directly inside the temporary folder, which is how a test proves that a
  // failed save left no temporary file beside the profile.
  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
      names.push_back(e.path().filename().string());
    return names;
  }
};

TEST_F(IniProfileTest, MissingFileIsEmptyAndGivesDefaults) {
  IniProfile profile(path_);
  EXPECT_EQ(profile.GetInt("Data Sources", "DataSource", 7), 7);
  EXPECT_EQ(profile.GetText("Data Sources", "MeasSerialPort", "COM1"), "COM1");
  // A read alone must not create the file.
  EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(IniProfileTest, NamesCompareWithoutCase) {
  Load("[Data Sources]\nMeasSerialPort=COM3\n");
  IniProfile profile(path_);
  EXPECT_EQ(profile.GetText("data sources", "MEASSERIALPORT", ""), "COM3");
  EXPECT_EQ(profile.GetText("DATA SOURCES", "measserialport", ""), "COM3");
  // "Data Source" differs by one letter, so it is another section: case is ignored, but the whole
  // name must match.
  EXPECT_EQ(profile.GetText("Data Source", "MeasSerialPort", "none"), "none");
}

TEST_F(IniProfileTest, IntegerReadsTakeTheLeadingNumber) {
  struct Case {
    const char* value;
    int expected;
  };
  // A sign counts only right before a digit, leading blanks and tabs are skipped, and digits stop
  // at the first other byte. No digits gives 0, not the default, and values out of range clamp to
  // the int limits. For example "- 4" gives 0 because the space ends the number after the sign,
  // and "99999999999" gives 2147483647.
  const Case cases[] = {
      {"12abc", 12},
      {" -7", -7},
      {"+3", 3},
      {"x", 0},
      {"42", 42},
      {"\t 5 6", 5},
      {"-", 0},
      {"- 4", 0},
      {"007", 7},
      {"1.9", 1},
      {"99999999999", 2147483647},
      {"-99999999999", -2147483647 - 1},
  };
  // All cases go into one section as keys k0, k1 and so on, so one load covers them and the index
  // ties each key to its expected value.
  std::string content = "[S]\n";
  for (size_t i = 0; i < std::size(cases); ++i)
    content += "k" + std::to_string(i) + "=" + cases[i].value + "\n";
  Load(content);
  IniProfile profile(path_);
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(profile.GetInt("S", "k" + std::to_string(i), 1234), cases[i].expected)
        << "value \"" << cases[i].value << "\"";
  // Unlike a value with no digits, an absent key or section gives the default.
  EXPECT_EQ(profile.GetInt("S", "missing", 1234), 1234);
  EXPECT_EQ(profile.GetInt("Nowhere", "k0", -5), -5);
}

TEST_F(IniProfileTest, ParsesLinesAndIgnoresWhatIsNotAnEntry) {
  // Every line ends in CRLF, and the profile must read them the same as LF lines.
  Load(
      "orphan=1\r\n"
      "; comment=9\r\n"
      "  [ Map View ]  \r\n"
      "  Scale =  0.75  \r\n"
      "Filename=a=b.smp\r\n"
      "garbage line\r\n"
      ";Center Fixed=1\r\n"
      "[Map View]\r\n"
      "Center Fixed=5\r\n");
  IniProfile profile(path_);
  // The entry before any section header belongs to no section, not even to the empty name.
  EXPECT_EQ(profile.GetText("", "orphan", "none"), "none");
  // Blanks around the section name, the key and the value are trimmed: "  [ Map View ]  " matches
  // "Map View", and "  Scale =  0.75  " reads as "0.75".
  EXPECT_EQ(profile.GetText("Map View", "Scale", ""), "0.75");
  // The line is split at its first '=', so the value keeps any later '='.
  EXPECT_EQ(profile.GetText("Map View", "Filename", ""), "a=b.smp");
  // Neither the ';' line nor the entry under the repeated header is read.
  EXPECT_EQ(profile.GetInt("Map View", "Center Fixed", -1), -1);  // first section only
  // A line with no '=' is not an entry.
  EXPECT_EQ(profile.GetText("Map View", "garbage line", "none"), "none");
}

TEST_F(IniProfileTest, EmptyValueIsTextButIntegerDefault) {
  Load("[S]\nk=\n");
  IniProfile profile(path_);
  EXPECT_EQ(profile.GetText("S", "k", "def"), "");
  // The same empty value gives 8 here but "" as text, while a value like "x" gave 0.
  EXPECT_EQ(profile.GetInt("S", "k", 8), 8);
}

TEST_F(IniProfileTest, WritesReadBackThroughAnotherProfile) {
  {
    IniProfile profile(path_);
    EXPECT_TRUE(profile.WriteInt("Random Data", "Timer Delay", 250));
    EXPECT_TRUE(profile.WriteText("Data Sources", "MeasSerialPort", "/dev/pts/4"));
    EXPECT_TRUE(profile.WriteInt("Data Sources", "DataSource", -1));
    // A write in different case replaces the existing entry rather than adding a second one.
    EXPECT_TRUE(profile.WriteText("data sources", "MEASSERIALPORT", "COM2"));
    EXPECT_EQ(profile.GetText("Data Sources", "MeasSerialPort", ""), "COM2");
  }
  IniProfile again(path_);
  EXPECT_EQ(again.GetInt("Random Data", "Timer Delay", 0), 250);
  EXPECT_EQ(again.GetInt("Data Sources", "DataSource", 0), -1);
  EXPECT_EQ(again.GetText("Data Sources", "MeasSerialPort", ""), "COM2");
  // The first spelling of a name is kept.
  const std::string text = TempDir::Read(path_);
  EXPECT_NE(text.find("[Data Sources]\n"), std::string::npos);
  EXPECT_NE(text.find("MeasSerialPort=COM2\n"), std::string::npos);
  EXPECT_EQ(text.find("MEASSERIALPORT"), std::string::npos);
}

TEST_F(IniProfileTest, WriteKeepsCommentsAndOtherSections) {
  Load("; settings\n[Main]\nOpenViews=10000000\n\n[Logging]\nFileName=a.gps\n");
  IniProfile profile(path_);
  ASSERT_TRUE(profile.WriteText("Main", "WplFlags", "0"));
  // The new key goes at the end of its own section, before the blank line, and the comment and
  // other section stay byte for byte.
  EXPECT_EQ(TempDir::Read(path_),
            "; settings\n[Main]\nOpenViews=10000000\nWplFlags=0\n\n[Logging]\nFileName=a.gps\n");
}

TEST_F(IniProfileTest, DeleteKeyRemovesOnlyThatKey) {
  Load("[Logged Messages]\n2=1\n4=0\n[Other]\n2=x\n");
  IniProfile profile(path_);
  EXPECT_TRUE(profile.DeleteKey("logged messages", "2"));
  // Deleting a key that is not there still returns true.
  EXPECT_TRUE(profile.DeleteKey("Logged Messages", "77"));  // absent: nothing to do
  EXPECT_EQ(profile.GetText("Logged Messages", "2", "gone"), "gone");
  IniProfile again(path_);
  EXPECT_EQ(again.GetText("Logged Messages", "2", "gone"), "gone");
  EXPECT_EQ(again.GetText("Logged Messages", "4", ""), "0");
  // The same key under another section survives, since a delete matches both section and key.
  EXPECT_EQ(again.GetText("Other", "2", ""), "x");
}

TEST_F(IniProfileTest, FirstWriteCreatesFolderAndFileWithoutLeftovers) {
  // Neither folder a nor a/b exists yet.
  const std::string nested = dir_.File("a/b/corvane.ini");
  IniProfile profile(nested);
  EXPECT_FALSE(std::filesystem::exists(nested));
  ASSERT_TRUE(profile.WriteInt("General", "Debug", 1));
  EXPECT_EQ(TempDir::Read(nested), "[General]\nDebug=1\n");
  // After a second save the folder holds only the profile itself, so the replace step leaves no
  // temporary file.
  ASSERT_TRUE(profile.WriteInt("General", "Debug", 2));
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir_.File("a/b")))
    names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"corvane.ini"});
}

TEST_F(IniProfileTest, RefusesNamesAndValuesThatWouldNotReadBack) {
  IniProfile profile(path_);
  // A newline in a value could start a new section, as could '=' in a key or ']' in a section
  // name, and an empty key could not be looked up. Each is refused, no file is made, and the last
  // check shows that nothing reached memory either.
  EXPECT_FALSE(profile.WriteText("S", "k", "line\n[Evil]\nx=1"));
  EXPECT_FALSE(profile.WriteText("S", "a=b", "v"));
  EXPECT_FALSE(profile.WriteText("S]", "k", "v"));
  EXPECT_FALSE(profile.WriteText("S", "", "v"));
  EXPECT_FALSE(std::filesystem::exists(path_));
  EXPECT_EQ(profile.GetText("Evil", "x", "none"), "none");
}

// The temporary file cannot be written in full: the old profile must stay as it was,
// in memory and on disk, and no temporary file may be left. A file-size limit makes
// the write fail even for root, who ignores folder permissions.
TEST_F(IniProfileTest, FailedSaveLeavesOldFileIntact) {
  const std::string original = "[Logging]\nFileName=old.gps\n";
  Load(original);
  IniProfile profile(path_);

  // The soft RLIMIT_FSIZE is cut to 64 bytes. Writing past it raises SIGXFSZ, which would end the
  // process by default, so the signal is ignored and the write fails with EFBIG. Both are restored
  // right after the one write.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit tight = saved;
  tight.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
  // The 500-byte value makes the new file far larger than 64 bytes.
  const bool written = profile.WriteText("Logging", "FileName", std::string(500, 'n'));
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(written);
  EXPECT_EQ(TempDir::Read(path_), original);
  EXPECT_EQ(profile.GetText("Logging", "FileName", ""), "old.gps");
  // Only the profile remains in the folder, so no temporary file is left behind.
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"corvane.ini"});
}

// Settings paths that are not a sane settings file: each is refused with one message
// naming it, reads give the defaults, and nothing there is replaced by a save.
TEST_F(IniProfileTest, RefusesWhatIsNotASaneSettingsFile) {
  const std::string folder = dir_.File("folder");
  std::filesystem::create_directory(folder);
  const std::string fifo = dir_.File("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // 28 bytes of text go around the 1 MiB of ';': "[Logging]\n" is 10, "FileName=big.gps\n" is 17
  // and the final newline is 1. That puts the file just over the limit and matches the size
  // checked at the end.
  const std::string big =
      dir_.Write("big.ini", "[Logging]\nFileName=big.gps\n" + std::string(1 << 20, ';') + "\n");
  // This path's parent is a regular file, so opening it fails with ENOTDIR, whose message is the
  // expected reason.
  const std::string underFile = dir_.Write("plain", "x") + "/corvane.ini";
  struct Case {
    std::string path;
    const char* reason;
  } cases[] = {
      {folder, "not a regular file"},
      {"/dev/zero", "not a regular file"},
      {fifo, "not a regular file"},
      {big, "larger than 1 MB"},
      {underFile, "Not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::vector<std::string> said;
    IniProfile profile(c.path);
    profile.SetReport([&](const std::string& text) { said.push_back(text); });
    EXPECT_EQ(profile.GetText("Logging", "FileName", "default.gps"), "default.gps");
    EXPECT_FALSE(profile.WriteText("Logging", "FileName", "new.gps"));
    EXPECT_FALSE(profile.WriteInt("Logging", "Size", 3));
    // Two failing writes give only one save message, plus the single read message.
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[0], "cannot read the settings file " + c.path + ": " + c.reason +
                           "; using defaults");
    EXPECT_EQ(said[1], "cannot save the settings to " + c.path + ": " + c.reason);
  }
  // None of the refused paths was replaced: the folder, the FIFO and the oversized file are as
  // they were.
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  EXPECT_EQ(std::filesystem::file_size(big), (1u << 20) + 28);
}

TEST_F(IniProfileTest, AFailingSaveIsSaidOnceUntilASaveWorksAgain) {
  Load("[Logging]\nFileName=old.gps\n");
  IniProfile profile(path_);
  std::vector<std::string> said;
  profile.SetReport([&](const std::string& text) { said.push_back(text); });
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  auto writeTight = [&](const std::string& value) {
    rlimit tight = saved;
    tight.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &tight);
    const bool written = profile.WriteText("Logging", "FileName", value);
    setrlimit(RLIMIT_FSIZE, &saved);
    return written;
  };
  // The second failure in a row says nothing more.
  EXPECT_FALSE(writeTight(std::string(500, 'a')));
  EXPECT_FALSE(writeTight(std::string(500, 'b')));
  EXPECT_EQ(said, std::vector<std::string>{"cannot save the settings to " + path_ +
                                           ": File too large"});
  // A save that works re-arms the report, so the next failure is said again and makes two
  // messages.
  EXPECT_TRUE(writeTight("short.gps"));
  EXPECT_FALSE(writeTight(std::string(500, 'c')));
  signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(said.size(), 2u);
  // Memory keeps the last value that was saved, not the one from the failed write.
  EXPECT_EQ(profile.GetText("Logging", "FileName", ""), "short.gps");
}

TEST_F(IniProfileTest, SurvivesHostileBytes) {
  using namespace std::string_literals;
  // The s suffix keeps the embedded NULs in the string, which a plain char literal would cut
  // short.
  std::string content = "[S\0x]\n"s;
  // A line of nearly the whole size limit.
  content += std::string(IniProfile::kMaxBytes - 4096, 'a') + "\n";
  // A section name holding only a NUL, a key with a NUL, and a value of non-UTF-8 bytes ending in
  // NUL. The value must come back with all 3 bytes.
  content += "[\0]\nk\0=v\0w\n[S]\nkey=\xff\xfe\0\n"s;
  // An empty section name, an entry with no key, and a last line that is an unclosed '[' with no
  // newline.
  content += "[]\n=\n[";
  Load(content);
  IniProfile profile(path_);
  EXPECT_EQ(profile.GetText("S", "key", "none"), std::string("\xff\xfe\0", 3));
  // The value holds no digits, so it reads as 0.
  EXPECT_EQ(profile.GetInt("S", "key", 3), 0);
  // The save must write the odd lines back out in a form that a new object reads the same.
  ASSERT_TRUE(profile.WriteText("S", "new", "1"));
  IniProfile again(path_);
  EXPECT_EQ(again.GetText("S", "new", ""), "1");
  EXPECT_EQ(again.GetText("S", "key", "none"), std::string("\xff\xfe\0", 3));
}

// Two objects on one file, as two parts of the program (or two running programs) may
// hold: a write by one must neither be lost by the other's next save nor stay unseen.
TEST_F(IniProfileTest, SeesAndKeepsWhatAnotherWriterSaved) {
  IniProfile first(path_);
  IniProfile second(path_);
  ASSERT_TRUE(first.WriteText("VelkProg", "BootFile", "boot.s"));
  // The second object sees the first one's write without being rebuilt.
  EXPECT_EQ(second.GetText("VelkProg", "BootFile", ""), "boot.s");
  ASSERT_TRUE(second.WriteText("Main", "OpenViews", "11000000"));
  ASSERT_TRUE(first.WriteInt("Main", "WplFlags", 2));
  ASSERT_TRUE(second.DeleteKey("VelkProg", "BootFile"));
  // This later save by first must neither restore the key that second deleted nor lose second's
  // OpenViews.
  ASSERT_TRUE(first.WriteInt("General", "Debug", 1));

  IniProfile reread(path_);
  EXPECT_EQ(reread.GetText("Main", "OpenViews", ""), "11000000");
  EXPECT_EQ(reread.GetInt("Main", "WplFlags", 0), 2);
  EXPECT_EQ(reread.GetInt("General", "Debug", 0), 1);
  EXPECT_EQ(reread.GetText("VelkProg", "BootFile", "gone"), "gone");
}

TEST(DefaultProfilePathTest, FollowsTheEnvironment) {
  // The profile variable wins, then XDG_CONFIG_HOME, then HOME/.config. The three variables are
  // saved first and restored at the end so they do not leak into other tests in the process.
  const char* names[] = {"CORVANE_PROFILE", "XDG_CONFIG_HOME", "HOME"};
  std::string saved[3];
  bool had[3];
  for (int i = 0; i < 3; ++i) {
    const char* v = std::getenv(names[i]);
    had[i] = v != nullptr;
    if (v) saved[i] = v;
  }
  setenv("HOME", "/home/u", 1);
  setenv("XDG_CONFIG_HOME", "/cfg", 1);
  setenv("CORVANE_PROFILE", "/tmp/p.ini", 1);
  EXPECT_EQ(DefaultProfilePath(), "/tmp/p.ini");
  unsetenv("CORVANE_PROFILE");
  EXPECT_EQ(DefaultProfilePath(), "/cfg/corvane/corvane.ini");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(DefaultProfilePath(), "/home/u/.config/corvane/corvane.ini");
  for (int i = 0; i < 3; ++i) {
    if (had[i])
      setenv(names[i], saved[i].c_str(), 1);
    else
      unsetenv(names[i]);
  }
}

}  // namespace
