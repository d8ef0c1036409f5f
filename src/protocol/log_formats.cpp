/*
 * Renders a decoded message record as the text of one log line, with one formatter for each
 * message kind; each appends to `out` through LogLineWriter and returns true. Numbers keep the
 * shapes a 32-bit printf program gave them: unsigned 32-bit fields read back as signed,
 * fixed-point velocities and HDOP printed from integers so no rounding enters, and enumerations
 * shown as words, or as the raw number where the table ends. Error formats and message names come
 * from the catalogue; the program state is read only for the receiver software generation and the
 * text buffer.
 */
#include "protocol/log_formats.h"

#include <cstring>

#include "protocol/log_line_writer.h"
#include "protocol/message_catalogue.h"

namespace {

// A 32-bit program passed these fields to "%ld"/"%d"; print them as it did.
long long Signed32(uint32_t value) {
  // For example 0xFFFFFFFF prints as -1 and 0x80000000 as -2147483648.
  return static_cast<int32_t>(value);
}

// "%.3f" of a velocity in eighths of a m/s: the value is exact in three decimals, so it
// is printed from integers.
void Eighths(LogLineWriter& w, int16_t raw) {
  // One eighth is 125 thousandths: raw -13 gives -1625, printed as -1.625. The sign goes out first
  // because raw -3 has a whole part of 0, which on its own would lose the sign and print 0.375.
  long thousandths = static_cast<long>(raw) * 125;
  if (thousandths < 0) {
    w.Char('-');
    thousandths = -thousandths;
  }
  w.Int(thousandths / 1000).Char('.').ZeroPadded(thousandths % 1000, 3);
}

// "%.1f" of a count of fifths (HDOP x 0.2), exact in one decimal.
void Fifths(LogLineWriter& w, uint8_t raw) {
  // Each fifth is two tenths: raw 7 gives 14, printed as 1.4.
  int tenths = raw * 2;
  w.Int(tenths / 10).Char('.').Int(tenths % 10);
}

// The value's word, or the value itself where the table has none.
void Word(LogLineWriter& w, const char* const* table, size_t size, unsigned value) {
  // A value past the table's end, such as 5 against the three altitude modes, prints as the bare
  // number.
  if (value < size) {
    w.Text(table[value]);
  } else {
    w.Unsigned(value);
  }
}

// The array's size is deduced, so a table and its bound cannot drift apart.
template <size_t N>
void Word(LogLineWriter& w, const char* const (&table)[N], unsigned value) {
  Word(w, table, N, value);
}

// Each table is indexed by the raw field value, so the order of its words is the encoding.
const char* const kAltMode[] = {"auto", "always", "never use"};
const char* const kAltSource[] = {"last KF alt", "fixed", "dynamic"};
const char* const kDegradedMode[] = {"d_then_t", "t_then_d", "dir only", "time only", "disabled"};
const char* const kOnOff[] = {"disabled", "enabled"};
const char* const kDopMaskMode[] = {"auto", "PDOP", "HDOP", "GDOP", "disabled"};
const char* const kDgpsMode[] = {"auto", "exclusive", "never use", "mixed"};
const char* const kLowPowerState[] = {"not available", "continuous", "wake on call", "doze cycle"};
const char* const kDgpsSource[] = {"None", "WAAS", "Serial", "Internal Beacon", "Software"};

// "AltMode" to "DRTimeout": the same lines in the short and the long parameter reply.
template <typename Section>
void AltitudeAndDegraded(LogLineWriter& w, const Section& s) {
  // Each item opens with its own newline, so the section ends without one and the caller starts
  // the next item.
  w.Text("\nAltMode: ");
  Word(w, kAltMode, s.altMode);
  w.Text("\nAltSource: ");
  Word(w, kAltSource, s.altSource);
  w.Text("\nAltitude: ").Int(s.altitude).Text("\nDegradedMode: ");
  Word(w, kDegradedMode, s.degradedMode);
  w.Text("\nDegradedTimeout: ").Int(s.degradedTimeout).Text(" s\nDRTimeout: ");
  w.Int(s.drTimeout).Text(" s");
}

// The reply of software generation 1; unlike LongParams it ends without a newline.
void ShortParams(LogLineWriter& w, const RxMgrShortSection& s) {
  w.Text("Polling Navigation Parameters\nAltConstraint: ");
  Word(w, kAltMode, s.altConstraint);
  AltitudeAndDegraded(w, s);
  w.Text("\nTrackSmoothMode: ");
  Word(w, kOnOff, s.trackSmoothMode);
  w.Text("\nDOPMaskMode: ");
  Word(w, kDopMaskMode, s.dopMaskMode);
  w.Text("\nDGPSMode: ");
  Word(w, kDgpsMode, s.dgpsMode);
  w.Text("\nDGPSTimeout: ").Int(s.dgpsTimeout).Text(" s\nElevMask:");
  // The elevation mask and the two thresholds come in tenths: an elevMask of 150 prints 15.0.
  w.Fixed(s.elevMask * 0.1, 1).Text(" deg\nPowerMask: ").Int(s.powerMask);
  w.Text(" dBHz\nEditResidualThreshold: ").Int(s.editResidualThreshold);
  w.Text("\nSteadyDetectThreshold: ").Fixed(s.steadyDetectThreshold * 0.1, 1);
  w.Text(" m/s^2\nStaticNavThreshold: ").Fixed(s.staticNavThreshold * 0.1, 1);
  w.Text(" m/s\nLP state: ");
  Word(w, kLowPowerState, s.lpState);
  w.Text("\nLP DutyCycle: ").Int(s.lpDutyCycle).Text("%\nLP OnTime: ").Int(s.lpOnTime);
  w.Text(" ms");
}

// The reply of software generation 2; its last lines are sentences rather than name and value
// pairs, and each of them ends in a newline.
void LongParams(LogLineWriter& w, const RxMgrLongSection& s) {
  w.Text("Polling Navigation Parameters");
  AltitudeAndDegraded(w, s);
  w.Text("\nTrkSmoothMode: ");
  Word(w, kOnOff, s.trkSmoothMode);
  w.Text("\nStaticNav: ");
  Word(w, kOnOff, s.staticNav);
  w.Text("\n3SV LSQ: ");
  Word(w, kOnOff, s.threeSvLsq);
  w.Text("\nDOPMaskMode: ");
  Word(w, kDopMaskMode, s.dopMaskMode);
  w.Text("\nElevMask:").Fixed(s.elevMask * 0.1, 1).Text(" deg\nPwrMask: ").Int(s.pwrMask);
  w.Text(" dBHz\nDGPSSrc: ");
  Word(w, kDgpsSource, s.dgpsSrc);
  w.Text("\nDGPSMode: ");
  Word(w, kDgpsMode, s.dgpsMode);
  w.Text("\nDGPSTimeout: ").Int(s.dgpsTimeout).Text(" s\n");
  // Wake-on-call outranks doze cycle, which outranks continuous power, when more than one flag is
  // set.
  if (s.wakeOnCall) {
    w.Text("Wake-On-Call enabled\n");
  } else if (s.dozeCycle) {
    double duty = 0.0;
    // Duty stays 0 when on time or period is zero, so no division by zero happens; an on time of
    // 200 with a period of 1000 gives 20.
    if (s.lpOnTime != 0 && s.lpCyclePeriod != 0) {
      duty = s.lpOnTime * 100.0 / s.lpCyclePeriod;
    }
    w.Text("DozeCycle enabled with ").Int(Signed32(s.lpOnTime)).Text(" ms on, ");
    w.Fixed(duty).Text("% duty cycle\n");
  } else {
    w.Text("Continuous power enabled\n");
  }
  if (s.userTasks) {
    w.Text("User tasks enabled, period = ").Int(Signed32(s.userTaskPeriod)).Char('\n');
  } else {
    w.Text("User tasks disabled\n");
  }
  w.Text("MaxAcqTime = ").Int(Signed32(s.maxAcqTime)).Text(" ms; MaxOffTime = ");
  w.Int(Signed32(s.maxOffTime)).Text(" ms\n");
}

}  // namespace

