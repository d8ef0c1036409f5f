/*
 * Validates a whole S-record file in one pass, so a bad file is refused before anything is sent.
 * FileChecker reads the file line by line with its own length-limited reader and checks each line
 * as one record. Along the way it collects the data ranges, counts the data records and notes
 * whether an end record has been seen; after the last line it checks the ranges for overlaps. The
 * first fault stops the check and is returned with its 1-based line. CheckSRecordFile runs the
 * pass and then restores the file position and clears the stream flags, so the file can be read
 * again afterwards.
 */
#include "upload/srecord_file_check.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "upload/srecord_reader.h"

namespace {

// The longest line a record can fill: "S", the type, 2 x 256 digits, CR.
constexpr size_t kLongestLine = SRecordReader::kMaxRecordLength;

// Value of a hexadecimal digit of either case, or -1 for any other character, so callers can tell
// digits from faults.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Address width in bytes for a record type: S2, S6 and S8 carry 24-bit addresses, S3 and S7 carry
// 32-bit ones, and every other type, S0, S1, S5 and S9 included, uses 16 bits.
int AddressBytes(char type) {
  switch (type) {
    case '2':
    case '6':
    case '8':
      return 3;
    case '3':
    case '7':
      return 4;
    default:
      return 2;
  }
}

// Quotes a printable character for a fault text and names any other by its byte value, so a
// control byte or high byte never lands raw in a message.
std::string Shown(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x20 && byte < 0x7F) return std::string("\"") + c + "\"";
  char text[16];
  std::snprintf(text, sizeof text, "byte 0x%02X", byte);
  return text;
}

// The byte span of one data record, with the line it came from for overlap reports.
struct DataRange {
  uint64_t start;
  uint64_t end;  // one past the last byte
  long line;
};

class FileChecker {
 public:
  explicit FileChecker(std::FILE* file) : file_(file) {}

  SRecordFileCheck Run() {
    std::string line;
    for (;;) {
      bool lineEnd = false;
      if (!ReadLine(&line, &lineEnd)) return result_;
      // ReadLine reports an empty line without a line feed only at end of file; a last line that
      // has text but no line feed is counted and refused below.
      if (!lineEnd && line.empty()) break;  // end of file
      ++number_;
      if (!lineEnd) return Fail(number_, "the record has no line end (is the file cut short?)");
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // After the end record only empty lines are allowed; an empty line before it is refused by
      // Record.
      if (ended_) {
        if (!line.empty()) return Fail(number_, "a record follows the end record");
        continue;
      }
      const std::string fault = Record(line);
      if (!fault.empty()) return Fail(number_, fault);
    }
    if (number_ == 0) return Fail(1, "the file is empty");
    if (!ended_) return Fail(number_, "the file ends without an end record (S7, S8 or S9)");
    return Overlaps();
  }

 private:
  // False (with the result set) when the file cannot be read or a line is too long.
  bool ReadLine(std::string* line, bool* lineEnd) {
    line->clear();
    int c;
    while ((c = std::fgetc(file_)) != EOF && c != '\n') {
      // The check comes before the push, so a line may hold up to kLongestLine characters before
      // its line feed; one more fails with number_ + 1, the line being read.
      if (line->size() == kLongestLine) {
        Fail(number_ + 1, "the line is longer than any record can be");
        return false;
      }
      line->push_back(static_cast<char>(c));
    }
    // fgetc returns EOF both at end of file and on a read error; ferror tells the two apart.
    if (c == EOF && std::ferror(file_)) {
      Fail(number_ + 1, std::string("the file cannot be read: ") + std::strerror(errno));
      return false;
    }
    *lineEnd = c == '\n';
    return true;
  }

