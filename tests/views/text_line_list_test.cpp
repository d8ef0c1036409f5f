/*
 * Tests TextLineList, which splits appended text into lines at LF and keeps only the newest 300.
 * Evicted tells how many stored lines a text with a given number of lines would push out.
 * DropOldest removes lines from the front.
 */
#include "views/text_line_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Lines(const TextLineList& list) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < list.size(); ++i) lines.push_back(list[i]);
  return lines;
}

struct SplitCase {
  const char* text;
  std::vector<std::string> lines;
};

TEST(TextLineListTest, SplitsAtLineFeeds) {
  // A final LF adds no empty line, an empty line is stored as a single space, and a CR stays
  // inside its line.
  const SplitCase cases[] = {
      {"", {}},
      {"A", {"A"}},
      {"A\n", {"A"}},
      {"A\nB", {"A", "B"}},
      {"A\n\nB", {"A", " ", "B"}},
      {"\n", {" "}},
      {"\n\n", {" ", " "}},
      {"\nA", {" ", "A"}},
      {"A\n\n", {"A", " "}},
      {"A\rB\n", {"A\rB"}},
  };
  for (const SplitCase& c : cases) {
    TextLineList list;
    list.Append(c.text);
    EXPECT_EQ(Lines(list), c.lines) << "text \"" << c.text << "\"";
  }
}

TEST(TextLineListTest, KeepsExactlyThreeHundredLines) {
  TextLineList list;
  for (int i = 0; i < 300; ++i) list.Append(std::to_string(i) + "\n");
  ASSERT_EQ(list.size(), 300u);
  EXPECT_EQ(list[0], "0");
  EXPECT_EQ(list[299], "299");
  // Once the list is full, each new line pushes out one stored line.
  EXPECT_EQ(list.Evicted(1), 1u);

  list.Append("300");
  ASSERT_EQ(list.size(), 300u);
  EXPECT_EQ(list[0], "1");
  EXPECT_EQ(list[299], "300");
}

TEST(TextLineListTest, AMultiLineTextPushesOutOneOldLinePerNewLine) {
  TextLineList list;
  for (int i = 0; i < 299; ++i) list.Append(std::to_string(i));
  EXPECT_EQ(list.Evicted(3), 2u);
  list.Append("a\nb\nc\n");
  ASSERT_EQ(list.size(), 300u);
  EXPECT_EQ(list[0], "2");
  EXPECT_EQ(list[297], "a");
  EXPECT_EQ(list[299], "c");
}

TEST(TextLineListTest, ATextLongerThanTheListKeepsItsNewestLines) {
  TextLineList list;
  list.Append("old");
  std::string text;
  for (int i = 0; i < 305; ++i) text += std::to_string(i) + "\n";
  // Only the one stored line counts as evicted. The first five of the 305 new lines are lost as
  // well, leaving 5 to 304.
  EXPECT_EQ(list.Evicted(305), 1u);
  list.Append(text);
  ASSERT_EQ(list.size(), 300u);
  EXPECT_EQ(list[0], "5");
  EXPECT_EQ(list[299], "304");
}

TEST(TextLineListTest, EmptyTextChangesNothing) {
  TextLineList list;
  list.Append("x");
  EXPECT_EQ(list.Evicted(0), 0u);
  list.Append("");
  EXPECT_EQ(Lines(list), std::vector<std::string>{"x"});
}

TEST(TextLineListTest, DropOldestStopsAtEmpty) {
  TextLineList list;
  list.Append("a\nb\nc");
  // DropOldest clamps to the size, so asking for more lines than remain just empties the list.
  list.DropOldest(2);
  EXPECT_EQ(Lines(list), std::vector<std::string>{"c"});
  list.DropOldest(5);
  EXPECT_TRUE(list.empty());
}

}  // namespace
