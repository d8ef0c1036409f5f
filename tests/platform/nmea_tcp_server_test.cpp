/*
 * Tests a TCP server that accepts clients and sends each NMEA sentence to every connected client.
 * Each test starts the server on loopback with port 0, connects NmeaTestClient objects, and pumps
 * the server with PumpServerUntil or PollOnce until a count or condition holds. Clients read
 * through ReadUntil, which is also given the server. The cases cover listen address parsing, start
 * failures, fan-out, the passing through of receiver lines, and per-client queue limits that drop
 * whole sentences. They also cover the client limit, Stop, changes in the watched set and one poll
 * shared by two servers.
 */
#include "platform/nmea_tcp_server.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "protocol/nmea_output.h"
#include "protocol/nmea_sentences.h"
#include "tcp_test_client.h"

namespace {

// Builds a numbered GPTXT sentence through NmeaLine. The same n always gives the same bytes, so an
// expected stream is just these joined, and the number lets ExpectWholeSentences check the order.
std::string Sentence(int n) {
  return NmeaLine("GPTXT,01,01,02,sentence " + std::to_string(n));
}

// Every line a whole sentence with a good checksum, in the order they were sent.
void ExpectWholeSentences(const std::string& stream, size_t* count) {
  size_t from = 0;
  long previous = -1;
  *count = 0;
  while (from < stream.size()) {
    const size_t end = stream.find("\r\n", from);
    // The stream must end in CRLF, or the last sentence was cut.
    ASSERT_NE(end, std::string::npos) << "cut sentence at the end";
    ASSERT_TRUE(NmeaChecksumValid(stream.data() + from, end - from))
        << stream.substr(from, end - from);
    // Reads the number 9 bytes past "sentence ". It must rise strictly, so a drop leaves a gap but
    // never a repeat or a swap.
    const long number =
        std::strtol(stream.c_str() + stream.find("sentence ", from) + 9, nullptr, 10);
    ASSERT_GT(number, previous);
    previous = number;
    ++*count;
    from = end + 2;
  }
}

TEST(NmeaTcpServer, ParsesListenAddresses) {
  const struct {
    const char* text;
    bool ok;
    const char* address;
    uint16_t port;
  } cases[] = {
      {"10110", true, "127.0.0.1", 10110},
      {"0", true, "127.0.0.1", 0},
      {"0.0.0.0:2000", true, "0.0.0.0", 2000},
      {"192.168.1.5:65535", true, "192.168.1.5", 65535},
      {"[::1]:5000", true, "::1", 5000},
      {"", false, "", 0},
      {"65536", false, "", 0},
      {"99999999999999999999", false, "", 0},
      {"-1", false, "", 0},
      {"port", false, "", 0},
      {"127.0.0.1:", false, "", 0},
      {":10110", false, "", 0},
      {"localhost:10110", false, "", 0},
      {"1.2.3.4:5:6", false, "", 0},
      {"::1:5000", false, "", 0},
      {"[::1]5000", false, "", 0},
      {"[::1", false, "", 0},
      {"[1.2.3.4]:5", false, "", 0},
      {"1.2.3.4: 5", false, "", 0},
  };
  for (const auto& c : cases) {
    // Starting address at "unchanged" proves that a failed parse leaves it alone while still
    // setting error.
    std::string address = "unchanged", error;
    uint16_t port = 1;
    EXPECT_EQ(ParseListenAddress(c.text, &address, &port, &error), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(address, c.address) << c.text;
      EXPECT_EQ(port, c.port) << c.text;
      EXPECT_EQ(error, "");
    } else {
      EXPECT_EQ(address, "unchanged") << c.text;
      EXPECT_NE(error, "") << c.text;
    }
  }
}

TEST(NmeaTcpServer, ListensOnAFreePortAndNamesAFailure) {
  NmeaTcpServer server;
  // With port 0 the system picks a free port, and Port() then reports it. An empty string from
  // Start means success.
  ASSERT_EQ(server.Start("127.0.0.1", 0), "");
  EXPECT_TRUE(server.Running());
  ASSERT_NE(server.Port(), 0);
  // Before any client, the only watched descriptor is the listening socket, watched for reading.
  ASSERT_EQ(server.WatchedFds().size(), 1u);
  EXPECT_TRUE(server.WatchedFds()[0].read);

  NmeaTcpServer second;
  const std::string port = std::to_string(server.Port());
  // A port already in use fails with "address:port: " and the EADDRINUSE text.
  EXPECT_EQ(second.Start("127.0.0.1", server.Port()),
            "127.0.0.1:" + port + ": " + std::strerror(EADDRINUSE));
  EXPECT_FALSE(second.Running());
  EXPECT_TRUE(second.WatchedFds().empty());
  // A text that is not a numeric address is refused with its own message.
  EXPECT_EQ(second.Start("127.0.0.x", 0), "127.0.0.x:0: not a numeric IP address");

  server.Stop();
  EXPECT_FALSE(server.Running());
  EXPECT_TRUE(server.WatchedFds().empty());
}

TEST(NmeaTcpServer, EveryClientGetsEverySentence) {
  NmeaTcpServer server;
  ASSERT_EQ(server.Start("127.0.0.1", 0), "");
  std::vector<std::unique_ptr<NmeaTestClient>> clients;
  for (int i = 0; i < 3; ++i) clients.push_back(std::make_unique<NmeaTestClient>(server.Port()));
  ASSERT_TRUE(PumpServerUntil(server, [&] { return server.ClientCount() == 3; }));

  std::string expected;
  for (int n = 0; n < 20; ++n) {
    server.Send(Sentence(n));
    expected += Sentence(n);
  }
  // The vector form sends its sentences in order, after the ones sent before.
  server.Send(std::vector<std::string>{Sentence(20), Sentence(21)});
  expected += Sentence(20) + Sentence(21);
  for (auto& client : clients) {
    ASSERT_TRUE(client->ReadUntil(server, expected.size()));
    EXPECT_EQ(client->received, expected);
  }
  for (const NmeaClientStats& stats : server.Clients()) {
    EXPECT_EQ(stats.sentBytes, expected.size());
    EXPECT_EQ(stats.droppedSentences, 0u);
    EXPECT_EQ(stats.peer.rfind("127.0.0.1:", 0), 0u) << stats.peer;
  }
  EXPECT_EQ(server.DroppedSentences(), 0u);
}

TEST(NmeaTcpServer, PassesReceiverLinesThroughUnchanged) {
  NmeaTcpServer server;
  ASSERT_EQ(server.Start("127.0.0.1", 0), "");
  NmeaTestClient client(server.Port());
  ASSERT_TRUE(PumpServerUntil(server, [&] { return server.ClientCount() == 1; }));
  const struct {
    std::string line;
    std::string out;
  } cases[] = {
      {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n",
       "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"},
      {"$PVLK,1,2*00", "$PVLK,1,2*00\r\n"},  // a bad checksum is the reader's business
      {"!AIVDM,1,1,,A,13aEOK?P00PD2wVMdLDRhgvL289?,0*26\n",
       "!AIVDM,1,1,,A,13aEOK?P00PD2wVMdLDRhgvL289?,0*26\r\n"},
      {"Boot banner\r\n", ""},
      {"\r\n", ""},
      {"", ""},
  };
  std::string expected;
  for (const auto& c : cases) {
    server.PassThrough(c.line.data(), c.line.size());
    expected += c.out;
  }
  server.PassThrough(nullptr, 5);
  ASSERT_TRUE(client.ReadUntil(server, expected.size()));
  // A further read with no wait, so any bytes beyond the expected ones would show up in received
  // before the comparison.
  EXPECT_TRUE(client.Read(0));
  EXPECT_EQ(client.received, expected);
}

TEST(NmeaTcpServer, AHundredClientsComeAndGo) {
  NmeaTcpServer server;
  ASSERT_EQ(server.Start("127.0.0.1", 0), "");
  std::vector<std::unique_ptr<NmeaTestClient>> clients;
  for (int i = 0; i < 100; ++i) {
    clients.push_back(std::make_unique<NmeaTestClient>(server.Port()));
    ASSERT_TRUE(clients.back()->connected());
  }
  ASSERT_TRUE(PumpServerUntil(server, [&] { return server.ClientCount() == 100; }));
  // The 100 clients plus the listening socket.
  EXPECT_EQ(server.WatchedFds().size(), 101u);
  server.Send(Sentence(1));
  for (auto& client : clients) ASSERT_TRUE(client->ReadUntil(server, Sentence(1).size()));

  // Every other client leaves, one of them with unread data waiting.
  server.Send(Sentence(2));
  // Even indexes 0 to 98 close, leaving 50.
  for (size_t i = 0; i < clients.size(); i += 2) clients[i]->Close();
  ASSERT_TRUE(PumpServerUntil(server, [&] { return server.ClientCount() == 50; }));
  // Sentences 3 to 49 may be written to closed sockets before the server notices, so the count
  // must still settle at 50.
  for (int n = 3; n < 50; ++n) server.Send(Sentence(n));  // some may hit the closed ones first
  ASSERT_TRUE(PumpServerUntil(server, [&] { return server.ClientCount() == 50; }));

  std::string expected;
  for (int n = 1; n < 50; ++n) expected += Sentence(n);
  // Each odd-indexed client still has sentences 1 to 49 whole and in order.
  for (size_t i = 1; i < clients.size(); i += 2) {
    ASSERT_TRUE(clients[i]->ReadUntil(server, expected.size()));
    EXPECT_EQ(clients[i]->received, expected);
  }
  // Newcomers get what is sent after they arrive.
  NmeaTestClient late(server.Port());
  ASSERT_TRUE(PumpServerUntil(server, [&] { return server.ClientCount() == 51; }));
  server.Send(Sentence(99));
  ASSERT_TRUE(late.ReadUntil(server, Sentence(99).size()));
  EXPECT_EQ(late.received, Sentence(99));
}

TEST(NmeaTcpServer, AStalledClientLosesWholeSentencesAndBlocksNobody) {
  // 4096 is the most each client may have queued.
  NmeaTcpServer server(4096);
  ASSERT_EQ(server.Start("127.0.0.1", 0), "");
  NmeaTestClient stalled(server.Port(), 4096);
  ASSERT_TRUE(PumpServerUntil(server, [&] { return server.ClientCount() == 1; }));
  NmeaTestClient reader(server.Port());
  ASSERT_TRUE(PumpServerUntil(server, [&] { return server.ClientCount() == 2; }));

  // About 8 MB: twice the most a socket's send buffer may grow to on Linux by default.
  constexpr int kSentences = 100000;
  std::string expected;
  for (int n = 0; n < kSentences; ++n) {
    const std::string sentence =
        NmeaLine("GPTXT,01,01,02,sentence " + std::to_string(n) + " " + std::string(45, 'x'));
    server.Send(sentence);
    expected += sentence;
    // Every 50 sentences the server is polled once without waiting and the reader drains, so the
    // reader keeps up while the stalled client falls behind.
    if (n % 50 == 0) {
      PollOnce(server, 0);
      ASSERT_TRUE(reader.Read(0));
    }
  }
  ASSERT_TRUE(reader.ReadUntil(server, expected.size()));
  EXPECT_EQ(reader.received.size(), expected.size());
  // EXPECT_TRUE keeps a failure from printing two strings of several megabytes.
  EXPECT_TRUE(reader.received == expected);

  const std::vector<NmeaClientStats> stats = server.Clients();
  ASSERT_EQ(stats.size(), 2u);
  // The order of Clients() is not assumed: the client with drops is the stalled one.
  const NmeaClientStats& slow = stats[0].droppedSentences > 0 ? stats[0] : stats[1];
  const NmeaClientStats& fast = stats[0].droppedSentences > 0 ? stats[1] : stats[0];
  EXPECT_GT(slow.droppedSentences, 0u);
  // The queue never grows past the 4096 given to the constructor.
  EXPECT_LE(slow.queuedBytes, 4096u);
  EXPECT_EQ(fast.droppedSentences, 0u);
  EXPECT_EQ(server.DroppedSentences(), slow.droppedSentences);

  // When the stalled client reads at last it finds only whole sentences, and each one
  // it misses is counted.
  ASSERT_TRUE(stalled.ReadUntil(server, slow.sentBytes + slow.queuedBytes));
  size_t count = 0;
  ExpectWholeSentences(stalled.received, &count);
  // Each sentence either arrives whole or is counted as dropped, so together they make all 100000.
  EXPECT_EQ(count + slow.droppedSentences, static_cast<size_t>(kSentences));
}

// At the end of a run the sentences a client never took count as dropped, a partly
// sent one among them, and a client that leaves is told with its counts.
TEST(NmeaTcpServer, WhatAClientNeverTookCountsAsDropped) {
  NmeaTcpServer server(4096);
  ASSERT_EQ(server.Start("127.0.0.1", 0), "");
  std::vector<NmeaClientStats> gone;
  // Called with a client's final counts when it leaves.
  server.onClientGone = [&gone](const NmeaClientStats& client) { gone.push_back(client); };
  NmeaTestClient stalled(server.Port(), 4096);
  ASSERT_TRUE(PumpServerUntil(server, [&] { return server.ClientCount() == 1; }));
  // About 8 MB, as above: more than the socket buffers take.
  constexpr int kSentences = 100000;
  for (int n = 0; n < kSentences; ++n) {
    server.Send(
        NmeaLine("GPTXT,01,01,02,sentence " + std::to_string(n) + " " + std::string(45, 'x')));
    if (n % 50 == 0) PollOnce(server, 0);
  }
  const NmeaClientStats before = server.Clients().at(0);
  ASSERT_GT(before.queuedBytes, 0u);
  // Throws away everything still queued and counts those sentences as dropped, a partly sent one
  // among them.
  server.DropQueued();
  const NmeaClientStats after = server.Clients().at(0);
  EXPECT_EQ(after.queuedBytes, 0u);
  EXPECT_GT(after.droppedSentences, before.droppedSentences);
  EXPECT_EQ(server.DroppedSentences(), after.droppedSentences);

  // What reaches the client and what was dropped make up every sentence.
  ASSERT_TRUE(stalled.ReadUntil(server, after.sentBytes));
  const std::string& stream = stalled.received;
  size_t whole = 0;
  for (size_t at = 0; (at = stream.find("\r\n", at)) != std::string::npos; at += 2) ++whole;
  EXPECT_EQ(whole + after.droppedSentences, static_cast<size_t>(kSentences));

  // The server names a peer by address and the client's own local port.
  const std::string peer = "127.0.0.1:" + std::to_string(stalled.LocalPort());
  stalled.Close();
  ASSERT_TRUE(PumpServerUntil(server, [&] { return server.ClientCount() == 0; }));
  ASSERT_EQ(gone.size(), 1u);
  EXPECT_EQ(gone[0].peer, peer);
  EXPECT_EQ(gone[0].droppedSentences, after.droppedSentences);
  // The counts given on leaving equal the last ones read from Clients().
  EXPECT_EQ(gone[0].sentBytes, after.sentBytes);
}

TEST(NmeaTcpServer, ClientsBeyondTheLimitAreTurnedAway) {
  // At most 2 clients at once.
  NmeaTcpServer server(NmeaTcpServer::kDefaultQueueBytes, 2);
  ASSERT_EQ(server.Start("127.0.0.1", 0), "");
  NmeaTestClient first(server.Port()), second(server.Port());
  ASSERT_TRUE(PumpServerUntil(server, [&] { return server.ClientCount() == 2; }));
  NmeaTestClient third(server.Port());
  // The third connection is accepted and then closed, and only the refusal is counted.
  ASSERT_TRUE(PumpServerUntil(server, [&] { return server.RefusedClients() == 1; }));
  EXPECT_TRUE(third.ClosedByServer(server));
  EXPECT_EQ(server.ClientCount(), 2u);
}

TEST(NmeaTcpServer, StoppingClosesEveryClient) {
  NmeaTcpServer server;
  ASSERT_EQ(server.Start("127.0.0.1", 0), "");
  NmeaTestClient a(server.Port()), b(server.Port());
  ASSERT_TRUE(PumpServerUntil(server, [&] { return server.ClientCount() == 2; }));
  const unsigned version = server.WatchVersion();
  server.Stop();
  // Stop changes the version because the watched set shrinks.
  EXPECT_NE(server.WatchVersion(), version);
  EXPECT_EQ(server.ClientCount(), 0u);
  EXPECT_TRUE(a.ClosedByServer(server));
  EXPECT_TRUE(b.ClosedByServer(server));
  // Sending with no clients must do nothing.
  server.Send(Sentence(1));  // nobody to send to
}

TEST(NmeaTcpServer, WatchVersionChangesWithTheWatchedSet) {
  // A 64-byte queue limit, yet one short sentence still fits the socket at once.
  NmeaTcpServer server(64);
  ASSERT_EQ(server.Start("127.0.0.1", 0), "");
  unsigned version = server.WatchVersion();
  NmeaTestClient client(server.Port());
  ASSERT_TRUE(PumpServerUntil(server, [&] { return server.ClientCount() == 1; }));
  EXPECT_NE(server.WatchVersion(), version);
  version = server.WatchVersion();
  server.Send(Sentence(1));  // written at once: nothing left to watch for
  EXPECT_EQ(server.WatchVersion(), version);
  client.Close();
  ASSERT_TRUE(PumpServerUntil(server, [&] { return server.ClientCount() == 0; }));
  EXPECT_NE(server.WatchVersion(), version);
}

TEST(NmeaTcpServer, OnePollServesSeveralServers) {
  NmeaTcpServer first, second;
  ASSERT_EQ(first.Start("127.0.0.1", 0), "");
  ASSERT_EQ(second.Start("127.0.0.1", 0), "");
  NmeaTestClient a(first.Port()), b(second.Port());
  // Both servers go into one poll through their FdWatched base, with up to kServerRounds rounds of
  // kServerRoundMs each.
  const std::vector<FdWatched*> both{&first, &second};
  for (int round = 0; round < kServerRounds; ++round) {
    if (first.ClientCount() == 1 && second.ClientCount() == 1) break;
    ASSERT_GE(PollOnce(both, kServerRoundMs), 0);
  }
  EXPECT_EQ(first.ClientCount(), 1u);
  EXPECT_EQ(second.ClientCount(), 1u);
  first.Send(Sentence(1));
  second.Send(Sentence(2));
  ASSERT_TRUE(a.ReadUntil(first, Sentence(1).size()));
  ASSERT_TRUE(b.ReadUntil(second, Sentence(2).size()));
  EXPECT_EQ(a.received, Sentence(1));
  // Each client gets only its own server's sentence.
  EXPECT_EQ(b.received, Sentence(2));
}

}  // namespace