// Id, position, three velocities, mode 1, HDOP, mode 2, week, time of week and satellite count,
// then always kFixSatellites satellite slots, so every navigation line has the same number of
// fields.
bool FormatNavigationLine(const MessageRecord& record, const ProgramState&, std::string& out) {
  const NavigationSection& n = record.navigation;
  LogLineWriter w(out);
  w.Int(n.id).Char(',').Int(n.x).Char(',').Int(n.y).Char(',').Int(n.z).Char(',');
  Eighths(w, n.vx);
  w.Char(',');
  Eighths(w, n.vy);
  w.Char(',');
  Eighths(w, n.vz);
  w.Char(',').Int(n.Mode1).Char(',');
  Fifths(w, n.hdop);
  w.Char(',').Int(n.Mode2).Char(',').Int(n.week).Char(',').Int(Signed32(n.tow));
  w.Char(',').Int(n.satellitesInFix);
  // Slots past the reported count print 0, and a count above the slot total is clamped; a count of
  // 4 fills four slots and zeroes the rest.
  int used = n.satellitesInFix < kFixSatellites ? n.satellitesInFix : kFixSatellites;
  for (int i = 0; i < kFixSatellites; ++i) {
    w.Char(',').Int(i < used ? n.satellites[i] : 0);
  }
  return true;
}

