/*
 * Exercises SRecordReader::Next, EndsFile and SRecordChecksumValid on temporary files. Next hands
 * out one record at a time as CR LF text with its type and the number of bytes it took from the
 * file. It reports a clean or truncated end as kShortRead, a line that cannot be a record as
 * kMalformed and a failing stream as kReadError.
 */
#include "upload/srecord_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "srecord_writer.h"

namespace {

using Result = SRecordReader::Result;

// Closes the stream with fclose when the File alias releases it.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Rewinds so the reader starts at the first byte written.
File FileWith(const std::string& content) {
  File f(std::tmpfile());
  std::fwrite(content.data(), 1, content.size(), f.get());
  std::rewind(f.get());
  return f;
}

// The result that ended the loop is stored through `last`, so callers can tell a clean end from a
// malformed record.
std::vector<SRecord> ReadAll(std::FILE* f, Result* last) {
  SRecordReader reader(f);
  std::vector<SRecord> records;
  SRecord r;
  while ((*last = reader.Next(&r)) == Result::kRecord) records.push_back(r);
  return records;
}

// Pairs a data record type with the end record type the image closes with.
struct ImageCase {
  char dataType;
  char endType;
};

class SRecordImageTest : public testing::TestWithParam<ImageCase> {};

// The default line end is CR LF, so every record must come back byte for byte as written.
TEST_P(SRecordImageTest, ReadsEveryRecordExactlyAsWritten) {
  auto lines = srecord_writer::ImageRecords(GetParam().dataType, 0x1000,
                                            srecord_writer::Pattern(70), 16, GetParam().endType);
  File f = FileWith(srecord_writer::Join(lines));
  Result last;
  std::vector<SRecord> records = ReadAll(f.get(), &last);
  EXPECT_EQ(last, Result::kShortRead);  // clean end of file before another head
  ASSERT_EQ(records.size(), lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(records[i].text, lines[i]);
    EXPECT_EQ(records[i].type, lines[i][1]);
    EXPECT_TRUE(SRecordChecksumValid(records[i].text)) << lines[i];
  }
  EXPECT_TRUE(SRecordReader::EndsFile(records.back().type));
  EXPECT_FALSE(SRecordReader::EndsFile(records[records.size() - 2].type));  // S5
}

// Includes S2 with S9 alongside the matching S2 with S8 pairing.
INSTANTIATE_TEST_SUITE_P(Types, SRecordImageTest,
                         testing::Values(ImageCase{'1', '9'}, ImageCase{'2', '9'},
                                         ImageCase{'2', '8'}, ImageCase{'3', '7'}));

TEST(SRecordReaderTest, EndsFileForSevenEightAndNine) {
  // The terminating NUL is not part of the string, so exactly 0 to 9 and A are tried.
  for (char t : std::string("0123456789A")) {
    EXPECT_EQ(SRecordReader::EndsFile(t), t == '7' || t == '8' || t == '9') << t;
  }
}

// The count digits decide how much is read: either case, anything else is 0.
TEST(SRecordReaderTest, CountDigitsAcceptEitherCaseAndOtherCharactersAsZero) {
  // The expected length is 4 + 2 × count + 2. For "S10a" the count is 10, giving 26. "zz" counts
  // as 0, giving 6. "g1" reads as 0x01, giving 8. "FF" gives 4 + 510 + 2, the reader's maximum.
  struct Case {
    std::string text;
    size_t length;
  } cases[] = {
      {"S1030000FC\r\n", 12},
      {"S103abcdef\r\n", 12},
      {"S10a" + std::string(20, '0') + "\r\n", 26},
      {"S10A" + std::string(20, '0') + "\r\n", 26},
      {"S1zz\r\n", 6},  // no data at all
      {"S1g1" + std::string(2, '0') + "\r\n", 8},
      {"S1FF" + std::string(510, '1') + "\r\n", SRecordReader::kMaxRecordLength},
  };
  for (const Case& c : cases) {
    // The appended S9 must be read next, proving the first read stopped exactly at its line end.
    File f = FileWith(c.text + "S9030000FC\r\n");
    SRecordReader reader(f.get());
    SRecord r;
    ASSERT_EQ(reader.Next(&r), Result::kRecord) << c.text;
    EXPECT_EQ(r.text.size(), c.length) << c.text;
    EXPECT_EQ(r.text, c.text);
    ASSERT_EQ(reader.Next(&r), Result::kRecord) << c.text;
    EXPECT_EQ(r.type, '9');
  }
}

// Linux tools end lines with a bare LF; the loader wants CR LF whatever the file has.
TEST(SRecordReaderTest, EitherLineEndIsHandedOutAsCrLf) {
  // The expected lines use the default CR LF whatever line end the file has.
  const std::string lineEnds[] = {"\r\n", "\n"};
  for (const std::string& eol : lineEnds) {
    const auto lines =
        srecord_writer::ImageRecords('2', 0x10000, srecord_writer::Pattern(40), 16, '8', eol);
    const auto expected =
        srecord_writer::ImageRecords('2', 0x10000, srecord_writer::Pattern(40), 16, '8');
    File f = FileWith(srecord_writer::Join(lines));
    Result last;
    std::vector<SRecord> records = ReadAll(f.get(), &last);
    EXPECT_EQ(last, Result::kShortRead);
    ASSERT_EQ(records.size(), expected.size()) << eol.size();
    for (size_t i = 0; i < records.size(); ++i) {
      EXPECT_EQ(records[i].text, expected[i]) << eol.size();
      // fileBytes counts what the file held, so an LF line counts one byte fewer than its
      // handed-out text.
      EXPECT_EQ(records[i].fileBytes, lines[i].size()) << eol.size();
    }
  }
}

// The reader stops at the first byte that cannot belong. "S1020010AA3F" has a count of 2, so after
// "S1020010" it expects CR but reads 'A', the ninth byte taken.
TEST(SRecordReaderTest, RefusesRecordsThatDoNotFitTheirLine) {
  const std::string good = srecord_writer::Record('1', 0x10, {9, 9});
  struct Case {
    const char* what;
    std::string text;
    long consumed;  // bytes taken from the file before the verdict
  } cases[] = {
      {"count too large", "S1050010AA\r\n" + good, 11},
      {"count too small", "S1020010AA3F\r\n" + good, 9},
      {"CR without LF", "S1030000FC\rX" + good, 12},
      {"no S", "X1030000FC\r\n" + good, 1},
      {"line break in head", "S1\r\n" + good, 3},
      {"empty line", "\r\n" + good, 1},
      {"LF in data", "S1030\n00FC\r\n", 6},
  };
  for (const Case& c : cases) {
    File f = FileWith(c.text);
    SRecordReader reader(f.get());
    SRecord r;
    EXPECT_EQ(reader.Next(&r), Result::kMalformed) << c.what;
    EXPECT_EQ(std::ftell(f.get()), c.consumed) << c.what;
    // Even a refused record never grows past the maximum length.
    EXPECT_LE(r.text.size(), SRecordReader::kMaxRecordLength);
  }
}

TEST(SRecordReaderTest, FileEndingInsideARecordIsAShortRead) {
  // Every prefix of one record, including an empty file, must be a short read rather than
  // malformed.
  for (std::string text : {"", "S", "S10", "S1030000", "S1030000FC", "S1030000FC\r"}) {
    File f = FileWith(text);
    SRecordReader reader(f.get());
    SRecord r;
    EXPECT_EQ(reader.Next(&r), Result::kShortRead) << '"' << text << '"';
  }
}

TEST(SRecordReaderTest, UnreadableFileIsAReadError) {
  // /dev/null is opened write-only, so reading from it fails.
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen("/dev/null", "w"));
  ASSERT_NE(f, nullptr);
  SRecordReader reader(f.get());
  SRecord r;
  EXPECT_EQ(reader.Next(&r), Result::kReadError);
}

