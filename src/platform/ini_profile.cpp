/*
 * Keeps a settings file as sections of raw lines that are parsed into keys and values. The file is
 * reloaded whenever its stat stamp changes. Entry zero holds the lines before the first header; it
 * has no header and is never searched. Unedited lines keep their raw text, so comments and blank
 * lines are written back as they were. A write edits a copy of the sections, replaces the whole
 * file, and only then adopts the copy and takes a new stamp. Problems go to the report callback,
 * or are queued until one is set.
 */
#include "platform/ini_profile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

namespace {

// No '\n': the text has already been split on it before trimming.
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

// ASCII only, so name matching does not depend on the locale.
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

// An '=' would split the key when it is read back, a leading '[' would read as a header, a leading
// ';' as a comment, and an empty key is never found.
bool ValidKey(const std::string& name) {
  return !name.empty() && !HasLineBreak(name) && name.find('=') == std::string::npos &&
         name[0] != '[' && name[0] != ';';
}

// Partial writes are continued, and a write interrupted by a signal is retried.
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

// Problems raised before a reporter existed, such as those from the Load in the constructor, are
// delivered now, in order.
void IniProfile::SetReport(std::function<void(const std::string&)> report) {
  report_ = std::move(report);
  if (!report_) return;
  std::vector<std::string> pending;
  pending.swap(pending_);
  for (const std::string& text : pending) report_(text);
}

void IniProfile::Problem(const std::string& text) const {
  // A file that stays bad is said once, not at every reload.
  if (text == lastProblem_) return;
  // A successful load or save clears lastProblem_, so the same problem is reported again if it
  // comes back later.
  lastProblem_ = text;
  if (report_)
    report_(text);
  else
    pending_.push_back(text);
}

// For example, "  12abc" gives 12, "" gives 0, "99999999999" gives INT_MAX, and "-99999999999"
// gives INT_MIN.
int IniProfile::ParseInt(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t magnitude = 0;
  const int64_t limit = static_cast<int64_t>(INT_MAX) + 1;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    // The clamp at INT_MAX + 1 keeps long digit strings from overflowing, and still lets
    // "-2147483648" reach INT_MIN.
    if (magnitude > limit) magnitude = limit;
  }
  if (negative) return static_cast<int>(-magnitude);
  return magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
}

// A replaced file (new inode) or one rewritten with a new modification time counts as changed,
// even at the same size.
bool IniProfile::Stamp::operator==(const Stamp& o) const {
  return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
         seconds == o.seconds && nanoseconds == o.nanoseconds;
}

IniProfile::Stamp IniProfile::StampNow() const {
  Stamp stamp;
  struct stat st {};
  // A missing file gives a stamp with exists false, so a file created later differs from it.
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
  // Every read and write calls this, so edits made by other programs are picked up, at the cost of
  // one stat per call.
  if (!(StampNow() == stamp_)) Load();
}

