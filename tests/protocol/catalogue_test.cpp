/*
 * Checks the catalogue lookups that the protocol code shares. MessageIdName turns an identifier
 * into a name, and values past the byte range name link conditions. LogMessageNames, LogListable
 * and LogFormatterFor decide which received messages can be logged and how each is formatted.
 * FindMessage returns catalogue rows, and ErrorFormatFor maps 16-bit error codes to printf
 * formats. Unnamed identifiers get a built text kept in storage that is reused from call to call.
 */
#include <gtest/gtest.h>

#include <string>

#include "protocol/message_catalogue.h"

namespace {

TEST(MessageIdName, NamedAndUnnamedIdentifiers) {
  EXPECT_STREQ(MessageIdName(2), "MID_MeasuredNavigation");
  EXPECT_STREQ(MessageIdName(129), "MID_SetNMEAMode");
  EXPECT_STREQ(MessageIdName(167), "MID_LPAcqParams");
  EXPECT_STREQ(MessageIdName(255), "MID_ASCIIData");
  // Unnamed identifiers inside the byte range, as well as 0, 256 and negative values, all get the
  // built "Unknown MID:" text.
  EXPECT_STREQ(MessageIdName(17), "Unknown MID:17");
  EXPECT_STREQ(MessageIdName(182), "Unknown MID:182");
  EXPECT_STREQ(MessageIdName(0), "Unknown MID:0");
  EXPECT_STREQ(MessageIdName(256), "Unknown MID:256");
  EXPECT_STREQ(MessageIdName(-7), "Unknown MID:-7");
}

TEST(MessageIdName, LinkConditions) {
  // Link conditions are numbered above 255; 268 lies past the last named one.
  EXPECT_STREQ(MessageIdName(257), "MID_BufferFull");
  EXPECT_STREQ(MessageIdName(262), "MID_BreakInterrupt");
  EXPECT_STREQ(MessageIdName(265), "MID_CheckSumError");
  EXPECT_STREQ(MessageIdName(267), "MID_MessageTypeError");
  EXPECT_STREQ(MessageIdName(268), "Unknown MID:268");
}

TEST(MessageIdName, UnknownTextIsOverwrittenByTheNextCall) {
  const char* first = MessageIdName(40);
  EXPECT_STREQ(first, "Unknown MID:40");
  // The unknown text lives in one buffer that every call reuses, so a caller must copy it before
  // calling again; the largest int must still fit.
  MessageIdName(2147483647);
  EXPECT_STREQ(first, "Unknown MID:2147483647");
}

TEST(LogMessageNames, Table) {
  EXPECT_STREQ(LogMessageNames[0], "None");
  EXPECT_STREQ(LogMessageNames[1], "Reference Navigation");
  EXPECT_STREQ(LogMessageNames[3], "True Tracking");
  EXPECT_STREQ(LogMessageNames[17], "Raw DGPS");
  EXPECT_STREQ(LogMessageNames[19], "Rcvr Params");
  EXPECT_STREQ(LogMessageNames[23], "Compact Tracking");
  EXPECT_STREQ(LogMessageNames[31], "Start Up Initialization");
  EXPECT_STREQ(LogMessageNames[255], "Development");
  std::string named;
  // Collects the named indexes; the table has gaps, 16 and 18 among them.
  for (int id = 0; id < 256; ++id) {
    if (LogMessageNames[id] != nullptr) named += std::to_string(id) + " ";
  }
  EXPECT_EQ(named, "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 17 19 23 28 29 30 31 255 ");
}

// An identifier may be offered for logging only if it has both a name and a formatter; 0 and 3 are
// named but not offered.
TEST(LogListable, OfferedMessagesAllHaveLogNames) {
  std::string listed;
  for (int id = 0; id < 256; ++id) {
    if (!LogListable(static_cast<MessageId>(id))) continue;
    listed += std::to_string(id) + " ";
    EXPECT_NE(LogMessageNames[id], nullptr) << id;
    EXPECT_NE(LogFormatterFor(static_cast<MessageId>(id)), nullptr) << id;
  }
  EXPECT_EQ(listed, "1 2 4 5 6 7 8 9 10 11 12 13 14 15 17 19 23 28 29 30 31 255 ");
}

TEST(LogFormatterFor, RowsOfTheCatalogue) {
  EXPECT_EQ(LogFormatterFor(1), &FormatNavigationLine);
  EXPECT_EQ(LogFormatterFor(2), &FormatNavigationLine);
  EXPECT_EQ(LogFormatterFor(3), &FormatTrackerLine);
  EXPECT_EQ(LogFormatterFor(23), &FormatCompactTrackerLine);
  // 18 has a formatter yet no LogMessageNames entry.
  EXPECT_EQ(LogFormatterFor(18), &FormatOkToSendLine);
  EXPECT_EQ(LogFormatterFor(19), &FormatRxMgrParamsLine);
  EXPECT_EQ(LogFormatterFor(31), &FormatDev31Line);
  EXPECT_EQ(LogFormatterFor(255), &FormatTextLine);
  // Identifiers without a formatter, including 16 and 132, which still have catalogue rows.
  for (MessageId id : {0, 16, 27, 32, 34, 128, 132}) {
    EXPECT_EQ(LogFormatterFor(id), nullptr) << int{id};
  }
}

TEST(Catalogue, ReceivedAndCommandRows) {
  // 16 is a received message with a row but no decoder; 132 is a command row; 34 has no row at
  // all.
  ASSERT_NE(FindMessage(16), nullptr);
  EXPECT_TRUE(FindMessage(16)->fromReceiver);
  EXPECT_EQ(FindMessage(16)->decode, nullptr);
  ASSERT_NE(FindMessage(132), nullptr);
  EXPECT_FALSE(FindMessage(132)->fromReceiver);
  EXPECT_EQ(FindMessage(34), nullptr);
  // A row found for any identifier must carry that same identifier.
  for (int id = 0; id < 256; ++id) {
    const CatalogueRow* row = FindMessage(static_cast<MessageId>(id));
    if (row != nullptr) {
      EXPECT_EQ(row->id, id);
    }
  }
}

TEST(ErrorFormatFor, KnownAndUnknownCodes) {
  EXPECT_STREQ(ErrorFormatFor(2), "Bad parity from SV %02ld, subframe %ld");
  EXPECT_STREQ(ErrorFormatFor(0x1001), "VCO lock lost in %lu msec");
  EXPECT_STREQ(ErrorFormatFor(0x2003), "Memory test failed at 0x%lx");
  // 4101 (0x1005) and 0 both fall back to the generic six-parameter format.
  EXPECT_STREQ(ErrorFormatFor(4101), "Unknown format: %lx %lx %lx %lx %lx %lx");
  EXPECT_STREQ(ErrorFormatFor(0), ErrorFormatFor(4101));
  // The largest format takes 18 parameters; none may take more than the record holds.
  for (int code = 0; code < 0x10000; ++code) {
    // Counts every '%' character, so a "%%" would count twice and the limit is conservative; the
    // loop checks every one of the 65536 codes.
    int conversions = 0;
    for (const char* p = ErrorFormatFor(code); *p != '\0'; ++p) {
      if (*p == '%') ++conversions;
    }
    ASSERT_LE(conversions, 18) << code;
  }
  const std::string krause = ErrorFormatFor(0x1007);
  // The 17-character group must end the 0x1007 format exactly.
  EXPECT_EQ(krause.rfind("SAT4= %ld %ld %ld"), krause.size() - 17);
}

}  // namespace
