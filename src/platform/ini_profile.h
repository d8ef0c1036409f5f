// The private profile kept as an INI file. Reads come from memory, reloaded whenever the
// file was replaced by someone else (another profile object or another instance of the
// program); every write saves the whole file through a temporary file and a rename, so
// a crash never leaves a torn profile behind.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/profile.h"

class IniProfile : public Profile {
 public:
  // Larger settings files are refused rather than read.
  static constexpr long long kMaxBytes = 1 << 20;

  // Loads `path` now; a missing file is an empty profile. A path that cannot be read,
  // is not a regular file or is larger than kMaxBytes is refused: the profile is empty
  // and is never saved over it.
  explicit IniProfile(std::string path);

  // Receives each problem once, as a sentence naming the file and the reason: a file
  // refused or unreadable, and the first of a run of failed saves. Problems from before
  // the call are handed over at once.
  void SetReport(std::function<void(const std::string&)> report);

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
  // Writes the file; "" or the system's reason.
  std::string Replace(const std::vector<Section>& sections) const;

  void Problem(const std::string& text) const;

  std::string path_;
  std::function<void(const std::string&)> report_;
  mutable std::vector<std::string> pending_;
  mutable std::string lastProblem_;
  // Why the file at path_ is not ours to read or replace; empty when it is.
  mutable std::string refused_;
  mutable bool saveFailing_ = false;
  // sections_[0] holds the lines before the first header; its keys are never looked up.
  mutable std::vector<Section> sections_;
  mutable Stamp stamp_;
};

// $CORVANE_PROFILE, else $XDG_CONFIG_HOME/corvane/corvane.ini, else
// ~/.config/corvane/corvane.ini.
std::string DefaultProfilePath();
