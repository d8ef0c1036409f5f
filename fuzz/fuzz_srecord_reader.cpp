// Any bytes as a firmware file: the reader must stop at every line, hand each record out
// with CR LF whatever its line end in the file, and never grow a record beyond its limit.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "upload/srecord_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::FILE* file = std::tmpfile();
  if (file == nullptr) return 0;
  if (size > 0) std::fwrite(data, 1, size, file);
  std::rewind(file);
  SRecordReader reader(file);
  SRecord record;
  long before = std::ftell(file);
  while (reader.Next(&record) == SRecordReader::Result::kRecord) {
    const long after = std::ftell(file);
    const std::string& text = record.text;
    if (text.size() > SRecordReader::kMaxRecordLength || text.size() < 6 ||
        static_cast<long>(record.fileBytes) != after - before ||
        record.fileBytes + 1 < text.size() || record.fileBytes > text.size() || text[0] != 'S' ||
        text.compare(text.size() - 2, 2, "\r\n") != 0 ||
        text.find_first_of("\r\n") != text.size() - 2) {
      std::abort();
    }
    SRecordChecksumValid(text);
    before = after;
  }
  std::fclose(file);
  // The checksum check on its own, on the raw input.
  SRecordChecksumValid(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
