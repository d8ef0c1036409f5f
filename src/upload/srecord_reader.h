// Reads firmware S-record files one record at a time, as the upload sends them. A record
// ends its line with CR LF or a bare LF (the default of Linux tools); either way it is
// handed out ending in CR LF, the form the receiver's loader expects.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// One record as read: "S", the type, two digits giving n, 2n characters, CR LF.
struct SRecord {
  char type = 0;
  std::string text;
  size_t fileBytes = 0;  // taken from the file, line end included
};

class SRecordReader {
 public:
  enum class Result {
    kRecord,     // `record` holds the next record
    kReadError,  // the file could not be read
    kShortRead,  // the file ended inside a record (or before one)
    kMalformed,  // not "S", a line break inside the record, or no line end where one belongs
  };

  // "S", type, two count digits, 2 x 255 characters, CR LF.
  static constexpr size_t kMaxRecordLength = 4 + 2 * 255 + 2;

  // `file` is read from its current position and stays owned by the caller.
  explicit SRecordReader(std::FILE* file) : file_(file) {}

  // Reads the next record. Never reads beyond the line feed that ends the record's
  // line, so a bad count cannot swallow the records that follow.
  Result Next(SRecord* record);

  // The end records of 32-, 24- and 16-bit files; nothing after them is sent.
  static bool EndsFile(char type) { return type == '7' || type == '8' || type == '9'; }

  // The value of a count digit: hexadecimal of either case, anything else 0.
  static int DigitValue(char c);

 private:
  std::FILE* file_;
};

// True when `record` (with or without its CR LF or LF) is "S", a type character and an
// even number of hexadecimal digits whose first byte counts the bytes after it and whose
// bytes, the count included, add up to 0xFF modulo 256.
bool SRecordChecksumValid(const std::string& record);
