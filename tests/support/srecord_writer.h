// Builds S-record text for the upload tests: correct counts and checksums, CR LF line
// ends unless a test asks for others.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace srecord_writer {

// Address bytes of each record type: 0, 1, 5 and 9 carry two, 2 and 8 three, 3 and 7 four.
inline int AddressBytes(char type) {
  switch (type) {
    case '2':
    case '8':
      return 3;
    case '3':
    case '7':
      return 4;
    default:
      return 2;
  }
}

inline std::string Record(char type, uint32_t address, const std::vector<uint8_t>& data,
                          const std::string& eol = "\r\n") {
  std::vector<uint8_t> bytes;
  const int width = AddressBytes(type);
  bytes.push_back(static_cast<uint8_t>(width + data.size() + 1));
  for (int shift = 8 * (width - 1); shift >= 0; shift -= 8) {
    bytes.push_back(static_cast<uint8_t>(address >> shift));
  }
  bytes.insert(bytes.end(), data.begin(), data.end());
  unsigned sum = 0;
  for (uint8_t b : bytes) sum += b;
  bytes.push_back(static_cast<uint8_t>(~sum));
  std::string text = std::string("S") + type;
  char hex[3];
  for (uint8_t b : bytes) {
    std::snprintf(hex, sizeof hex, "%02X", b);
    text += hex;
  }
  return text + eol;
}

// A whole image: an S0 header, data records of `perRecord` bytes of `dataType` (1, 2 or 3)
// from `start` on, an S5 with the number of data records, and the end record `endType`.
inline std::vector<std::string> ImageRecords(char dataType, uint32_t start,
                                             const std::vector<uint8_t>& image, size_t perRecord,
                                             char endType = '9', const std::string& eol = "\r\n") {
  std::vector<std::string> records;
  records.push_back(Record('0', 0, {'c', 'o', 'r', 'v'}, eol));
  size_t dataRecords = 0;
  for (size_t at = 0; at < image.size(); at += perRecord) {
    size_t n = image.size() - at < perRecord ? image.size() - at : perRecord;
    std::vector<uint8_t> chunk(image.begin() + static_cast<long>(at),
                               image.begin() + static_cast<long>(at + n));
    records.push_back(Record(dataType, start + static_cast<uint32_t>(at), chunk, eol));
    ++dataRecords;
  }
  records.push_back(Record('5', static_cast<uint32_t>(dataRecords), {}, eol));
  records.push_back(Record(endType, start, {}, eol));
  return records;
}

inline std::string Join(const std::vector<std::string>& records) {
  std::string all;
  for (const std::string& r : records) all += r;
  return all;
}

// Image bytes that differ from record to record.
inline std::vector<uint8_t> Pattern(size_t n, uint8_t seed = 1) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
  return bytes;
}

}  // namespace srecord_writer