TEST(SRecordChecksumTest, AcceptsGeneratedRecordsOfEveryType) {
  for (char type : std::string("0123456789")) {
    // Each type is generated with the same address and data, then checked with CR LF, bare LF and
    // no line end.
    std::string r = srecord_writer::Record(type, 0x00345678, {0xDE, 0xAD, 0xBE, 0xEF});
    EXPECT_TRUE(SRecordChecksumValid(r)) << r;
    EXPECT_TRUE(SRecordChecksumValid(r.substr(0, r.size() - 1))) << "LF only";
    EXPECT_TRUE(SRecordChecksumValid(r.substr(0, r.size() - 2))) << "no line end";
  }
  EXPECT_TRUE(SRecordChecksumValid("S9030000fc\r\n"));  // lower case digits
}

TEST(SRecordChecksumTest, RefusesDamagedRecords) {
  const char* cases[] = {
      "S9030000FD\r\n",      // checksum off by one
      "S9030001FC\r\n",      // address changed
      "S9040000FC\r\n",      // count says one byte more
      "S9020000FC\r\n",      // count says one byte less
      "S90300G0FC\r\n",      // not hexadecimal
      "S9030000FC0\r\n",     // odd number of digits
      "X9030000FC\r\n",      // no S
      "S900FF",              // count of zero leaves no room for a checksum
      "S9",                  // nothing after the type
      "",                    //
      "S9030000FC\r\n\r\n",  // a second line end
  };
  // None of these may pass, whatever part of the record is damaged.
  for (const char* c : cases) EXPECT_FALSE(SRecordChecksumValid(c)) << c;
}

}  // namespace
