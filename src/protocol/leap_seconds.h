// GPS time runs ahead of UTC by the leap seconds inserted since the GPS epoch
// (1980-01-06 00:00:00 UTC).
#pragma once

#include <cstdint>

// GPS minus UTC in whole seconds at `gpsSeconds` seconds since the GPS epoch. The
// inserted second itself still counts with the old offset. The one place the sentence
// and track code asks for leap seconds, so the table can live elsewhere.
int LeapSecondsAtGps(int64_t gpsSeconds);
