/*
 * Checks that SendRecordAsNmea turns a navigation record into four NMEA sentences in a fixed
 * order, and passes a receiver text line on only when text mode is set and the line is a sentence
 * whose checksum matches or is absent. The Output fixture starts the server on a free port,
 * connects one test client and waits until the server counts it. Each test then sends records and
 * compares what the client received, split into CR LF lines.
 */
#include "document/nmea_record_output.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "../support/navigation_track.h"
#include "../support/tcp_test_client.h"
#include "protocol/program_state.h"

namespace {

struct Output {
  NmeaTcpServer server;
  ProgramState state;
  std::unique_ptr<NmeaTestClient> client;

  Output() {
    // Port 0 lets the system pick a free port. An empty string from Start means the server is
    // listening.
    EXPECT_EQ(server.Start("127.0.0.1", 0), "");
    client = std::make_unique<NmeaTestClient>(server.Port());
    // Waiting until the server counts the client means the sentences sent later have a connection
    // to reach.
    EXPECT_TRUE(PumpServerUntil(server, [this] { return server.ClientCount() == 1; }));
  }
  void TextLine(const char* text, bool textMode) {
    // snprintf keeps the copy inside AsciiText.
    std::snprintf(state.AsciiText, sizeof state.AsciiText, "%s", text);
    state.AsciiTextLength = static_cast<uint8_t>(std::strlen(text));
    state.textMode = textMode;
    MessageRecord record;
    // Type 255 is the text-message record, the kind that carries a receiver line.
    record.type = 255;
    SendRecordAsNmea(server, record, state);
  }
};

// Only text ended by CR LF becomes a line, and a trailing fragment is dropped, so a half-received
// sentence is not counted: "a\r\nb" gives just {"a"}.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

TEST(NmeaRecordOutput, ANavigationRecordBecomesItsSentences) {
  Output out;
  out.state.RxSoftwareGeneration = 2;
  SendRecordAsNmea(out.server, NavigationLoop(48.1, 11.5, 1)[0], out.state);
  // Reads until four whole lines have arrived or the rounds run out, and each read must succeed.
  for (int round = 0; round < kServerRounds && Lines(out.client->received).size() < 4; ++round)
    ASSERT_TRUE(out.client->Read(kServerRoundMs));
  const std::vector<std::string> lines = Lines(out.client->received);
  ASSERT_EQ(lines.size(), 4u) << out.client->received;
  const char* kinds[] = {"$GPGGA,", "$GPRMC,", "$GPGSA,", "$GPVTG,"};
  // rfind with position 0 is a starts-with test, so sentence i must begin with kinds[i].
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(lines[i].rfind(kinds[i], 0), 0u) << lines[i];
}

TEST(NmeaRecordOutput, ReceiverSentencesPassOnlyInTextMode) {
  Output out;
  // A text message inside binary data, then two lines in NMEA mode.
  out.TextLine("$GPTXT,binary text", false);
  out.TextLine("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47", true);
  out.TextLine("not a sentence", true);
  // Damaged on the way in: the checksum disagrees.
  out.TextLine("$GPGGA,100000.00,3722.212,N,12159.868,W,1,07,1.2,10.0,M,,,,*4B", true);
  // Without a checksum, as some sentences come.
  out.TextLine("$PXYZ,1,2", true);
  // Only the GGA line with a correct checksum and the PXYZ line without one survive. The
  // binary-mode text, the non-sentence and the damaged GGA are all dropped.
  const std::string expected =
      "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n$PXYZ,1,2\r\n";
  ASSERT_TRUE(out.client->ReadUntil(out.server, expected.size()));
  // A last read with no wait picks up anything already sent past the expected bytes, so the exact
  // comparison also rules out extra lines.
  out.client->Read(0);
  EXPECT_EQ(out.client->received, expected);
}

}  // namespace
