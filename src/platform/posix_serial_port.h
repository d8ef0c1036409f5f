// SerialPort over termios. Works on real ports (ttyS, ttyUSB, ttyACM) and on
// pseudo-terminal slaves alike.
#pragma once

#include <string>
#include <vector>

#include "platform/serial_port.h"

class PosixSerialPort : public SerialPort {
 public:
  PosixSerialPort() = default;
  ~PosixSerialPort() override;
  PosixSerialPort(const PosixSerialPort&) = delete;
  PosixSerialPort& operator=(const PosixSerialPort&) = delete;

  std::string Open(const std::string& name, int baud) override;
  bool IsOpen() const override { return fd_ >= 0; }
  void Close() override;
  int BytesWaitingIn() override;
  int BytesWaitingOut() override;
  int Read(uint8_t* buffer, size_t capacity) override;
  int Write(const uint8_t* bytes, size_t count) override;
  bool SetBreak(bool on) override;
  void Purge() override;
  bool SetBaud(int baud) override;
  int Fd() const override { return fd_; }

  // The resolved path of the open port ("" when closed).
  const std::string& path() const { return path_; }

  static constexpr int kWriteTimeoutMs = 1000;

 private:
  int fd_ = -1;
  std::string path_;
};

// True when `baud` is one of the rates a termios port can be set to (110 .. 921600).
bool IsSupportedBaudRate(int baud);

// The speed currently set on the tty `fd` in baud (for a pty master: its slave's); 0 when
// the speed is not one of the supported rates, -1 when `fd` is not a tty.
int TtySpeed(int fd);

// The serial ports present on this machine: /dev/ttyUSB*, /dev/ttyACM*, then
// /dev/ttyS*, each group in numeric order (ttyS2 before ttyS10).
std::vector<std::string> AvailableSerialPorts();

// The same, looking in `dev_dir`; `sys_tty_dir` (e.g. /sys/class/tty) is used to leave out
// ttyS nodes that have no UART behind them. Split out so it can be pointed at a test tree.
std::vector<std::string> SerialPortsIn(const std::string& dev_dir, const std::string& sys_tty_dir);
