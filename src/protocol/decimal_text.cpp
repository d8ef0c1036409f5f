/*
 * Formats with std::to_chars in fixed notation, which uses no locale. A failed conversion yields
 * "0", and the sign is dropped from any result that rounds to zero.
 */
#include "protocol/decimal_text.h"

#include <charconv>

std::string DecimalText(double value, int decimals) {
  char text[400];
  const auto result =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  if (result.ec != std::errc()) return "0";
  std::string out(text, result.ptr);
  if (out[0] == '-' && out.find_first_not_of("-0.") == std::string::npos) out.erase(0, 1);
  return out;
}