void IniProfile::Load() const {
  stamp_ = StampNow();
  // Each failure below returns with only the empty unnamed section, so every lookup falls back to
  // its default.
  sections_.assign(1, Section{});
  refused_.clear();
  // Non-blocking, so that a FIFO given as the settings file cannot hang the program.
  int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    // A file that does not exist is not a problem: defaults are used silently.
    if (errno != ENOENT) {
      refused_ = std::strerror(errno);
      Problem("cannot read the settings file " + path_ + ": " + refused_ + "; using defaults");
    }
    return;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    refused_ = std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    refused_ = "not a regular file";
  } else if (info.st_size > kMaxBytes) {
    refused_ = "larger than 1 MB";
  }
  std::string text;
  if (refused_.empty()) {
    // For example, a 100-byte file fills the 100 bytes, passes the limit check, and grows to 4196.
    // The next read returns 0, and the text is cut back to 100.
    text.resize(static_cast<size_t>(info.st_size));
    size_t got = 0;
    for (;;) {
      if (got == text.size()) {
        // The file may have grown since fstat; it still may not pass the limit.
        if (text.size() > static_cast<size_t>(kMaxBytes)) {
          refused_ = "larger than 1 MB";
          break;
        }
        text.resize(got + 4096);
      }
      const ssize_t n = ::read(fd, &text[got], text.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        refused_ = std::strerror(errno);
        break;
      }
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    text.resize(got);
  }
  ::close(fd);
  if (!refused_.empty()) {
    Problem("cannot read the settings file " + path_ + ": " + refused_ + "; using defaults");
    return;
  }
  lastProblem_.clear();
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string raw = text.substr(pos, end - pos);
    pos = end + 1;
    // This strips the carriage return of files with CR LF line ends.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();

    std::string line = Trim(raw);
    if (!line.empty() && line[0] == '[') {
      // The last ']' closes the header, and text after it is ignored: "[Data Sources] x" names
      // "Data Sources".
      size_t close = line.rfind(']');
      if (close != std::string::npos) {
        sections_.push_back(Section{Trim(line.substr(1, close - 1)), raw, {}});
        continue;
      }
    }
    Line entry{raw, {}, {}};
    size_t eq = line.find('=');
    // Comment lines and lines without '=' keep an empty key, so they are never matched and are
    // written back unchanged.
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
  // Index 0 is the unnamed section before any header.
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
  // Unlike GetInt, an empty value is returned as it is, not replaced by the default.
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
  // Names and the value are trimmed as Load would trim them, and text that would not read back the
  // same is refused.
  if (!ValidSection(s) || !ValidKey(k) || HasLineBreak(v)) return false;

  Refresh();
  // The sections are edited in a copy, so a failed save leaves memory matching the file on disk.
  std::vector<Section> next = sections_;
  Section* target = nullptr;
  for (size_t i = 1; i < next.size() && !target; ++i)
    if (SameName(next[i].name, s)) target = &next[i];
  if (!target) {
    // A new section is appended at the end of the file.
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
    // An unchanged value skips the disk write, unless the file is absent, in which case it is
    // written to create it.
    if (entry->value == v && stamp_.exists) return true;
    entry->value = v;
    // The edited line is rebuilt as key=value, which drops its original spacing.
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
  // Taking the stamp after the write keeps the next Refresh from reloading this process's own
  // change.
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
  // A key that is not there counts as deleted, and nothing is written.
  if (!removed) return true;
  if (!Save(next)) return false;
  sections_ = std::move(next);
  stamp_ = StampNow();
  return true;
}

std::string IniProfile::Serialize(const std::vector<Section>& sections) const {
  std::string out;
  for (const Section& section : sections) {
    // The unnamed section has an empty header, so only its lines are written.
    if (!section.header.empty()) out += section.header + "\n";
    for (const Line& line : section.lines) out += line.raw + "\n";
  }
  return out;
}

bool IniProfile::Save(const std::vector<Section>& sections) const {
  // A file that was refused on load is not overwritten: the reason it was refused becomes the save
  // failure.
  std::string reason = refused_;
  // A file the user made read-only is kept as it is.
  if (reason.empty() && ::access(path_.c_str(), F_OK) == 0 && ::access(path_.c_str(), W_OK) != 0)
    reason = std::strerror(errno);
  if (reason.empty()) reason = Replace(sections);
  if (!reason.empty()) {
    // Only the first failure of a run of failing saves is reported; a successful save resets this.
    if (!saveFailing_) Problem("cannot save the settings to " + path_ + ": " + reason);
    saveFailing_ = true;
    return false;
  }
  saveFailing_ = false;
  lastProblem_.clear();
  return true;
}

std::string IniProfile::Replace(const std::vector<Section>& sections) const {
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
  // Errors are ignored here; mkstemp reports a folder that still cannot be used.
  fs::create_directories(folder, ec);

  // The temporary file sits in the target's folder, so the rename stays on one file system and
  // replaces the file in one step.
  std::string temp = (folder / (target.filename().string() + ".tmpXXXXXX")).string();
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return std::strerror(errno);
  struct stat old {};
  // The permission bits of the old file are carried over to the new one.
  if (::stat(target.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);

  // The data reaches the disk before the rename makes it the settings file.
  bool ok = WriteAll(fd, Serialize(sections)) && ::fsync(fd) == 0;
  // errno is taken now, before close can change it.
  int error = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return std::strerror(error);
  }
  // Make the rename itself durable; failure here does not undo the write.
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return std::string();
}

std::string DefaultProfilePath() {
  // The lookup order is the program's own environment variable, then an absolute XDG_CONFIG_HOME,
  // then HOME, then the password database entry.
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
