// NMEA 0183 sentences built from decoded receiver messages, for programs that read a
// GPS as NMEA. Each sentence is complete: "$GP..." text, "*hh" checksum, CR LF.
#pragma once

#include <string>
#include <vector>

#include "protocol/message_record.h"
#include "protocol/navigation_fix.h"

// "$" text "*hh" CR LF.
std::string NmeaLine(const std::string& text);

// Latitude "ddmm.mmmmm" and longitude "dddmm.mmmmm" with their hemisphere letters.
std::string NmeaLatitude(double degrees);   // e.g. "3721.42360,N"
std::string NmeaLongitude(double degrees);  // e.g. "12207.50000,W"

// The altitude field holds the height above the ellipsoid, as the navigation view
// shows it; with no geoid model the separation field stays empty.
std::string NmeaGga(const NavigationFix& fix);
std::string NmeaRmc(const NavigationFix& fix);
std::string NmeaGsa(const NavigationFix& fix);
std::string NmeaVtg(const NavigationFix& fix);
// One GSV sentence per four tracked satellites, or one saying none is in view.
std::vector<std::string> NmeaGsv(const TrackerSection& section);

// The sentences a decoded record yields: GGA, RMC, GSA and VTG for a measured
// navigation message (id 2), GSV for a measured or compact tracker message (ids 4 and
// 23), nothing for any other record (the simulator's truth messages included).
std::vector<std::string> NmeaSentencesFor(const MessageRecord& record, int generation);
