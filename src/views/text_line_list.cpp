/*
 * Holds at most kMaxLines strings in a deque. Split cuts text at line feeds into views of the
 * caller's text, and Append copies them in after dropping as many of the oldest lines as the limit
 * requires.
 */
#include "views/text_line_list.h"

#include <algorithm>

std::vector<std::string_view> TextLineList::Split(std::string_view text) {
  static constexpr std::string_view kBlank = " ";
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t feed = text.find('\n', start);
    const size_t end = feed == std::string_view::npos ? text.size() : feed;
    // Example: "a\n\nb\n" gives "a", " ", "b"; the final feed adds no empty piece.
    lines.push_back(end == start ? kBlank : text.substr(start, end - start));
    if (feed == std::string_view::npos) break;
    start = feed + 1;
  }
  return lines;
}

size_t TextLineList::Evicted(size_t count) const {
  const size_t total = lines_.size() + count;
  // Example: 290 present and 20 new makes 310, so 10 leave.
  return total > kMaxLines ? std::min(lines_.size(), total - kMaxLines) : 0;
}

void TextLineList::DropOldest(size_t count) {
  count = std::min(count, lines_.size());
  lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(count));
}

void TextLineList::Append(const std::vector<std::string_view>& lines) {
  // Example: 350 new lines give first 50; the remaining 300 push out every present line.
  const size_t first = lines.size() > kMaxLines ? lines.size() - kMaxLines : 0;
  DropOldest(Evicted(lines.size() - first));
  for (size_t i = first; i < lines.size(); ++i) lines_.emplace_back(lines[i]);
}
