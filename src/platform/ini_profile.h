// The private profile kept as an INI file. Reads come from memory, reloaded whenever the
// file was replaced by someone else (another profile object or another instance of the
// program); every write saves the whole file through a temporary file and a rename, so
// a crash never leaves a torn profile behind.
#pragma once

#include <string>
#include <vector>

#include "platform/profile.h"

class IniProfile : public Profile {
 public:
  // Loads `path` now; a missing or unreadable file is an empty profile.
  explicit IniProfile(std::string path);

  int GetInt(const std::string& section, const std::string& key, int def) const override;
  std::string GetText(const std::string& section, const std::string& key,
                      const std::string& def) const override;
  bool WriteInt(const std::string& section, const std::string& key, int value) override;
  bool WriteText(const std::string& section, const std::string& key,
                 const std::string& value) override;
  bool DeleteKey(const std::string& section, const std::string& key) override;

  const std::string& path() const { return path_; }

  // The leading integer of a profile value: blanks, an optional sign, decimal digits;
  // anything else gives 0. Saturates instead of overflowing.
  static int ParseInt(const std::string& text);

 private:
  struct Line {
    std::string raw;  // written back unchanged unless the entry is rewritten
    std::string key;  // empty for comments, blank lines and lines we do not understand
    std::string value;
  };
  struct Section {
    std::string name;
    std::string header;  // the "[...]" line as it stood; empty for the lines before any section
    std::vector<Line> lines;
  };

  // Identity of the file as last loaded or saved; every save makes a new inode.
  struct Stamp {
    bool exists = false;
    unsigned long long device = 0, inode = 0, size = 0;
    long long seconds = 0, nanoseconds = 0;
    bool operator==(const Stamp& o) const;
  };

  const Line* Find(const std::string& section, const std::string& key) const;
  Stamp StampNow() const;
  void Refresh() const;
  void Load() const;
  std::string Serialize(const std::vector<Section>& sections) const;
  bool Save(const std::vector<Section>& sections) const;

  std::string path_;
  // sections_[0] holds the lines before the first header; its keys are never looked up.
  mutable std::vector<Section> sections_;
  mutable Stamp stamp_;
};

// $CORVANE_PROFILE, else $XDG_CONFIG_HOME/corvane/corvane.ini, else
// ~/.config/corvane/corvane.ini.
std::string DefaultProfilePath();
