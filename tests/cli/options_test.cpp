// Both command lines: every long option also as --name=value, bundled short options of
// corvane-log, and the texts for what is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/log_options.h"
#include "sim_options.h"

namespace {

// argv as main gets it; the strings live as long as the object.
class Argv {
 public:
  // The program name goes in first, so the vector is complete before any pointer is taken; the
  // strings are not touched afterwards, so the pointers stay valid. The trailing null matches
  // argv[argc] as main receives it.
  Argv(const char* program, std::vector<std::string> args) : strings_(std::move(args)) {
    strings_.insert(strings_.begin(), program);
    for (std::string& s : strings_) pointers_.push_back(s.data());
    pointers_.push_back(nullptr);
  }
  // Counts the program name too, so this is argc.
  int Count() const { return static_cast<int>(strings_.size()); }
  char** Values() { return pointers_.data(); }

 private:
  std::vector<std::string> strings_;
  std::vector<char*> pointers_;
};

// Runs the log parser as corvane-log would be run and returns its error text, which is empty on
// success. The log parser takes the options by reference, the sim parser by pointer.
std::string ParseLog(std::vector<std::string> args, LogOptions& options) {
  Argv argv("corvane-log", std::move(args));
  return ParseLogOptions(argv.Count(), argv.Values(), options);
}

std::string ParseSim(std::vector<std::string> args, SimOptions& options) {
  Argv argv("corvane-sim", std::move(args));
  return ParseSimOptions(argv.Count(), argv.Values(), &options);
}

// The four spellings are: long and separate, long with '=', short and separate, and short with the
// value attached. The format value is passed in each spelling but not checked below.
TEST(LogOptionsTest, EverySpellingOfAValueGivesTheSameOptions) {
  const std::vector<std::vector<std::string>> spellings = {
      {"--port", "ttyS0", "--baud", "9600", "--seconds", "2", "--format", "binary"},
      {"--port=ttyS0", "--baud=9600", "--seconds=2", "--format=binary"},
      {"-p", "ttyS0", "-b", "9600", "-s", "2", "-f", "binary"},
      {"-pttyS0", "-b9600", "-s2", "-fbinary"},
  };
  for (const auto& args : spellings) {
    LogOptions options;
    // args[0] differs in every spelling, so a failure message shows which spelling broke.
    EXPECT_EQ(ParseLog(args, options), "") << args[0];
    EXPECT_EQ(options.port, "ttyS0") << args[0];
    EXPECT_EQ(options.baud, "9600") << args[0];
    EXPECT_EQ(options.seconds, 2) << args[0];
  }
}

// -a and -d both set the selection, and the later letter wins: "-ad" ends as kDeveloper and "-da"
// as kAll. In "-dm2,4" the m takes the rest of its bundle, "2,4", as its value, and the selection
// becomes kList.
TEST(LogOptionsTest, BundledFlagsActInOrder) {
  struct Case {
    std::vector<std::string> args;
    LogOptions::Selection selection;
  };
  const Case cases[] = {
      {{"-ad", "a.bin"}, LogOptions::Selection::kDeveloper},
      {{"-da", "a.bin"}, LogOptions::Selection::kAll},
      {{"-a", "-d", "a.bin"}, LogOptions::Selection::kDeveloper},
      {{"-dm2,4", "a.bin"}, LogOptions::Selection::kList},
  };
  for (const Case& c : cases) {
    LogOptions options;
    EXPECT_EQ(ParseLog(c.args, options), "") << c.args[0];
    EXPECT_EQ(options.selection, c.selection) << c.args[0];
    EXPECT_EQ(options.files, std::vector<std::string>{"a.bin"}) << c.args[0];
  }
  // selected is indexed by message id: the two listed ids together count 2, and id 3, which was
  // not listed, stays 0.
  LogOptions options;
  ASSERT_EQ(ParseLog({"-dm2,4", "a.bin"}, options), "");
  EXPECT_EQ(options.selected[2] + options.selected[4], 2);
  EXPECT_EQ(options.selected[3], 0);
}

TEST(LogOptionsTest, FilesKeepTheirOrderAmongTheOptions) {
  LogOptions options;
  // "-" stays a file and is not taken as the value of --header. After "--" nothing is an option,
  // so "-odd.bin" is a file too.
  ASSERT_EQ(ParseLog({"b.bin", "--header", "-", "-a", "a.bin", "--", "-odd.bin"}, options), "");
  EXPECT_EQ(options.files, (std::vector<std::string>{"b.bin", "-", "a.bin", "-odd.bin"}));
  EXPECT_TRUE(options.header);
  EXPECT_EQ(options.selection, LogOptions::Selection::kAll);
}

// A long option is echoed whole, '=value' included. In a bundle only the bad letter is named
// ("-ax" gives '-x'). A flag given a value is unknown as a whole. A missing value is reported
// under the long name even when the short letter was used. An empty value after '=' is refused,
// with a baud message for --baud and a file-name message for --truth and --gpx.
TEST(LogOptionsTest, RefusedOptionsAreNamed) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--bogus", "a.bin"}, "unknown option '--bogus'"},
      {{"--bogus=1", "a.bin"}, "unknown option '--bogus=1'"},
      {{"-x", "a.bin"}, "unknown option '-x'"},
      {{"-ax", "a.bin"}, "unknown option '-x'"},
      {{"--header=yes", "a.bin"}, "unknown option '--header=yes'"},
      {{"a.bin", "--baud"}, "--baud needs a rate"},
      {{"a.bin", "-o"}, "--output needs a file name"},
      {{"a.bin", "-am"}, "--messages needs a list of ids"},
      {{"--port", "p", "--baud="}, "bad baud rate ''"},
      {{"--stats", "--truth=", "a.bin"}, "--truth needs a file name"},
      {{"--gpx=", "a.bin"}, "--gpx needs a file name"},
      {{"-g3", "a.bin"}, "--generation takes 1 or 2, not '3'"},
      {{"--format=hexx", "a.bin"}, "unknown format 'hexx' (binary, hex or csv)"},
  };
  for (const auto& [args, error] : cases) {
    LogOptions options;
    EXPECT_EQ(ParseLog(args, options), error) << args[0];
  }
}

