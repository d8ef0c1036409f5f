#include "platform/ini_profile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string Trim(const std::string& s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

bool HasLineBreak(const std::string& s) {
  return s.find_first_of("\r\n") != std::string::npos;
}

// Names that would not read back as the same section or key are refused.
bool ValidSection(const std::string& name) {
  return !HasLineBreak(name) && name.find(']') == std::string::npos;
}

bool ValidKey(const std::string& name) {
  return !name.empty() && !HasLineBreak(name) && name.find('=') == std::string::npos &&
         name[0] != '[' && name[0] != ';';
}

bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

IniProfile::IniProfile(std::string path) : path_(std::move(path)) {
  Load();
}

int IniProfile::ParseInt(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t magnitude = 0;
  const int64_t limit = static_cast<int64_t>(INT_MAX) + 1;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > limit) magnitude = limit;
  }
  if (negative) return static_cast<int>(-magnitude);
  return magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
}

bool IniProfile::Stamp::operator==(const Stamp& o) const {
  return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
         seconds == o.seconds && nanoseconds == o.nanoseconds;
}

IniProfile::Stamp IniProfile::StampNow() const {
  Stamp stamp;
  struct stat st {};
  if (::stat(path_.c_str(), &st) != 0) return stamp;
  stamp.exists = true;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = static_cast<unsigned long long>(st.st_size);
  stamp.seconds = st.st_mtim.tv_sec;
  stamp.nanoseconds = st.st_mtim.tv_nsec;
  return stamp;
}

void IniProfile::Refresh() const {
  if (!(StampNow() == stamp_)) Load();
}

void IniProfile::Load() const {
  stamp_ = StampNow();
  sections_.assign(1, Section{});
  std::ifstream in(path_, std::ios::binary);
  if (!in) return;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string raw = text.substr(pos, end - pos);
    pos = end + 1;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();

    std::string line = Trim(raw);
    if (!line.empty() && line[0] == '[') {
      size_t close = line.rfind(']');
      if (close != std::string::npos) {
        sections_.push_back(Section{Trim(line.substr(1, close - 1)), raw, {}});
        continue;
      }
    }
    Line entry{raw, {}, {}};
    size_t eq = line.find('=');
    if (!line.empty() && line[0] != ';' && eq != std::string::npos) {
      entry.key = Trim(line.substr(0, eq));
      entry.value = Trim(line.substr(eq + 1));
    }
    sections_.back().lines.push_back(std::move(entry));
  }
}

const IniProfile::Line* IniProfile::Find(const std::string& section, const std::string& key) const {
  Refresh();
  const std::string s = Trim(section);
  const std::string k = Trim(key);
  if (k.empty()) return nullptr;
  for (size_t i = 1; i < sections_.size(); ++i) {
    if (!SameName(sections_[i].name, s)) continue;
    for (const Line& line : sections_[i].lines)
      if (!line.key.empty() && SameName(line.key, k)) return &line;
    return nullptr;  // like Windows, only the first section of a name counts
  }
  return nullptr;
}

int IniProfile::GetInt(const std::string& section, const std::string& key, int def) const {
  const Line* line = Find(section, key);
  // An empty value reads as the default, as GetPrivateProfileInt does.
  if (!line || line->value.empty()) return def;
  return ParseInt(line->value);
}

std::string IniProfile::GetText(const std::string& section, const std::string& key,
                                const std::string& def) const {
  const Line* line = Find(section, key);
  return line ? line->value : def;
}

bool IniProfile::WriteInt(const std::string& section, const std::string& key, int value) {
  return WriteText(section, key, std::to_string(value));
}

bool IniProfile::WriteText(const std::string& section, const std::string& key,
                           const std::string& value) {
  const std::string s = Trim(section);
  const std::string k = Trim(key);
  const std::string v = Trim(value);
  if (!ValidSection(s) || !ValidKey(k) || HasLineBreak(v)) return false;

  Refresh();
  std::vector<Section> next = sections_;
  Section* target = nullptr;
  for (size_t i = 1; i < next.size() && !target; ++i)
    if (SameName(next[i].name, s)) target = &next[i];
  if (!target) {
    next.push_back(Section{s, "[" + s + "]", {}});
    target = &next.back();
  }
  Line* entry = nullptr;
  for (Line& line : target->lines)
    if (!line.key.empty() && SameName(line.key, k)) {
      entry = &line;
      break;
    }
  if (entry) {
    if (entry->value == v && stamp_.exists) return true;
    entry->value = v;
    entry->raw = entry->key + "=" + v;
  } else {
    // New keys go after the last entry, ahead of trailing blank lines and comments.
    size_t at = target->lines.size();
    while (at > 0 && target->lines[at - 1].key.empty()) --at;
    target->lines.insert(target->lines.begin() + static_cast<std::ptrdiff_t>(at),
                         Line{k + "=" + v, k, v});
  }
  if (!Save(next)) return false;
  sections_ = std::move(next);
  stamp_ = StampNow();
  return true;
}

bool IniProfile::DeleteKey(const std::string& section, const std::string& key) {
  const std::string s = Trim(section);
  const std::string k = Trim(key);
  Refresh();
  std::vector<Section> next = sections_;
  bool removed = false;
  for (size_t i = 1; i < next.size() && !removed; ++i) {
    if (!SameName(next[i].name, s)) continue;
    auto& lines = next[i].lines;
    for (auto it = lines.begin(); it != lines.end(); ++it)
      if (!it->key.empty() && SameName(it->key, k)) {
        lines.erase(it);
        removed = true;
        break;
      }
    break;
  }
  if (!removed) return true;
  if (!Save(next)) return false;
  sections_ = std::move(next);
  stamp_ = StampNow();
  return true;
}

std::string IniProfile::Serialize(const std::vector<Section>& sections) const {
  std::string out;
  for (const Section& section : sections) {
    if (!section.header.empty()) out += section.header + "\n";
    for (const Line& line : section.lines) out += line.raw + "\n";
  }
  return out;
}

bool IniProfile::Save(const std::vector<Section>& sections) const {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path target(path_);
  // Replace the file a link points to, not the link.
  if (fs::is_symlink(target, ec)) {
    fs::path resolved = fs::weakly_canonical(target, ec);
    if (!ec) target = resolved;
  }
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  fs::create_directories(folder, ec);

  std::string temp = (folder / (target.filename().string() + ".tmpXXXXXX")).string();
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  struct stat old {};
  if (::stat(target.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);

  bool ok = WriteAll(fd, Serialize(sections)) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // Make the rename itself durable; failure here does not undo the write.
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

std::string DefaultProfilePath() {
  const char* own = std::getenv("CORVANE_PROFILE");
  if (own && *own) return own;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/corvane/corvane.ini";
  std::string home;
  const char* env = std::getenv("HOME");
  if (env && *env) {
    home = env;
  } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
    home = pw->pw_dir;
  }
  return home + "/.config/corvane/corvane.ini";
}
