#include "platform/posix_serial_port.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <system_error>
#include <tuple>

namespace {

const char kCannotCreateHandle[] = "Error.. Cannot create UART handle";
const char kCannotSetControlBlock[] = "Error.. Cannot set UART control block";

struct BaudEntry {
  int rate;
  speed_t code;
};

constexpr BaudEntry kBaudTable[] = {
    {110, B110},       {134, B134},       {150, B150},       {200, B200},       {300, B300},
    {600, B600},       {1200, B1200},     {1800, B1800},     {2400, B2400},     {4800, B4800},
    {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},   {115200, B115200},
    {230400, B230400}, {460800, B460800}, {500000, B500000}, {576000, B576000}, {921600, B921600},
};

bool BaudCode(int baud, speed_t* code) {
  for (const BaudEntry& e : kBaudTable) {
    if (e.rate == baud) {
      *code = e.code;
      return true;
    }
  }
  return false;
}

std::string SystemReason(int err) {
  return std::system_category().message(err);
}

std::string FailureText(const char* fixed, int err) {
  std::string text = std::string(fixed) + "\n" + SystemReason(err);
  if (err == EACCES) {
    text +=
        "\nAdd your user to the \"dialout\" group (sudo usermod -aG dialout $USER), "
        "then log out and in again.";
  }
  return text;
}

// 8N1, raw, no flow control of either kind, modem lines ignored.
void MakeRaw8N1(termios* t) {
  cfmakeraw(t);
  t->c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
  t->c_cflag |= CS8 | CLOCAL | CREAD;
  t->c_iflag &= ~(IXON | IXOFF | IXANY | INPCK | IGNBRK | BRKINT | PARMRK);
  // VMIN 1 keeps an empty non-blocking read at EAGAIN, so a read of 0 bytes can only
  // mean the device hung up.
  t->c_cc[VMIN] = 1;
  t->c_cc[VTIME] = 0;
}

// tcsetattr succeeds if any part of the change was taken; make sure the speed was.
bool SpeedTaken(int fd, speed_t code, std::string* reason) {
  termios back{};
  if (tcgetattr(fd, &back) != 0 || cfgetospeed(&back) != code) {
    *reason = "The port did not accept the baud rate";
    return false;
  }
  return true;
}

bool ApplySpeed(int fd, speed_t code, std::string* reason) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) {
    *reason = SystemReason(errno);
    return false;
  }
  cfsetispeed(&t, code);
  cfsetospeed(&t, code);
  if (tcsetattr(fd, TCSANOW, &t) != 0) {
    *reason = SystemReason(errno);
    return false;
  }
  return SpeedTaken(fd, code, reason);
}

}  // namespace

bool IsSupportedBaudRate(int baud) {
  speed_t code;
  return BaudCode(baud, &code);
}

int TtySpeed(int fd) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return -1;
  const speed_t code = cfgetospeed(&t);
  for (const BaudEntry& e : kBaudTable) {
    if (e.code == code) return e.rate;
  }
  return 0;
}

std::string ResolvePortName(const std::string& name) {
  if (name.empty()) return std::string();
  if (name[0] == '/') return name;
  if (name.size() > 3 && name.size() <= 9 &&
      std::toupper(static_cast<unsigned char>(name[0])) == 'C' &&
      std::toupper(static_cast<unsigned char>(name[1])) == 'O' &&
      std::toupper(static_cast<unsigned char>(name[2])) == 'M' &&
      std::all_of(name.begin() + 3, name.end(),
                  [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; })) {
    long n = std::stol(name.substr(3));
    if (n >= 1) return "/dev/ttyS" + std::to_string(n - 1);
  }
  return "/dev/" + name;
}

PosixSerialPort::~PosixSerialPort() {
  Close();
}

std::string PosixSerialPort::Open(const std::string& name, int baud) {
  Close();
  std::string path = ResolvePortName(name);
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return FailureText(kCannotCreateHandle, errno);

  // Keeps other programs off the port while it is ours; a pty may refuse, which is fine.
  (void)ioctl(fd, TIOCEXCL);

  auto fail = [fd](const std::string& reason) {
    (void)ioctl(fd, TIOCNXCL);
    close(fd);
    return std::string(kCannotSetControlBlock) + "\n" + reason;
  };

  speed_t code;
  if (!BaudCode(baud, &code)) return fail("Unsupported baud rate " + std::to_string(baud));
  termios t{};
  if (tcgetattr(fd, &t) != 0) return fail(SystemReason(errno));
  MakeRaw8N1(&t);
  cfsetispeed(&t, code);
  cfsetospeed(&t, code);
  if (tcsetattr(fd, TCSANOW, &t) != 0) return fail(SystemReason(errno));
  std::string reason;
  if (!SpeedTaken(fd, code, &reason)) return fail(reason);

  // DTR and RTS stay low: the receiver needs neither. Pseudo-terminals have no modem
  // lines and refuse the call.
  int lines = TIOCM_DTR | TIOCM_RTS;
  (void)ioctl(fd, TIOCMBIC, &lines);

  fd_ = fd;
  path_ = path;
  return std::string();
}

