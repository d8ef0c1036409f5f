// The main window's title: where the measured data comes from (random data, the replayed
// file's name, or the receiver port and speed), and the log file while one is open.
#pragma once

#include <string>

#include "platform/profile.h"

// `logOpenTime` is "hh:mm:ss" and `logOpenDate` "mm/dd/yy", as recorded when the log
// was opened.
std::string MainWindowTitle(const Profile& profile, bool logOpen, const std::string& logOpenTime,
                            const std::string& logOpenDate);
