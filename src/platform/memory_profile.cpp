/*
 * Keeps values in one map under the section and key joined by a line feed and lowered, so
 * "Main"/"Port" and "main"/"PORT" are the same entry. Integers are read back through
 * IniProfile::ParseInt, so a stored "12abc" reads as 12.
 */
#include "platform/memory_profile.h"

#include <cctype>

#include "platform/ini_profile.h"

std::string MemoryProfile::Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

int MemoryProfile::GetInt(const std::string& section, const std::string& key, int def) const {
  auto it = values_.find(Lower(section + "\n" + key));
  return it == values_.end() ? def : IniProfile::ParseInt(it->second);
}

std::string MemoryProfile::GetText(const std::string& section, const std::string& key,
                                   const std::string& def) const {
  auto it = values_.find(Lower(section + "\n" + key));
  return it == values_.end() ? def : it->second;
}

bool MemoryProfile::WriteInt(const std::string& section, const std::string& key, int value) {
  return WriteText(section, key, std::to_string(value));
}

bool MemoryProfile::WriteText(const std::string& section, const std::string& key,
                              const std::string& value) {
  values_[Lower(section + "\n" + key)] = value;
  return true;
}

bool MemoryProfile::DeleteKey(const std::string& section, const std::string& key) {
  // Deleting a key that is not there is no error and still returns true.
  values_.erase(Lower(section + "\n" + key));
  return true;
}
