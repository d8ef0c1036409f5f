// The lines of a text view: texts are split at line feeds and the newest 300 lines
// kept, the oldest leaving first.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

class TextLineList {
 public:
  static constexpr size_t kMaxLines = 300;

  // One piece per line feed, plus the rest when it is not empty. An empty piece
  // becomes " " so that a blank line still shows as an entry.
  static std::vector<std::string_view> Split(std::string_view text);

  // How many present lines appending `count` new ones pushes out.
  size_t Evicted(size_t count) const;
  // Removes the `count` oldest lines.
  void DropOldest(size_t count);
  // Appends under the limit; of more than kMaxLines new lines only the last stay.
  void Append(const std::vector<std::string_view>& lines);
  void Append(std::string_view text) { Append(Split(text)); }
  void Clear() { lines_.clear(); }

  size_t size() const { return lines_.size(); }
  bool empty() const { return lines_.empty(); }
  const std::string& operator[](size_t index) const { return lines_[index]; }

 private:
  std::deque<std::string> lines_;
};