// Only the long forms are checked here. The seed is compared as unsigned, and the noise is
// compared exactly against 0.5.
TEST(SimOptionsTest, ValuesMayFollowAnEqualsSign) {
  const std::vector<std::vector<std::string>> spellings = {
      {"--baud", "38400", "--seed", "7", "--noise", "0.5", "--link", "/tmp/gps"},
      {"--baud=38400", "--seed=7", "--noise=0.5", "--link=/tmp/gps"},
  };
  for (const auto& args : spellings) {
    SimOptions options;
    EXPECT_EQ(ParseSim(args, options), "") << args[0];
    EXPECT_EQ(options.baud, 38400) << args[0];
    EXPECT_EQ(options.seed, 7u) << args[0];
    EXPECT_EQ(options.noise, 0.5) << args[0];
    EXPECT_EQ(options.linkPath, "/tmp/gps") << args[0];
  }
}

// Unlike the log parser's messages, these carry no quotes. A stray word is reported as an unknown
// option before --help is reached. -h and --help give the text "help", even after valid options.
// 12345 is not a supported rate. 0.6 plus 0.6 is more than 1.
TEST(SimOptionsTest, RefusedOptionsAreNamed) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"--bogus=1"}, "unknown option --bogus=1"},
      {{"-x"}, "unknown option -x"},
      {{"stray", "--help"}, "unknown option stray"},
      {{"--baud"}, "--baud needs a supported baud rate"},
      {{"--baud=12345"}, "--baud needs a supported baud rate"},
      {{"--link="}, "--link needs a path"},
      {{"--srec-reply"}, "--srec-reply needs a code"},
      {{"--truncate=0.6", "--checksum-errors=0.6"},
       "--checksum-errors and --truncate add up to more than 1"},
      {{"--seed=1", "-h"}, "help"},
      {{"--help"}, "help"},
  };
  for (const auto& [args, error] : cases) {
    SimOptions options;
    EXPECT_EQ(ParseSim(args, options), error) << args[0];
  }
}

}  // namespace
