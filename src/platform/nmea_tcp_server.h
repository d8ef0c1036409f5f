// Streams NMEA sentences to any number of TCP clients. Nothing here ever blocks: a
// client that reads slowly or not at all has a bounded queue, and the sentences that
// do not fit are dropped whole and counted. Driven through the descriptor watch seam.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/fd_watch.h"

constexpr uint16_t kNmeaTcpDefaultPort = 10110;
extern const char kNmeaTcpDefaultAddress[];  // "127.0.0.1"

// "[ADDR:]PORT": a numeric IPv4 address, an IPv6 address in brackets ("[::1]:10110"),
// or only the port, which listens on the default address. Port 0 picks a free one.
// False with a reason in `error` for anything else.
bool ParseListenAddress(const std::string& text, std::string* address, uint16_t* port,
                        std::string* error);

struct NmeaClientStats {
  std::string peer;  // "address:port"
  uint64_t sentBytes;
  uint64_t droppedSentences;
  size_t queuedBytes;
};

class NmeaTcpServer : public FdWatched {
 public:
  static constexpr size_t kDefaultQueueBytes = 64 * 1024;
  static constexpr size_t kDefaultMaxClients = 256;

  explicit NmeaTcpServer(size_t queueBytes = kDefaultQueueBytes,
                         size_t maxClients = kDefaultMaxClients);
  ~NmeaTcpServer() override;
  NmeaTcpServer(const NmeaTcpServer&) = delete;
  NmeaTcpServer& operator=(const NmeaTcpServer&) = delete;

  // Empty on success, else "<address>:<port>: <system's reason>". A running server
  // is stopped first.
  std::string Start(const std::string& address, uint16_t port);
  // Closes every client and the listening socket.
  void Stop();
  bool Running() const { return listenFd_ >= 0; }
  uint16_t Port() const { return port_; }  // the bound port, also when 0 was asked for

  // Queues complete sentences ("$...*hh" CR LF each) for every client and writes what
  // each socket takes at once.
  void Send(const std::string& sentence);
  void Send(const std::vector<std::string>& sentences);
  // A line the receiver sent in NMEA mode goes out as it came, with a CR LF line end;
  // lines that are no NMEA sentence ("$" or "!" first) go nowhere.
  void PassThrough(const char* line, size_t n);

  size_t ClientCount() const { return clients_.size(); }
  std::vector<NmeaClientStats> Clients() const;
  // Since Start: sentences dropped over all clients, clients refused at the limit.
  uint64_t DroppedSentences() const { return dropped_; }
  uint64_t RefusedClients() const { return refused_; }
  // Gives up on what the clients have not taken: the sentences still queued, a partly
  // sent one among them, count as dropped.
  void DropQueued();
  // Told of each client that leaves or is closed for an error, with what it got and
  // missed; not called by Stop.
  std::function<void(const NmeaClientStats&)> onClientGone;

  std::vector<FdInterest> WatchedFds() const override;
  unsigned WatchVersion() const override { return version_; }
  void ServiceReadyFds(const std::vector<FdReady>& ready) override;

 private:
  struct Client {
    std::string peer;
    std::string queue;  // whole sentences; the first may be partly sent
    size_t sent = 0;    // bytes of `queue` already written
    uint64_t sentBytes = 0;
    uint64_t dropped = 0;
  };

  void Accept();
  void Queue(Client& client, const std::string& sentence);
  // False when the client has gone.
  bool Flush(Client& client, int fd);
  bool Drain(int fd);
  void Close(int fd);

  size_t queueBytes_;
  size_t maxClients_;
  int listenFd_ = -1;
  uint16_t port_ = 0;
  bool acceptPaused_ = false;  // out of descriptors: accept again when a client leaves
  std::map<int, Client> clients_;
  uint64_t dropped_ = 0;
  uint64_t refused_ = 0;
  unsigned version_ = 0;
};
