// Checks a whole S-record file before any of it goes to the receiver: a file that would
// fail half way through the upload must be refused while the receiver still runs its
// old software.
#pragma once

#include <cstdio>
#include <string>

struct SRecordFileCheck {
  bool ok = true;
  long line = 0;  // 1-based line of the first fault
  std::string reason;
};

// Reads `file` from its current position to its end and puts the position back. A file
// passes when every line is one well-formed record (LF or CR LF line end, hexadecimal
// digits, a count that fits the line and the record type, a matching checksum), data
// records neither wrap around their address space nor overlap each other, an S5 or S6
// count matches the data records before it, and an end record (S7, S8 or S9) comes before
// anything but empty lines.
SRecordFileCheck CheckSRecordFile(std::FILE* file);
