/*
 * Runs a non-blocking TCP listener that fans sentences out to the connected clients. Send appends
 * each sentence to every client's queue and writes at once; whatever a socket does not take waits
 * until ServiceReadyFds reports that socket writable. WatchedFds asks for write readiness only
 * while bytes are unsent, and version_ is bumped whenever that interest set may change, so the
 * watcher rebuilds it. Client input is read only to notice departures.
 */
#include "platform/nmea_tcp_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

const char kNmeaTcpDefaultAddress[] = "127.0.0.1";

namespace {

// Accepts per readiness report, so that a flood of connections cannot starve the rest.
constexpr int kAcceptsPerRound = 64;

// Takes only decimal digits, at most five, so the sum cannot overflow before the 65535 check:
// "70000" fails that check, while "" and "+1" are refused earlier.
bool ParsePort(const std::string& text, uint16_t* port) {
  if (text.empty() || text.size() > 5) return false;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value > 65535) return false;
  *port = static_cast<uint16_t>(value);
  return true;
}

bool IsIpv6(const std::string& address) {
  return address.find(':') != std::string::npos;
}

std::string PeerText(const sockaddr_storage& peer) {
  char text[INET6_ADDRSTRLEN] = "?";
  uint16_t port = 0;
  if (peer.ss_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(&peer);
    inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    port = ntohs(in->sin_port);
    return std::string(text) + ":" + std::to_string(port);
  }
  const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&peer);
  inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
  port = ntohs(in6->sin6_port);
  return "[" + std::string(text) + "]:" + std::to_string(port);
}

}  // namespace

bool ParseListenAddress(const std::string& text, std::string* address, uint16_t* port,
                        std::string* error) {
  std::string host = kNmeaTcpDefaultAddress;
  std::string portText = text;
  // In "[::1]:10110" close is 4, giving host "::1" and port text "10110". A missing ']', nothing
  // after it, or no ':' right after it is refused.
  if (!text.empty() && text[0] == '[') {
    const size_t close = text.find(']');
    if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':') {
      *error = "\"" + text + "\": expected [IPv6 address]:port";
      return false;
    }
    host = text.substr(1, close - 1);
    portText = text.substr(close + 2);
    if (!IsIpv6(host)) {
      *error = "\"" + text + "\": only an IPv6 address goes in brackets";
      return false;
    }
  } else if (const size_t colon = text.find(':'); colon != std::string::npos) {
    if (text.find(':', colon + 1) != std::string::npos) {
      *error = "\"" + text + "\": an IPv6 address goes in brackets, as in [::1]:10110";
      return false;
    }
    host = text.substr(0, colon);
    portText = text.substr(colon + 1);
  }
  unsigned char scratch[sizeof(in6_addr)];
  const bool numeric = IsIpv6(host) ? inet_pton(AF_INET6, host.c_str(), scratch) == 1
                                    : inet_pton(AF_INET, host.c_str(), scratch) == 1;
  if (!numeric) {
    *error = "\"" + host + "\" is not a numeric IP address";
    return false;
  }
  if (!ParsePort(portText, port)) {
    *error = "\"" + portText + "\" is not a port number (0 to 65535)";
    return false;
  }
  *address = host;
  return true;
}

NmeaTcpServer::NmeaTcpServer(size_t queueBytes, size_t maxClients)
    : queueBytes_(queueBytes), maxClients_(maxClients) {}

NmeaTcpServer::~NmeaTcpServer() {
  Stop();
}

