/*
 * Gathers bytes into lines and hands each complete line to Line, which counts the record, checks
 * its checksum and picks a reply code. After a binary loader header it swallows the loader's
 * bytes. Reply applies the configured fixed code or silence to every answer.
 */
#include "firmware_mode.h"

#include "upload/srecord_reader.h"

std::string FirmwareMode::Reply(char code) const {
  if (replies_.silent) return std::string();
  const char c = replies_.fixedCode.empty() ? code : replies_.fixedCode[0];
  return std::string("S") + c + "\r\n";
}

std::string FirmwareMode::Line(const std::string& line) {
  // Stray bytes between records (a line end, leftovers of the binary protocol) are no
  // record at all.
  if (line.empty() || line[0] != 'S') return std::string();
  ++records_;
  // Any record after an end record clears the flag, so SawEnd only reports an end that is still
  // the last record.
  sawEnd_ = false;
  const bool valid = SRecordChecksumValid(line);
  if (!valid) ++rejected_;
  const char type = line[1];
  if (SRecordReader::EndsFile(type)) {
    sawEnd_ = valid;
    return std::string();
  }
  if (!valid) return Reply('E');
  if (type == '8') {
    sawEnd_ = true;
    return Reply('A');
  }
  return Reply('5');
}

std::string FirmwareMode::Receive(const uint8_t* bytes, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t b = bytes[i];
    if (loaderLeft_ > 0) {
      --loaderLeft_;
      continue;
    }
    if (headerBytes_ > 0) {
      loaderLength_ = loaderLength_ << 8 | b;
      if (++headerBytes_ == 6) {
        headerBytes_ = 0;
        // The header is the four length bytes, counted while headerBytes_ goes from 2 to 6; after
        // it the length plus four trailing zeros are skipped.
        loaderLeft_ = uint64_t{loaderLength_} + 4;
      }
      continue;
    }
    // "S" then a zero byte starts the binary loader; a record never has that.
    if (b == 0 && line_ == "S") {
      line_.clear();
      headerBytes_ = 2;
      loaderLength_ = 0;
      continue;
    }
    if (b == '\n') {
      if (!line_.empty() && line_.back() == '\r') line_.pop_back();
      out += Line(line_);
      line_.clear();
      continue;
    }
    // An overlong line is dropped and started again rather than grown without limit.
    if (line_.size() >= kMaxLine) line_.clear();
    line_.push_back(static_cast<char>(b));
  }
  return out;
}