bool FormatTrackerLine(const MessageRecord& record, const ProgramState&, std::string& out) {
  const TrackerSection& t = record.tracker;
  // The reference tracker's samples are offset so the two feeds never share a value.
  int offset = t.id == 3 ? 255 : 0;
  LogLineWriter w(out);
  // Every channel in the array is written, whatever channelCount says, each with all of its C/N0
  // samples; with the offset of 255, a sample of 40 prints as 295.
  w.Int(t.id).Char(',').Int(t.week).Char(',').Int(Signed32(t.tow)).Char(',');
  w.Int(t.channelCount);
  for (const TrackerChannel& c : t.channels) {
    // Azimuth is scaled by 3/2 and elevation is halved: raw 100 prints 150, and raw 90 prints 45.
    w.CommaInt(c.satellite).CommaInt(c.azimuth * 3 / 2).CommaInt(c.elevation / 2);
    w.CommaInt(c.state);
    for (uint8_t sample : c.cno) w.CommaInt(sample + offset);
  }
  return true;
}

// Unlike the full tracker line, only the first channelCount channels are written, capped at
// kTrackerChannels, each with its first C/N0 sample only and no offset.
bool FormatCompactTrackerLine(const MessageRecord& record, const ProgramState&, std::string& out) {
  const TrackerSection& t = record.tracker;
  LogLineWriter w(out);
  w.Int(t.id).Char(',').Int(t.channelCount);
  int count = t.channelCount < kTrackerChannels ? t.channelCount : kTrackerChannels;
  for (int i = 0; i < count; ++i) {
    const TrackerChannel& c = t.channels[i];
    w.Char(',').Int(c.satellite).Char(',').Int(c.azimuth * 3 / 2).Char(',');
    w.Int(c.elevation / 2).Char(',').Hex(c.state, 2, true).Char(',').Int(c.cno[0]);
  }
  return true;
}

bool FormatRawTrackLine(const MessageRecord& record, const ProgramState&, std::string& out) {
  const RawTrackSection& r = record.rawTrack;
  LogLineWriter w(out);
  // Fields are written in record order. The at7 field is widened to 32 bits before hex printing,
  // so -1 shows eight digits while 10 shows two.
  w.Int(r.id).Char(',').Int(r.at1).Char(',').Int(r.at5).Char(',');
  // "%02x" of a promoted short shows the int's 32 bits.
  w.Hex(static_cast<uint32_t>(static_cast<int32_t>(r.at7)), 2, false).Char(',');
  w.Int(r.at9).Char(',').Int(r.at13).Char(',').Int(r.at15).Char(',').Int(r.at17).Char(',');
  w.Int(r.at21).Char(',').Int(r.at25).Char(',').Int(r.at29).Char(',').Int(r.at33);
  for (uint8_t b : r.at35) w.Char(',').Int(b);
  w.Char(',').Int(r.at45).Char(',').Int(r.at46).Char(',').Int(r.at47).Char(',').Int(r.at49);
  return true;
}

bool FormatSoftwareVersionLine(const MessageRecord& record, const ProgramState&, std::string& out) {
  const SoftwareVersionSection& s = record.softwareVersion;
  // strnlen stops at the field's end, so text that fills the field without a terminator is still
  // read only within it.
  LogLineWriter(out).Text("SW Version: ").Text(s.text, strnlen(s.text, sizeof s.text));
  return true;
}

bool FormatClockStatusLine(const MessageRecord& record, const ProgramState&, std::string& out) {
  const ClockStatusSection& c = record.clockStatus;
  LogLineWriter w(out);
  w.Text("Week:").Unsigned(c.week).Text("  TOW:").Unsigned(c.tow).Text("  EstGPSTime:");
  w.Unsigned(c.estGpsTime).Text(" ms  SVCnt:").Unsigned(c.svCount).Text("  Clock Drift:");
  w.Unsigned(c.drift).Text(" Hz  Clock Bias:").Unsigned(c.bias).Text(" ns");
  return true;
}