std::string NmeaTcpServer::Start(const std::string& address, uint16_t port) {
  // Anything earlier is closed first, and every failure below returns before listenFd_ is set, so
  // a failed Start leaves the server stopped.
  Stop();
  const std::string name =
      (IsIpv6(address) ? "[" + address + "]" : address) + ":" + std::to_string(port);
  sockaddr_storage storage{};
  socklen_t length = 0;
  if (IsIpv6(address)) {
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
    in6->sin6_family = AF_INET6;
    in6->sin6_port = htons(port);
    if (inet_pton(AF_INET6, address.c_str(), &in6->sin6_addr) != 1) {
      return name + ": not a numeric IP address";
    }
    length = sizeof *in6;
  } else {
    auto* in = reinterpret_cast<sockaddr_in*>(&storage);
    in->sin_family = AF_INET;
    in->sin_port = htons(port);
    if (inet_pton(AF_INET, address.c_str(), &in->sin_addr) != 1) {
      return name + ": not a numeric IP address";
    }
    length = sizeof *in;
  }
  const int fd = socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return name + ": " + std::strerror(errno);
  const int on = 1;
  // Lets a restart bind the same port while connections from the previous run still linger in
  // TIME_WAIT.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (bind(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0 || listen(fd, 128) != 0) {
    const int error = errno;
    close(fd);
    return name + ": " + std::strerror(error);
  }
  sockaddr_storage bound{};
  socklen_t boundLength = sizeof bound;
  getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &boundLength);
  port_ = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                            : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
  listenFd_ = fd;
  dropped_ = 0;
  refused_ = 0;
  ++version_;
  return {};
}

void NmeaTcpServer::Stop() {
  for (const auto& entry : clients_) close(entry.first);
  clients_.clear();
  if (listenFd_ >= 0) close(listenFd_);
  listenFd_ = -1;
  port_ = 0;
  acceptPaused_ = false;
  ++version_;
}

void NmeaTcpServer::Send(const std::string& sentence) {
  if (sentence.empty()) return;
  std::vector<int> gone;
  // A client whose write fails is only collected here, because Close erases from clients_ while
  // this loop walks it.
  for (auto& [fd, client] : clients_) {
    const bool wasIdle = client.queue.size() == client.sent;
    Queue(client, sentence);
    if (!Flush(client, fd))
      gone.push_back(fd);
    else if (wasIdle != (client.queue.size() == client.sent))
      ++version_;
  }
  for (int fd : gone) Close(fd);
}

void NmeaTcpServer::Send(const std::vector<std::string>& sentences) {
  for (const std::string& sentence : sentences) Send(sentence);
}

void NmeaTcpServer::PassThrough(const char* line, size_t n) {
  if (line == nullptr) return;
  while (n > 0 && (line[n - 1] == '\r' || line[n - 1] == '\n')) --n;
  if (n == 0 || (line[0] != '$' && line[0] != '!')) return;
  Send(std::string(line, n) + "\r\n");
}

void NmeaTcpServer::DropQueued() {
  for (auto& [fd, client] : clients_) {
    if (client.queue.size() == client.sent) continue;
    // Sentences end with their line feed: the unsent ones are the line feeds not sent.
    const uint64_t unsent = static_cast<uint64_t>(std::count(
        client.queue.begin() + static_cast<std::ptrdiff_t>(client.sent), client.queue.end(), '\n'));
    // With 3 bytes of "$A*00\r\n$B*00\r\n" sent, two line feeds remain, so both sentences count as
    // dropped.
    client.dropped += unsent;
    dropped_ += unsent;
    client.queue.clear();
    client.sent = 0;
  }
  ++version_;
}

std::vector<NmeaClientStats> NmeaTcpServer::Clients() const {
  std::vector<NmeaClientStats> stats;
  for (const auto& [fd, client] : clients_) {
    stats.push_back(
        {client.peer, client.sentBytes, client.dropped, client.queue.size() - client.sent});
  }
  return stats;
}

std::vector<FdInterest> NmeaTcpServer::WatchedFds() const {
  std::vector<FdInterest> interests;
  // While accepting is paused the listener is left out, so a connection that cannot be accepted
  // does not wake the loop again and again.
  if (listenFd_ >= 0 && !acceptPaused_) interests.push_back({listenFd_, true, false});
  for (const auto& [fd, client] : clients_) {
    // Reading tells when a client leaves; what it sends is not wanted.
    interests.push_back({fd, true, client.queue.size() > client.sent});
  }
  return interests;
}

