// Turns the measured records into what the NMEA server sends: sentences built from the
// decoded messages in binary mode, the receiver's own sentences as they came in NMEA
// mode.
#pragma once

class NmeaTcpServer;
struct MessageRecord;
struct ProgramState;

void SendRecordAsNmea(NmeaTcpServer& server, const MessageRecord& record,
                      const ProgramState& state);