  // The fault of one record, "" when it is sound.
  std::string Record(const std::string& line) {
    if (line.empty()) return "empty line";
    if (line[0] != 'S') return "not an S-record: it starts with " + Shown(line[0]) + ", not \"S\"";
    if (line.size() < 2) return "the record type is missing";
    const char type = line[1];
    // Digits 0 to 9 are accepted as types, except 4.
    if (type < '0' || type > '9' || type == '4') {
      return "unknown record type " + Shown(type);
    }
    for (size_t i = 2; i < line.size(); ++i) {
      if (HexDigit(line[i]) < 0) {
        return Shown(line[i]) + " in column " + std::to_string(i + 1) +
               " is not a hexadecimal digit";
      }
    }
    // Checked after the digit scan, so a stray character is reported by its column before any
    // length fault.
    if (line.size() < 4) return "the byte count is missing";
    if (line.size() % 2 != 0) return "odd number of hexadecimal digits";
    std::vector<unsigned> bytes;
    for (size_t i = 2; i < line.size(); i += 2) {
      bytes.push_back(static_cast<unsigned>(HexDigit(line[i]) * 16 + HexDigit(line[i + 1])));
    }
    // The first byte counts the bytes after it: address, data and checksum.
    const unsigned count = bytes[0];
    const size_t held = bytes.size() - 1;
    if (held != count) {
      return "the count says " + std::to_string(count) + " bytes but the line holds " +
             std::to_string(held);
    }
    const int width = AddressBytes(type);
    // The count must cover at least the address and the checksum byte; an S1 record with a count
    // of 2 fails here.
    if (count < static_cast<unsigned>(width) + 1) {
      return "the count " + std::to_string(count) +
             " leaves no room for the address and "
             "checksum of an S" +
             type + " record";
    }
    // The checksum is the ones' complement of the low byte of the sum of count, address and data:
    // for S1030000FC the sum is 03, so FC is expected.
    unsigned sum = 0;
    for (size_t i = 0; i + 1 < bytes.size(); ++i) sum += bytes[i];
    const unsigned expected = ~sum & 0xFF;
    if (bytes.back() != expected) {
      char text[64];
      std::snprintf(text, sizeof text, "checksum does not match (%02X in the file, %02X computed)",
                    bytes.back(), expected);
      return text;
    }
    uint64_t address = 0;
    // Builds the address big-endian from the bytes after the count.
    for (int i = 1; i <= width; ++i) address = address << 8 | bytes[static_cast<size_t>(i)];
    const uint64_t length = count - static_cast<unsigned>(width) - 1;
    switch (type) {
      case '1':
      case '2':
      case '3':
        // Data may end exactly at the top of the address space but not beyond it: an S1 record at
        // FFFE with 3 data bytes ends at 0x10001, past 0x10000, and fails.
        if (address + length > uint64_t{1} << (8 * width)) {
          return "the data runs past the end of the address space of an S" + std::string(1, type) +
                 " record";
        }
        // A data record with no data still counts toward S5/S6 but adds no range that could
        // overlap.
        if (length > 0) ranges_.push_back({address, address + length, number_});
        ++dataRecords_;
        break;
      case '5':
      case '6':
        // In S5 and S6 the address field holds the number of data records read so far.
        if (address != dataRecords_) {
          return "the record count says " + std::to_string(address) + " but " +
                 std::to_string(dataRecords_) + " data records come before it";
        }
        break;
      case '7':
      case '8':
      case '9':
        ended_ = true;
        break;
      default:
        break;
    }
    return "";
  }

  SRecordFileCheck Overlaps() {
    // Once sorted by start, any overlap shows between neighbours: if a range overlaps a later one,
    // it also overlaps the next in order, whose start lies between them. The report names the
    // later line of the pair found, which need not be the earliest overlap in the file.
    std::sort(ranges_.begin(), ranges_.end(),
              [](const DataRange& a, const DataRange& b) { return a.start < b.start; });
    for (size_t i = 1; i < ranges_.size(); ++i) {
      const DataRange& before = ranges_[i - 1];
      const DataRange& after = ranges_[i];
      if (after.start < before.end) {
        const long first = std::min(before.line, after.line);
        const long second = std::max(before.line, after.line);
        return Fail(second, "its data overlaps the data of line " + std::to_string(first));
      }
    }
    return result_;
  }

  // Overwrites the result; every caller returns right after, so the fault kept is the first one
  // found.
  SRecordFileCheck Fail(long line, const std::string& reason) {
    result_.ok = false;
    result_.line = line;
    result_.reason = reason;
    return result_;
  }

  std::FILE* file_;
  SRecordFileCheck result_;
  long number_ = 0;
  bool ended_ = false;
  uint64_t dataRecords_ = 0;
  std::vector<DataRange> ranges_;
};

}  // namespace

SRecordFileCheck CheckSRecordFile(std::FILE* file) {
  // If ftell fails and returns a negative position, the seek below falls back to the start of the
  // file.
  const long start = std::ftell(file);
  SRecordFileCheck result = FileChecker(file).Run();
  // The check reads to end of file, which sets the EOF or error flag; clearing it lets the file be
  // read again from the restored position.
  std::clearerr(file);
  std::fseek(file, start < 0 ? 0 : start, SEEK_SET);
  return result;
}