bool FormatSubframeLine(const MessageRecord& record, const ProgramState&, std::string& out) {
  const SubframeSection& s = record.subframe;
  LogLineWriter w(out);
  // With satellite 0 nothing is written, yet the call still returns true.
  if (s.satellite == 0) return true;
  w.Text(": ").ZeroPadded(s.channel, 2).Char(' ').ZeroPadded(s.satellite, 2).Char(' ');
  // Each word is followed by a space, so the line ends in one.
  for (uint32_t word : s.words) w.HexLeft(word, 8).Char(' ');
  return true;
}

bool FormatThroughputLine(const MessageRecord& record, const ProgramState&, std::string& out) {
  const ThroughputSection& t = record.throughput;
  LogLineWriter w(out);
  // Zero padding gives fixed widths: a latency of 7 prints as 007.
  w.Text("ThrPut(186=1ms): Latency:").ZeroPadded(t.latency, 3).Text(" SegStatMax:");
  w.ZeroPadded(t.segStatMax, 3).Text(" AveTrkTime:").ZeroPadded(t.aveTrkTime, 3);
  w.Text(" Nav Complete:").ZeroPadded(t.navComplete, 4).Text(" ms");
  return true;
}

bool FormatErrorLine(const MessageRecord& record, const ProgramState&, std::string& out) {
  // The error code picks the format; its placeholders are filled from the record's parameter
  // slots.
  const ErrorSection& e = record.error;
  // The format is applied by our own reader, never handed to printf with the
  // parameter array, so no format can read beyond the 60 slots.
  LogLineWriter(out).Formatted(ErrorFormatFor(e.code), e.params, kErrorParameters);
  return true;
}

bool FormatAckLine(const MessageRecord& record, const ProgramState&, std::string& out) {
  // The acknowledged command's identifier is shown by its catalogue name.
  LogLineWriter(out).Text("Ack: ").Text(MessageIdName(record.ack.commandId));
  return true;
}

bool FormatNakLine(const MessageRecord& record, const ProgramState&, std::string& out) {
  LogLineWriter(out).Text("Nak: ").Text(MessageIdName(record.nak.commandId));
  return true;
}

bool FormatVisibleListLine(const MessageRecord& record, const ProgramState&, std::string& out) {
  const VisibleListSection& v = record.visibleList;
  LogLineWriter w(out);
  w.Text("Visible List\n");
  // Entries past count are skipped, and a count above the entry total is clamped; each entry gets
  // its own line.
  int count = v.count < kVisibleListEntries ? v.count : kVisibleListEntries;
  for (int i = 0; i < count; ++i) {
    const VisibleEntry& e = v.entries[i];
    w.Text("SVID:").ZeroPadded(e.satellite, 2).Text("  Az:").ZeroPadded(e.azimuth, 3);
    w.Text("  El:").ZeroPadded(e.elevation, 3).Char('\n');
  }
  return true;
}

bool FormatAlmanacLine(const MessageRecord& record, const ProgramState&, std::string& out) {
  const AlmanacSection& a = record.almanac;
  LogLineWriter w(out);
  w.Text("ALMANAC SVID:").ZeroPadded(a.satellite, 2).Text("  ");
  // Almanac words are read as signed, so 0xFFFF prints -1 where the ephemeris line prints 65535;
  // each word, the last one included, is followed by a comma and a space.
  for (uint16_t word : a.words) w.Int(static_cast<int16_t>(word)).Text(", ", 2);
  return true;
}

bool FormatEphemerisLine(const MessageRecord& record, const ProgramState&, std::string& out) {
  const EphemerisSection& e = record.ephemeris;
  LogLineWriter w(out);
  w.Text("EPHEMERIS SVID:").ZeroPadded(e.satellite, 2).Text("  ");
  for (uint16_t word : e.words) w.Unsigned(word).Text(", ", 2);
  return true;
}

bool FormatRawDgpsLine(const MessageRecord& record, const ProgramState&, std::string& out) {
  const RawDgpsSection& d = record.rawDgps;
  // strnlen keeps the read of the hex text within its field.
  LogLineWriter(out).Int(d.id).Char(',').Text(d.hex, strnlen(d.hex, sizeof d.hex));
  return true;
}

bool FormatOkToSendLine(const MessageRecord& record, const ProgramState&, std::string& out) {
  LogLineWriter(out).Int(record.okToSend.id).Char(',').Int(record.okToSend.flag);
  return true;
}

