// Numbers written for other programs to read: always a '.' before the decimals,
// whatever locale the program runs in.
#pragma once

#include <string>

// `value` rounded to `decimals` places; "-0.00" is written as "0.00".
std::string DecimalText(double value, int decimals);
