// The in-memory profile with a switch that makes every write fail, for tests of what
// the program does when its settings cannot be stored.
#pragma once

#include <string>

#include "platform/memory_profile.h"

class FakeProfile : public MemoryProfile {
 public:
  // When set, every write and delete fails and changes nothing.
  bool failWrites = false;

  bool WriteInt(const std::string& section, const std::string& key, int value) override {
    return !failWrites && MemoryProfile::WriteInt(section, key, value);
  }
  bool WriteText(const std::string& section, const std::string& key,
                 const std::string& value) override {
    return !failWrites && MemoryProfile::WriteText(section, key, value);
  }
  bool DeleteKey(const std::string& section, const std::string& key) override {
    return !failWrites && MemoryProfile::DeleteKey(section, key);
  }
  bool Has(const std::string& section, const std::string& key) const {
    return GetText(section, key, "\x01") != "\x01";
  }
};
