// S-record files made by the tools engineers use on Linux (srec_cat, objcopy) from image
// bytes the test makes, so that the reader is checked against files it did not write.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace tool_made {

struct Tool {
  const char* name;     // also names the files made
  const char* program;  // what must be installed
  // Makes `out` from the binary image `in` placed at `address`.
  std::string (*command)(const std::string& in, const std::string& out, unsigned address);
};

inline std::string Hex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

// srec_cat writes an end record only when it knows a start address; bare LF line ends.
inline std::string SrecCat(const std::string& in, const std::string& out, unsigned address) {
  return "srec_cat '" + in + "' -binary -offset " + Hex(address) + " -o '" + out +
         "' -motorola -execution-start-address=" + Hex(address);
}

inline std::string SrecCatWithoutStart(const std::string& in, const std::string& out,
                                       unsigned address) {
  return "srec_cat '" + in + "' -binary -offset " + Hex(address) + " -o '" + out + "' -motorola";
}

// objcopy ends its lines with CR LF and writes no S5 record.
inline std::string Objcopy(const std::string& in, const std::string& out, unsigned address) {
  return "objcopy -I binary -O srec --change-addresses " + Hex(address) + " '" + in + "' '" + out +
         "'";
}

inline bool Installed(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Writes `image` and converts it; the path of the S-record file, "" when the tool failed.
inline std::string Make(const TempDir& dir, const Tool& tool, const std::vector<uint8_t>& image,
                        unsigned address) {
  const std::string in =
      dir.Write(std::string(tool.name) + ".bin", std::string(image.begin(), image.end()));
  const std::string out = dir.File(std::string(tool.name) + "_" + Hex(address) + ".s");
  const std::string command = tool.command(in, out, address) + " 2>/dev/null";
  return std::system(command.c_str()) == 0 ? out : std::string();
}

}  // namespace tool_made
