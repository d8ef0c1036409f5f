// A loopback TCP client for the network output tests, and the loop that drives the
// server meanwhile. Every wait is bounded and ends as soon as its condition holds.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

#include "platform/nmea_tcp_server.h"

// Generous: rounds end as soon as the condition holds.
inline constexpr int kServerRounds = 400;
inline constexpr int kServerRoundMs = 50;

inline bool PumpServerUntil(NmeaTcpServer& server, const std::function<bool()>& done) {
  for (int round = 0; round < kServerRounds && !done(); ++round) PollOnce(server, kServerRoundMs);
  return done();
}

class NmeaTestClient {
 public:
  // A small receive buffer keeps the kernel from holding much for a client that
  // does not read.
  explicit NmeaTestClient(uint16_t port, int receiveBuffer = 0) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (receiveBuffer > 0) {
      setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~NmeaTestClient() { Close(); }
  NmeaTestClient(const NmeaTestClient&) = delete;
  NmeaTestClient& operator=(const NmeaTestClient&) = delete;

  bool connected() const { return connected_; }
  // The client's own port, which the server names it by.
  uint16_t LocalPort() const {
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &length) != 0) return 0;
    return ntohs(local.sin_port);
  }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  // Reads what has arrived, waiting at most `waitMs` for the first byte. False once
  // the server has closed the connection.
  bool Read(int waitMs) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, waitMs) <= 0) return true;
    char buffer[65536];
    while (true) {
      const ssize_t n = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) {
        received += std::string(buffer, static_cast<size_t>(n));
        continue;
      }
      return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
  }
  // Reads while the server is pumped, until `bytes` have come or the server closes.
  bool ReadUntil(NmeaTcpServer& server, size_t bytes) {
    for (int round = 0; round < kServerRounds && received.size() < bytes; ++round) {
      PollOnce(server, 0);
      if (!Read(kServerRoundMs)) break;
    }
    return received.size() >= bytes;
  }
  bool ClosedByServer(NmeaTcpServer& server) {
    for (int round = 0; round < kServerRounds; ++round) {
      PollOnce(server, 0);
      if (!Read(kServerRoundMs)) return true;
    }
    return false;
  }

  std::string received;

 private:
  int fd_ = -1;
  bool connected_ = false;
};
