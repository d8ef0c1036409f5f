// A profile held in memory for tests, with the private-profile rules: section and key
// names compare without case, an integer read takes an optional sign and the leading
// digits, and a missing key gives the default.
#pragma once

#include <map>
#include <string>

#include "platform/profile.h"

class FakeProfile : public Profile {
 public:
  // When set, every write and delete fails and changes nothing.
  bool failWrites = false;

  int GetInt(const std::string& section, const std::string& key, int def) const override;

  std::string GetText(const std::string& section, const std::string& key,
                      const std::string& def) const override {
    const std::string* value = Find(section, key);
    return value != nullptr ? *value : def;
  }

  bool WriteInt(const std::string& section, const std::string& key, int value) override {
    return WriteText(section, key, std::to_string(value));
  }

  bool WriteText(const std::string& section, const std::string& key,
                 const std::string& value) override {
    if (failWrites) return false;
    sections_[section][key] = value;
    return true;
  }

  bool DeleteKey(const std::string& section, const std::string& key) override {
    if (failWrites) return false;
    auto s = sections_.find(section);
    if (s != sections_.end()) s->second.erase(key);
    return true;
  }

  bool Has(const std::string& section, const std::string& key) const {
    return Find(section, key) != nullptr;
  }

 private:
  struct NoCase {
    bool operator()(const std::string& a, const std::string& b) const;
  };
  using Keys = std::map<std::string, std::string, NoCase>;

  const std::string* Find(const std::string& section, const std::string& key) const {
    auto s = sections_.find(section);
    if (s == sections_.end()) return nullptr;
    auto k = s->second.find(key);
    return k != s->second.end() ? &k->second : nullptr;
  }

  std::map<std::string, Keys, NoCase> sections_;
};
