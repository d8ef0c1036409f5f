/*
 * Splits an S-record file into records, never reading past a line feed, and checks checksums
 * separately. Next trusts the two count digits to decide how many characters to take, refuses any
 * line break before then, and then requires an optional CR followed by LF. The type and the data
 * digits are left to SRecordChecksumValid.
 */
#include "upload/srecord_reader.h"

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool IsLineBreak(int c) {
  return c == '\r' || c == '\n';
}

}  // namespace

int SRecordReader::DigitValue(char c) {
  int v = HexDigit(c);
  return v < 0 ? 0 : v;
}

SRecordReader::Result SRecordReader::Next(SRecord* record) {
  record->type = 0;
  record->text.clear();
  // Reads one character into the record; a line feed is kept so that the caller sees
  // where the line ended, and reading stops there.
  auto take = [&](int* out) -> Result {
    int c = std::fgetc(file_);
    if (c == EOF) return std::ferror(file_) ? Result::kReadError : Result::kShortRead;
    record->text.push_back(static_cast<char>(c));
    *out = c;
    return Result::kRecord;
  };

  int c = 0;
  for (int i = 0; i < 4; ++i) {
    Result r = take(&c);
    if (r != Result::kRecord) return r;
    if (IsLineBreak(c) || (i == 0 && c != 'S')) return Result::kMalformed;
  }
  record->type = record->text[1];
  // A count digit that is not hexadecimal counts as 0, so a record holds 0 to 510 characters after
  // the count.
  const int n = DigitValue(record->text[2]) * 16 + DigitValue(record->text[3]);
  for (int i = 0; i < 2 * n; ++i) {
    Result r = take(&c);
    if (r != Result::kRecord) return r;
    if (IsLineBreak(c)) return Result::kMalformed;
  }
  Result r = take(&c);
  if (r != Result::kRecord) return r;
  if (c == '\r') {
    r = take(&c);
    if (r != Result::kRecord) return r;
  }
  if (c != '\n') return Result::kMalformed;
  // fileBytes counts what was read, before any CR is added: "S1030000FC" with a bare LF is 11
  // bytes in the file and 12 in text.
  record->fileBytes = record->text.size();
  if (record->text[record->text.size() - 2] != '\r')
    record->text.insert(record->text.size() - 1, 1, '\r');
  return Result::kRecord;
}

bool SRecordChecksumValid(const std::string& record) {
  size_t end = record.size();
  if (end > 0 && record[end - 1] == '\n') --end;
  if (end > 0 && record[end - 1] == '\r') --end;
  if (end < 4 || record[0] != 'S' || (end - 2) % 2 != 0) return false;
  unsigned sum = 0;
  size_t bytes = 0;
  for (size_t i = 2; i < end; i += 2) {
    int high = HexDigit(record[i]);
    int low = HexDigit(record[i + 1]);
    if (high < 0 || low < 0) return false;
    sum += static_cast<unsigned>(high * 16 + low);
    ++bytes;
  }
  const size_t count = static_cast<size_t>(HexDigit(record[2]) * 16 + HexDigit(record[3]));
  // Adds every byte, the checksum included: for S1030000FC, 03+00+00+FC gives FF.
  return count >= 1 && bytes == count + 1 && (sum & 0xFF) == 0xFF;
}
