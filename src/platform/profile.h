// The private profile: sections of key/value texts in an INI file, with the rules of
// the Windows private-profile functions (names compare without case, integer reads
// take the leading digits, a missing key gives the default).
#pragma once

#include <string>

class Profile {
 public:
  virtual ~Profile() = default;
  virtual int GetInt(const std::string& section, const std::string& key, int def) const = 0;
  virtual std::string GetText(const std::string& section, const std::string& key,
                              const std::string& def) const = 0;
  // Writes return false when the profile could not be stored.
  virtual bool WriteInt(const std::string& section, const std::string& key, int value) = 0;
  virtual bool WriteText(const std::string& section, const std::string& key,
                         const std::string& value) = 0;
  virtual bool DeleteKey(const std::string& section, const std::string& key) = 0;
};
