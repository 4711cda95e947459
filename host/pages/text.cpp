/*
 * Cuts source texts into lines and words, and formats links, code spans, numbers and anchors as
 * Markdown. SplitLines drops a line's trailing carriage return, which IsBlank would not count as
 * blank, so Join can trim what it returns. The functions share no state; only ReadSource touches a
 * file.
 */
#include "host/pages/text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "host/files.h"

namespace ref::pages {

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // Only one carriage return goes; a final newline adds no empty line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

bool IsBlank(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

bool StartsWith(const std::string& text, const std::string& prefix) {
  // A text shorter than the prefix compares unequal, and an empty prefix matches.
  return text.compare(0, prefix.size(), prefix) == 0;
}

std::string Join(const std::vector<std::string>& lines, size_t from, size_t to) {
  while (from < to && IsBlank(lines[from])) ++from;
  while (to > from && IsBlank(lines[to - 1])) --to;
  std::string text;
  for (size_t i = from; i < to; ++i) text += lines[i] + "\n";
  return text;
}

std::string Where(const std::string& path, int line) {
  return path + ":" + std::to_string(line) + ": ";
}

// A file this large is no source of a page.
constexpr uint64_t kMaxSourceBytes = 16u << 20;

bool ReadSource(const std::string& path, std::string* text, std::string* error) {
  FileError why;
  if (ReadWholeText(path, kMaxSourceBytes, text, &why)) return true;
  *error = why.message;
  return false;
}

std::string PageLinks(std::string text, const std::string& page) {
  const std::string from = "](../api/", own = page + ".md#";
  // Resuming two characters on skips the "](" just written.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + 2)) {
    bool self = text.compare(at + from.size(), own.size(), own) == 0;
    // The '#' stays: on page X, "](../api/X.md#A" becomes "](#A".
    text.replace(at, from.size() + (self ? own.size() - 1 : 0), "](");
  }
  return text;
}

// Built by appending: GCC 12 warns wrongly (-Wrestrict) of "\"" + text
// once it inlines it.
std::string QuotedCode(const std::string& text) {
  std::string quoted(1, '"');
  quoted += text;
  quoted += '"';
  size_t longest = 0, run = 0;
  for (char c : quoted) {
    run = c == '`' ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  // One backtick more than the longest run, so a``b gets three; the quotes keep its own backticks
  // off the fence.
  const std::string fence(longest + 1, '`');
  return fence + quoted + fence;
}

std::string DoubleText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "infinity" : "-infinity";
  char text[40];
  // Seventeen significant digits identify any double, so the last try reads back equal. 0.5 stops
  // at one digit, 12 at two.
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(text, sizeof text, "%.*g", precision, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  std::string out = text;
  // "12" becomes "12.0", while 100 stays "1e+02".
  if (out.find_first_of(".e") == std::string::npos) out += ".0";
  return out;
}

std::string Anchor(const std::string& heading) {
  std::string anchor;
  for (char c : heading) {
    // The cast matters because isalnum is undefined for negative chars.
    if (std::isalnum(static_cast<unsigned char>(c)))
      anchor += static_cast<char>(std::tolower(c));
    else if (c == ' ' || c == '-')
      anchor += '-';
  }
  return anchor;
}

}  // namespace ref::pages