void PosixSerialPort::Close() {
  if (fd_ < 0) return;
  // The exclusive flag lives on the tty, not the descriptor; lift it so a later open by
  // this or another program is not refused while someone else still holds the tty.
  (void)ioctl(fd_, TIOCNXCL);
  close(fd_);
  fd_ = -1;
  path_.clear();
}

int PosixSerialPort::BytesWaitingIn() {
  if (fd_ < 0) return -1;
  int n = 0;
  if (ioctl(fd_, FIONREAD, &n) != 0) return -1;
  return n;
}

int PosixSerialPort::BytesWaitingOut() {
  if (fd_ < 0) return -1;
  int n = 0;
  if (ioctl(fd_, TIOCOUTQ, &n) != 0) return -1;
  return n;
}

int PosixSerialPort::Read(uint8_t* buffer, size_t capacity) {
  if (fd_ < 0) return -1;
  if (capacity == 0) return 0;
  for (;;) {
    ssize_t n = read(fd_, buffer, capacity);
    if (n > 0) return static_cast<int>(n);
    // End of file on a tty is a hang-up: the adapter is gone or the pty master closed.
    if (n == 0) return -1;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    return -1;
  }
}

int PosixSerialPort::Write(const uint8_t* bytes, size_t count) {
  if (fd_ < 0) return -1;
  using Steady = std::chrono::steady_clock;
  const Steady::time_point deadline = Steady::now() + std::chrono::milliseconds(kWriteTimeoutMs);
  size_t done = 0;
  while (done < count) {
    ssize_t n = write(fd_, bytes + done, count - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return -1;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now());
    if (left.count() <= 0) break;
    pollfd p{fd_, POLLOUT, 0};
    int r = poll(&p, 1, static_cast<int>(left.count()));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r == 0) break;
    if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) return -1;
  }
  return static_cast<int>(done);
}

bool PosixSerialPort::SetBreak(bool on) {
  if (fd_ < 0) return false;
  return ioctl(fd_, on ? TIOCSBRK : TIOCCBRK) == 0;
}

void PosixSerialPort::Purge() {
  if (fd_ >= 0) tcflush(fd_, TCIOFLUSH);
}

bool PosixSerialPort::SetBaud(int baud) {
  speed_t code;
  if (fd_ < 0 || !BaudCode(baud, &code)) return false;
  std::string reason;
  return ApplySpeed(fd_, code, &reason);
}

namespace {

// "ttyUSB12" with prefix "ttyUSB" gives 12; -1 when the rest is not all digits.
long PortNumber(const std::string& name, const std::string& prefix) {
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
  if (name.size() - prefix.size() > 6) return -1;
  for (size_t i = prefix.size(); i < name.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return -1;
  }
  return std::stol(name.substr(prefix.size()));
}

// ttyS nodes exist for every possible 8250 slot; sysfs type 0 means no UART is there.
bool HasUart(const std::string& sys_tty_dir, const std::string& name) {
  std::ifstream in(sys_tty_dir + "/" + name + "/type");
  int type = -1;
  if (!(in >> type)) return true;
  return type != 0;
}

}  // namespace

std::vector<std::string> SerialPortsIn(const std::string& dev_dir, const std::string& sys_tty_dir) {
  static const char* const kPrefixes[] = {"ttyUSB", "ttyACM", "ttyS"};
  std::vector<std::tuple<int, long, std::string>> found;
  if (DIR* dir = opendir(dev_dir.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      for (int group = 0; group < 3; ++group) {
        long number = PortNumber(name, kPrefixes[group]);
        if (number < 0) continue;
        if (group == 2 && !HasUart(sys_tty_dir, name)) break;
        found.emplace_back(group, number, dev_dir + "/" + name);
        break;
      }
    }
    closedir(dir);
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> ports;
  ports.reserve(found.size());
  for (const auto& f : found) ports.push_back(std::get<2>(f));
  return ports;
}

std::vector<std::string> AvailableSerialPorts() {
  return SerialPortsIn("/dev", "/sys/class/tty");
}
