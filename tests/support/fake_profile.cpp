/*
 * Integer parsing and case-insensitive key ordering for the test profile.
 */
#include "support/fake_profile.h"

#include <cctype>

// Like atoi, this skips spaces and tabs, takes one sign and reads digits up to the first
// non-digit. With no digits it returns 0, not def. Growth stops past 2147483648, so "99999999999"
// clamps to 2147483647.
int FakeProfile::GetInt(const std::string& section, const std::string& key, int def) const {
  const std::string* value = Find(section, key);
  if (value == nullptr) return def;
  const char* p = value->c_str();
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  long long result = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    if (result <= 2147483648LL) result = result * 10 + (*p - '0');
  }
  if (negative) result = -result;
  if (result > 2147483647LL) result = 2147483647LL;
  if (result < -2147483647LL - 1) result = -2147483647LL - 1;
  return static_cast<int>(result);
}

// Compares case-blind, and a prefix sorts first: "ab" < "AbC".
bool FakeProfile::NoCase::operator()(const std::string& a, const std::string& b) const {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    int ca = std::tolower(static_cast<unsigned char>(a[i]));
    int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb;
  }
  return a.size() < b.size();
}
