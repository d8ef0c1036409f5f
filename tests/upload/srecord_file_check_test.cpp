/*
 * Checks CheckSRecordFile, which judges a whole S-record file given as a FILE* and reports ok, the
 * 1-based line it blames and a readable reason. Most cases are built in memory with the
 * srecord_writer helpers. They start from the eight-line Good() image, alter one line, write it to
 * a temporary file and rewind it. The tests also open a directory to force a read error and
 * confirm that the check leaves the file position where it found it. When srec_cat or objcopy is
 * installed, files those tools make must pass the check and then read back through SRecordReader
 * as CR LF records.
 */
#include "upload/srecord_file_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "srecord_writer.h"
#include "temp_dir.h"
#include "tool_made_srecords.h"
#include "upload/srecord_reader.h"

namespace {

// Lets the File alias close the stream with fclose when it goes out of scope.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The rewind matters: without it the check would start at the end of what was just written and see
// an empty file.
File FileWith(const std::string& content) {
  File f(std::tmpfile());
  std::fwrite(content.data(), 1, content.size(), f.get());
  std::rewind(f.get());
  return f;
}

// The temporary file is closed when this returns; the verdict is returned by value, so nothing
// refers to the stream.
SRecordFileCheck Check(const std::string& content) {
  File f = FileWith(content);
  return CheckSRecordFile(f.get());
}

// S0, five S1 records of 16 bytes or less from 0x1000, S5, S9: eight lines.
std::vector<std::string> Good() {
  // 70 bytes in chunks of 16 is 4 × 16 + 6, hence five S1 lines. Indices are 0 for S0, 1 to 5 for
  // S1, 6 for S5 and 7 for S9, which the With and Without calls below rely on.
  return srecord_writer::ImageRecords('1', 0x1000, srecord_writer::Pattern(70), 16);
}

// Takes the lines by value, so the caller's vector stays intact; `index` must be in range, as it
// is not checked.
std::string With(std::vector<std::string> lines, size_t index, const std::string& line) {
  lines[index] = line;
  return srecord_writer::Join(lines);
}

// The cast to long is for iterator arithmetic; the removed line's successors move up one index.
std::string Without(std::vector<std::string> lines, size_t index) {
  lines.erase(lines.begin() + static_cast<long>(index));
  return srecord_writer::Join(lines);
}

// Lower-case hexadecimal digits; the "S" of each record stays.
std::string Lower(std::string text) {
  // Only A to F change, so the digits 0 to 9 and the record's leading S stay as they are.
  for (char& c : text) {
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Assumes the record ends in CR LF, so size - 3 is the last checksum digit. For "S9030000FC\r\n",
// index 9 holds 'C' and becomes '0'. A '0' becomes '1', so the digit always changes.
std::string ChecksumOff(std::string record) {
  char& last = record[record.size() - 3];
  last = last == '0' ? '1' : '0';
  return record;
}

TEST(SRecordFileCheckTest, AcceptsSoundFilesOfEveryLayout) {
  const auto pattern = srecord_writer::Pattern(100);
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"S1 and S9, CR LF", srecord_writer::Join(Good())},
      {"S2 and S8, LF",
       srecord_writer::Join(srecord_writer::ImageRecords('2', 0x20000, pattern, 32, '8', "\n"))},
      {"S3 and S7",
       srecord_writer::Join(srecord_writer::ImageRecords('3', 0x1000000, pattern, 24, '7'))},
      {"S2 ending with S9",
       srecord_writer::Join(srecord_writer::ImageRecords('2', 0x20000, pattern, 32, '9'))},
      {"empty lines after the end", srecord_writer::Join(Good()) + "\r\n\n"},
      {"lower case digits", Lower(srecord_writer::Record('1', 0xABC, {0xAB, 0xCD}, "\n") +
                                  srecord_writer::Record('9', 0xFEDC, {}, "\n"))},
      {"data up to the last address",
       srecord_writer::Record('1', 0xFFF0, std::vector<uint8_t>(16, 1)) +
           srecord_writer::Record('9', 0, {})},
      {"adjacent records",
       srecord_writer::Record('1', 0x10, {1, 2}) + srecord_writer::Record('1', 0x12, {3}) +
           srecord_writer::Record('1', 0x0E, {4, 5}) + srecord_writer::Record('9', 0, {})},
  };
  // Every case must pass; on failure, the blamed line and reason are printed next to the case
  // name.
  for (const Case& c : cases) {
    const SRecordFileCheck check = Check(c.text);
    EXPECT_TRUE(check.ok) << c.what << ": line " << check.line << ": " << check.reason;
  }
}

TEST(SRecordFileCheckTest, RefusesWithTheLineAndTheReason) {
  const std::vector<std::string> good = Good();
  std::vector<std::string> overlapping = good;
  overlapping[4] = srecord_writer::Record('1', 0x1028, srecord_writer::Pattern(16));
  struct Case {
    const char* what;
    std::string text;
    long line;
    const char* reason;  // a part of the reason
  } cases[] = {
      {"empty file", "", 1, "the file is empty"},
      {"wrong checksum", With(good, 2, ChecksumOff(good[2])), 3, "checksum does not match"},
      {"binary garbage",
       std::string("\x7f"
                   "ELF\x02\x01\x01\0\0\n",
                   10),
       1, "not an S-record"},
      {"no end record", Without(good, 7), 7, "without an end record"},
      {"count too large", With(good, 1, "S124" + good[1].substr(4)), 2, "the count says 36"},
      {"not hexadecimal", With(good, 3, good[3].substr(0, 9) + "G" + good[3].substr(10)), 4,
       "\"G\" in column 10 is not a hexadecimal digit"},
      {"unknown type", With(good, 1, "S4" + good[1].substr(2)), 2, "unknown record type \"4\""},
      {"empty line between records", With(good, 2, "\r\n" + good[2]), 3, "empty line"},
      {"record after the end", srecord_writer::Join(good) + good[1], 9, "follows the end record"},
      {"overlapping data", srecord_writer::Join(overlapping), 5, "overlaps the data of line 4"},
      {"data past 0xFFFF",
       srecord_writer::Record('1', 0xFFF8, srecord_writer::Pattern(16)) +
           srecord_writer::Record('9', 0, {}),
       1, "past the end of the address space"},
      {"wrong S5 count", With(good, 6, srecord_writer::Record('5', 4, {})), 7,
       "says 4 but 5 data records"},
      {"no line end after the last record",
       srecord_writer::Join(good).substr(0, srecord_writer::Join(good).size() - 2), 8,
       "no line end"},
      {"line too long", "S1" + std::string(600, 'F') + "\n", 1, "longer than any record"},
      {"count too small for the address", "S10200FD\nS9030000FC\n", 1, "leaves no room"},
      {"bare CR inside a line", "S1030000FC\rS9030000FC\r\n", 1, "byte 0x0D in column 11"},
      {"odd digit count", "S1030000FC0\r\nS9030000FC\r\n", 1, "odd number"},
  };
  // A refusal must name exactly the expected line and contain the expected fragment somewhere in
  // its reason.
  for (const Case& c : cases) {
    const SRecordFileCheck check = Check(c.text);
    EXPECT_FALSE(check.ok) << c.what;
    EXPECT_EQ(check.line, c.line) << c.what << ": " << check.reason;
    EXPECT_NE(check.reason.find(c.reason), std::string::npos) << c.what << ": " << check.reason;
  }
}

TEST(SRecordFileCheckTest, UnreadableFileIsRefusedWithTheSystemsReason) {
  TempDir dir;
  ASSERT_EQ(::mkdir(dir.File("folder").c_str(), 0700), 0);
  File f(std::fopen(dir.File("folder").c_str(), "rb"));
  ASSERT_NE(f, nullptr);
  const SRecordFileCheck check = CheckSRecordFile(f.get());
  EXPECT_FALSE(check.ok);
  EXPECT_EQ(check.line, 1);
  EXPECT_NE(check.reason.find("Is a directory"), std::string::npos) << check.reason;
}

// The upload reads the records right after the check, from where the file stood.
TEST(SRecordFileCheckTest, LeavesTheFileWhereItWas) {
  const std::vector<std::string> good = Good();
  for (const std::string& text : {srecord_writer::Join(good), std::string("garbage\n")}) {
    File f = FileWith(text);
    // Starting away from 0 shows the position is restored, not just rewound, for both a sound file
    // and garbage.
    std::fseek(f.get(), 3, SEEK_SET);
    CheckSRecordFile(f.get());
    EXPECT_EQ(std::ftell(f.get()), 3);
    // Reading the next byte proves the stream itself is usable, not only that ftell reports 3.
    EXPECT_EQ(std::fgetc(f.get()), static_cast<unsigned char>(text[3]));
  }
}

// Each entry gives the name used for the output files, the program that must be on the PATH and
// the command builder.
const tool_made::Tool kTools[] = {
    {"srec_cat", "srec_cat", tool_made::SrecCat},
    {"objcopy", "objcopy", tool_made::Objcopy},
};

// Files made by srec_cat (LF) and objcopy (CR LF), at 16-, 24- and 32-bit addresses, pass
// the check, and the reader hands out every record with CR LF and a valid checksum.
TEST(SRecordFileCheckTest, FilesMadeByLinuxToolsPassAndReadAsCrLfRecords) {
  TempDir dir;
  const auto image = srecord_writer::Pattern(300, 11);
  int made = 0;
  for (const tool_made::Tool& tool : kTools) {
    // Absent tools are skipped silently; `made` counts conversions so the test can skip when none
    // ran.
    if (!tool_made::Installed(tool.program)) continue;
    // These addresses need 16-, 24- and 32-bit address fields respectively.
    for (unsigned address : {0x1000u, 0x20000u, 0x2000000u}) {
      const std::string path = tool_made::Make(dir, tool, image, address);
      ASSERT_FALSE(path.empty()) << tool.name;
      ++made;
      File f(std::fopen(path.c_str(), "rb"));
      ASSERT_NE(f, nullptr);
      const SRecordFileCheck check = CheckSRecordFile(f.get());
      EXPECT_TRUE(check.ok) << tool.name << " " << address << ": line " << check.line << ": "
                            << check.reason;

      // Reads from the same stream right after the check, relying on the check having left it at
      // the start.
      SRecordReader reader(f.get());
      SRecord record;
      std::string data;
      size_t fileBytes = 0;
      while (reader.Next(&record) == SRecordReader::Result::kRecord) {
        // Summing the bytes taken from the file must give the file size, even when a bare LF is
        // handed out as CR LF.
        fileBytes += record.fileBytes;
        EXPECT_EQ(record.text.substr(record.text.size() - 2), "\r\n") << tool.name;
        EXPECT_TRUE(SRecordChecksumValid(record.text)) << tool.name << " " << record.text;
        if (record.type >= '1' && record.type <= '3') {
          const size_t width = static_cast<size_t>(srecord_writer::AddressBytes(record.type));
          // Data digits start after S, the type, two count digits and 2 × width address digits, so
          // an S1 record's data starts at index 8. The loop stops four characters short, leaving
          // out the checksum pair and CR LF.
          const std::string digits = record.text.substr(4 + 2 * width);
          for (size_t i = 0; i + 4 < digits.size(); i += 2) {
            data.push_back(static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16)));
          }
        }
        // Stops at the end record so `record.type` still names it for the check below.
        if (SRecordReader::EndsFile(record.type)) break;
      }
      EXPECT_TRUE(SRecordReader::EndsFile(record.type)) << tool.name;
      EXPECT_EQ(fileBytes, TempDir::Read(path).size()) << tool.name;
      EXPECT_EQ(data, std::string(image.begin(), image.end())) << tool.name << " " << address;
    }
  }
  // The skip comes after the loop, so a single installed tool is enough to run the test.
  if (made == 0) GTEST_SKIP() << "neither srec_cat nor objcopy is installed";
}

TEST(SRecordFileCheckTest, SrecCatFileWithoutAStartAddressHasNoEndRecord) {
  if (!tool_made::Installed("srec_cat")) GTEST_SKIP() << "srec_cat is not installed";
  TempDir dir;
  const std::string path =
      tool_made::Make(dir, {"srec_cat_nostart", "srec_cat", tool_made::SrecCatWithoutStart},
                      srecord_writer::Pattern(64), 0x1000);
  ASSERT_FALSE(path.empty());
  File f(std::fopen(path.c_str(), "rb"));
  const SRecordFileCheck check = CheckSRecordFile(f.get());
  // Without a start address srec_cat writes no S7, S8 or S9, so the check must refuse the file.
  EXPECT_FALSE(check.ok);
  EXPECT_NE(check.reason.find("without an end record"), std::string::npos) << check.reason;
}

}  // namespace