bool FormatRxMgrParamsLine(const MessageRecord& record, const ProgramState& state,
                           std::string& out) {
  LogLineWriter w(out);
  // Generation 1 reads the short section and generation 2 the long one; any other generation
  // writes nothing but still returns true.
  if (state.RxSoftwareGeneration == 1) {
    ShortParams(w, record.rxMgrShort);
  } else if (state.RxSoftwareGeneration == 2) {
    LongParams(w, record.rxMgrLong);
  }
  return true;
}

bool FormatDev28Line(const MessageRecord& record, const ProgramState&, std::string& out) {
  const Dev28Section& d = record.dev28;
  LogLineWriter w(out);
  // at2 is printed through Signed32, so a stored 0xFFFFFFFF shows as -1; the other fields follow
  // in record order.
  w.Int(d.id).Char(',').Int(d.at1).Char(',').Int(Signed32(d.at2)).Char(',').Int(d.at6);
  w.Char(',').Scientific(d.at7, 10).Char(',').Scientific(d.at15, 10).Char(',');
  w.Scientific(d.at23, 10).Char(',').Scientific(d.at27, 10).Char(',').Int(d.at35).Char(',');
  w.Int(d.at37);
  for (uint8_t b : d.at38) w.Char(',').Int(b);
  w.Char(',').Int(d.at48).Char(',').Int(d.at50).Char(',').Int(d.at52).Char(',').Int(d.at54);
  w.Char(',').Int(d.at55);
  return true;
}

bool FormatDev29Line(const MessageRecord& record, const ProgramState&, std::string& out) {
  const Dev29Section& d = record.dev29;
  LogLineWriter w(out);
  w.Int(d.id).Char(',').Int(d.at1).Char(',').Int(d.at3).Char(',').Int(d.at5);
  for (float f : d.at6) w.Char(',').Scientific(f, 10);
  return true;
}

bool FormatDev30Line(const MessageRecord& record, const ProgramState&, std::string& out) {
  const Dev30Section& d = record.dev30;
  LogLineWriter w(out);
  w.Int(d.id).Char(',').Int(d.at1).Char(',').Scientific(d.at2, 10);
  for (double v : d.at10) w.Char(',').Scientific(v, 10);
  for (double v : d.at34) w.Char(',').Scientific(v, 10);
  w.Char(',').Scientific(d.at58, 10).Char(',').Scientific(d.at66, 10).Char(',').Int(d.at70);
  for (float f : d.at71) w.Char(',').Scientific(f, 10);
  return true;
}

bool FormatDev31Line(const MessageRecord& record, const ProgramState&, std::string& out) {
  const Dev31Section& d = record.dev31;
  LogLineWriter w(out);
  w.Int(d.id).Char(',').Int(d.at1).Char(',').Int(d.at2).Char(',').Int(d.at3).Char(',');
  w.Scientific(d.at4, 10).Char(',').Int(d.at8);
  for (int16_t v : d.at9) w.Char(',').Int(v);
  w.Char(',').Int(d.at15).Char(',').Int(d.at16);
  for (int16_t v : d.at17) w.Char(',').Int(v);
  w.Char(',').Int(d.at23).Char(',').Int(d.at24).Char(',').Int(d.at26).Char(',').Int(d.at28);
  w.Char(',').Int(d.at30).Char(',').Int(d.at31).Char(',').Int(d.at33).Char(',').Int(d.at34);
  w.Char(',').Int(d.at36).Char(',').Int(d.at37);
  for (double v : d.at39) w.Char(',').Scientific(v, 10);
  w.Char(',').Int(d.at63).Char(',').Scientific(d.at64, 10).Char(',').Int(d.at72).Char(',');
  w.Int(d.at74).Char(',').Scientific(d.at75, 10).Char(',').Int(d.at83);
  return true;
}

bool FormatTextLine(const MessageRecord&, const ProgramState& state, std::string& out) {
  // DispatchText ends the text with a NUL, and strnlen also stops at the buffer's end.
  size_t length = strnlen(state.AsciiText, sizeof state.AsciiText);
  LogLineWriter(out).RightAligned(state.AsciiText, length, state.AsciiTextLength);
  // Line breaks inside the text would split the log line.
  size_t start = out.size() - length;
  // After right alignment the text sits at the end of `out`, so the scan starts there and covers
  // at most the stored length; a CR LF pair inside the text becomes two spaces.
  size_t limit = length < state.AsciiTextLength ? length : state.AsciiTextLength;
  for (size_t i = 0; i < limit; ++i) {
    char& c = out[start + i];
    if (c == '\r' || c == '\n') c = ' ';
  }
  return true;
}