void NmeaTcpServer::ServiceReadyFds(const std::vector<FdReady>& ready) {
  for (const FdReady& r : ready) {
    if (r.fd == listenFd_) {
      if (r.readable) Accept();
      continue;
    }
    auto it = clients_.find(r.fd);
    if (it == clients_.end()) continue;  // closed earlier in this round
    bool alive = true;
    // A failed socket is drained as well, so the error or end of stream shows up through recv and
    // the client is closed.
    if (r.readable || r.failed) alive = Drain(r.fd);
    if (alive && r.writable) {
      const bool wasBusy = it->second.queue.size() > it->second.sent;
      alive = Flush(it->second, r.fd);
      if (alive && wasBusy && it->second.queue.size() == it->second.sent) ++version_;
    }
    if (!alive) Close(r.fd);
  }
}

void NmeaTcpServer::Accept() {
  for (int i = 0; i < kAcceptsPerRound; ++i) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    // Stops at the first failure, normally EAGAIN once the backlog is empty.
    const int fd = accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &length,
                           SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        // The pending connection would keep the socket readable and the loop spinning.
        acceptPaused_ = true;
        ++version_;
      }
      return;
    }
    // At the limit the connection is accepted and closed at once, so it leaves the backlog instead
    // of keeping the listener readable.
    if (clients_.size() >= maxClients_) {
      close(fd);
      ++refused_;
      continue;
    }
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    clients_[fd].peer = PeerText(peer);
    ++version_;
  }
}

void NmeaTcpServer::Queue(Client& client, const std::string& sentence) {
  // Sent bytes are cut away once they make up half the queue or more: with 40 of 60 sent, 40 are
  // erased and 20 remain. The string stays bounded and erasing stays rare.
  if (client.sent > 0 && client.sent * 2 >= client.queue.size()) {
    client.queue.erase(0, client.sent);
    client.sent = 0;
  }
  // Only unsent bytes count against queueBytes_, and a sentence that would go over is dropped
  // whole. With 65536 allowed, 65530 unsent plus an 8-byte sentence is refused.
  if (client.queue.size() - client.sent + sentence.size() > queueBytes_) {
    ++client.dropped;
    ++dropped_;
    return;
  }
  client.queue += sentence;
}

bool NmeaTcpServer::Flush(Client& client, int fd) {
  // Writes until all is sent or the socket would block. EAGAIN leaves the rest queued and the
  // client alive; any other error means the client is gone.
  while (client.sent < client.queue.size()) {
    // MSG_NOSIGNAL turns a write to a closed peer into EPIPE instead of a SIGPIPE that would end
    // the process.
    const ssize_t n = send(fd, client.queue.data() + client.sent, client.queue.size() - client.sent,
                           MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno == EAGAIN || errno == EWOULDBLOCK;
    }
    client.sent += static_cast<size_t>(n);
    client.sentBytes += static_cast<uint64_t>(n);
  }
  client.queue.clear();
  client.sent = 0;
  return true;
}

bool NmeaTcpServer::Drain(int fd) {
  char scratch[4096];
  // At most 16 reads of 4096 bytes are discarded per report, so a chatty client cannot hold the
  // loop. A recv of 0 means an orderly close.
  for (int i = 0; i < 16; ++i) {
    const ssize_t n = recv(fd, scratch, sizeof scratch, MSG_DONTWAIT);
    if (n > 0) continue;
    if (n == 0) return false;
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
  }
  return true;
}

void NmeaTcpServer::Close(int fd) {
  if (onClientGone) {
    // The counters are read before the entry is erased, so the callback sees what this client got
    // and missed.
    const Client& client = clients_[fd];
    onClientGone(
        {client.peer, client.sentBytes, client.dropped, client.queue.size() - client.sent});
  }
  close(fd);
  clients_.erase(fd);
  // A freed descriptor may let accept succeed again, so a paused listener is watched once more.
  if (acceptPaused_) acceptPaused_ = false;
  ++version_;
}
