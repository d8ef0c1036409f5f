// A serial port at 8N1 without flow control. The POSIX implementation works on real
// ports and on pseudo-terminals alike; tests use the latter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class SerialPort {
 public:
  virtual ~SerialPort() = default;
  // Opens `name` (resolved as ResolvePortName says) at `baud`. Returns "" on success,
  // else the error text for the user: the fixed first line, then optionally the
  // system's reason on a second line.
  virtual std::string Open(const std::string& name, int baud) = 0;
  virtual bool IsOpen() const = 0;
  virtual void Close() = 0;
  // Bytes waiting to be read / still waiting to be sent; -1 when the port failed.
  virtual int BytesWaitingIn() = 0;
  virtual int BytesWaitingOut() = 0;
  // Reads what is there without waiting, at most `capacity`; -1 when the port failed
  // (e.g. a USB adapter was unplugged).
  virtual int Read(uint8_t* buffer, size_t capacity) = 0;
  // Writes everything, waiting at most 1000 ms; returns the bytes written, -1 on failure.
  virtual int Write(const uint8_t* bytes, size_t count) = 0;
  virtual bool SetBreak(bool on) = 0;
  // Drops whatever waits in both directions.
  virtual void Purge() = 0;
  // Changes the speed of an open port.
  virtual bool SetBaud(int baud) = 0;
  // The descriptor to wait on for input, -1 when there is none (the port is then only
  // polled).
  virtual int Fd() const { return -1; }
};

// "/dev/x" stays as it is, "COMn" is /dev/ttyS(n-1), any other name is looked up
// under /dev/.
std::string ResolvePortName(const std::string& name);
