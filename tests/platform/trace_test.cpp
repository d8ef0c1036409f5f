/*
 * Checks that Trace truncates its log file on Init and writes a header line. It also checks that
 * scope entry and exit lines and later text are indented by nesting depth, and that output goes to
 * a registered TraceSink instead of the file until that sink is removed. Each test builds a Trace
 * from an enabled flag and a file in a fresh temporary directory, then calls Init before writing.
 * One test changes the flag after construction, so Trace is expected to read the flag when each
 * call is made.
 */
#include "platform/trace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace {

// Records every line it is handed, trailing newline included, so tests can compare the exact
// sequence diverted from the file.
class ListSink : public TraceSink {
 public:
  std::vector<std::string> lines;
  void AppendTraceLine(const std::string& line) override { lines.push_back(line); }
};

class TraceTest : public ::testing::Test {
 protected:
  TempDir dir_;
  // Kept as an int member, not a constructor argument, so a test can switch tracing off after
  // trace_ is built.
  int traceEnabled_ = 1;
  std::string path_ = dir_.File("rodozavu.log");
  // Members initialize in declaration order, so dir_ and path_ must stay above trace_ or it would
  // receive an empty path.
  Trace trace_{traceEnabled_, path_};

  std::string File() const { return TempDir::Read(path_); }
};

TEST_F(TraceTest, StartUpScopeLines) {
  // Stale content checks that Init replaces the file rather than appending to it.
  dir_.Write("rodozavu.log", "left from the last run\n");
  trace_.Init();
  { TraceScope scope(trace_, "InitInstance"); }
  EXPECT_EQ(File(),
            "[Initializing Trace File]\n"
            "Entering InitInstance\n"
            "Exiting InitInstance\n");
}

TEST_F(TraceTest, NestedScopesIndentByLevel) {
  trace_.Init();
  {
    TraceScope outer(trace_, "InitInstance");
    {
      // Each open scope adds one "| " prefix; a scope's own Entering and Exiting lines are written
      // at the enclosing depth, so "deep" sits two levels in.
      TraceScope inner(trace_, "CQueryView::OnInitialUpdate");
      trace_.Write("deep");
    }
    trace_.Write("back");
  }
  trace_.Write("done");
  EXPECT_EQ(File(),
            "[Initializing Trace File]\n"
            "Entering InitInstance\n"
            "| Entering CQueryView::OnInitialUpdate\n"
            "| | deep\n"
            "| Exiting CQueryView::OnInitialUpdate\n"
            "| back\n"
            "Exiting InitInstance\n"
            "done\n");
}

TEST_F(TraceTest, InitDropsIndentationLeftOpen) {
  trace_.Init();
  // The scope stays open across the second Init, which resets both the file and the depth; its
  // Exiting line is only written after the check.
  TraceScope open(trace_, "Outer");
  trace_.Init();
  trace_.Write("fresh");
  EXPECT_EQ(File(), "[Initializing Trace File]\nfresh\n");
}

TEST_F(TraceTest, TextIsWrittenUnchanged) {
  trace_.Init();
  // Percent sequences must reach the file literally in both Write and scope names.
  const std::string text = "100% %s %n %d%%";
  trace_.Write(text);
  TraceScope scope(trace_, "%s%s%s");
  EXPECT_EQ(File(), "[Initializing Trace File]\n" + text + "\nEntering %s%s%s\n");
}

TEST_F(TraceTest, SinkTakesOverAndRemovedSinkGivesBackToTheFile) {
  trace_.Init();
  ListSink sink;
  {
    TraceScope scope(trace_, "CErrorView::OnInitialUpdate");
    // Setting a sink inside a scope writes the switch notice to the file at the current depth; the
    // Exiting line and everything after go to the sink.
    trace_.SetSink(&sink);
  }
  trace_.Write("to the view");
  EXPECT_EQ(sink.lines,
            (std::vector<std::string>{"Exiting CErrorView::OnInitialUpdate\n", "to the view\n"}));
  EXPECT_EQ(File(),
            "[Initializing Trace File]\n"
            "Entering CErrorView::OnInitialUpdate\n"
            "| Switching to a messaging view\n");

  ListSink other;
  trace_.RemoveSink(&other);  // not the registered one: no effect
  trace_.Write("still the view");
  // Exiting line, "to the view" and "still the view".
  EXPECT_EQ(sink.lines.size(), 3u);

  trace_.RemoveSink(&sink);
  trace_.Write("back to the file");
  EXPECT_EQ(sink.lines.size(), 3u);
  EXPECT_NE(File().find("back to the file\n"), std::string::npos);
}

TEST_F(TraceTest, LastSinkWins) {
  trace_.Init();
  ListSink first, second;
  trace_.SetSink(&first);
  trace_.SetSink(&second);
  trace_.Write("x");
  // The switch notice goes to the sink being replaced, not the new one.
  EXPECT_EQ(first.lines, std::vector<std::string>{"Switching to a messaging view\n"});
  EXPECT_EQ(second.lines, std::vector<std::string>{"x\n"});
}

TEST_F(TraceTest, NothingHappensWhenDisabled) {
  traceEnabled_ = 0;
  ListSink sink;
  trace_.Init();
  {
    TraceScope scope(trace_, "InitInstance");
    trace_.SetSink(&sink);
    trace_.Write("x");
  }
  // Disabled tracing creates no file and gives the sink nothing, not even the switch notice.
  EXPECT_FALSE(std::filesystem::exists(path_));
  EXPECT_TRUE(sink.lines.empty());
}

TEST_F(TraceTest, UnwritableFileIsNotFatal) {
  Trace trace(traceEnabled_, dir_.File("missing/folder/rodozavu.log"));
  trace.Init();
  trace.Write("lost");
  // Missing parent folders make writes fail quietly; Init must not create them.
  EXPECT_FALSE(std::filesystem::exists(dir_.File("missing")));
}

}  // namespace
