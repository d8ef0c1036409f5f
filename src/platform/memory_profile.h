// A profile kept in memory only, for the headless tools: the same lookup rules as the
// INI file, nothing stored.
#pragma once

#include <map>
#include <string>

#include "platform/profile.h"

class MemoryProfile : public Profile {
 public:
  int GetInt(const std::string& section, const std::string& key, int def) const override;
  std::string GetText(const std::string& section, const std::string& key,
                      const std::string& def) const override;
  bool WriteInt(const std::string& section, const std::string& key, int value) override;
  bool WriteText(const std::string& section, const std::string& key,
                 const std::string& value) override;
  bool DeleteKey(const std::string& section, const std::string& key) override;

 private:
  static std::string Lower(std::string text);
  std::map<std::string, std::string> values_;  // "section\nkey", lowered -> value
};
