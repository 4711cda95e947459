/*
 * Turns the hand-written and recorded inputs of a page into structures and Markdown.
 * ParseDescriptions cuts a description file into intro, sections and entries; SplitEntry then
 * divides the text of one entry into fields and prose, and FirstSentence takes the summary off
 * that prose. ReadExamples passes each example file of a folder through ParseExample, while
 * ReportsText works alone and makes tables from a JSON report. The parsers add to the lists they
 * are given and may leave them partly filled on failure, so callers should pass fresh structures
 * and drop them when the result is false.
 */
#include "host/pages/sources.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "host/files.h"
#include "host/pages/text.h"

namespace ref::pages {
namespace {

// The leading blank belongs to the mark, so cutting the mark off leaves no blank at the end of the
// key. The array size counts the terminating null, hence the sizeof minus 1 below.
const char kMacOnly[] = " (Mac only)";

// A heading's key, without the Mac-only mark.
std::string Heading(const std::string& line, size_t level, bool* macOnly) {
  // `level` is the length of the prefix with its blank, 3 for "## " and 4 for "### ". Trailing
  // blanks go before the mark is looked for: "## Gyre (Mac only)  " gives "Gyre" with macOnly
  // true.
  std::string key = line.substr(level);
  while (!key.empty() && key.back() == ' ') key.pop_back();
  *macOnly = key.size() > sizeof kMacOnly - 1 &&
             key.compare(key.size() - (sizeof kMacOnly - 1), std::string::npos, kMacOnly) == 0;
  if (*macOnly) key.resize(key.size() - (sizeof kMacOnly - 1));
  return key;
}

// The text of one table cell. The at() and get() calls throw when a field is missing or of another
// type; ReportsText catches that and reports the document as malformed.
std::string JsonValueText(const nlohmann::json& v) {
  if (v.is_null()) return "`Nil`";
  if (v.is_boolean()) return v.get<bool>() ? "`True`" : "`False`";
  if (v.is_number()) {
    double d = v.get<double>();
    // Whole numbers below 2^53, where a double still holds every integer exactly, print without a
    // fraction: 3.0 becomes "3". The rest goes to DoubleText.
    if (d == std::floor(d) && std::fabs(d) < 9007199254740992.0) {
      char text[32];
      std::snprintf(text, sizeof text, "%.0f", d);
      return text;
    }
    return DoubleText(d);
  }
  if (v.is_string()) return v.get<std::string>();  // "nan", "inf"
  if (v.is_object() && v.contains("hex")) {
    // Raw bytes (no text encoding) as hex, texts quoted.
    if (v.value("encoding", 0) == 0xFFFF) {
      std::string hex = v.at("hex").get<std::string>(), bytes;
      // Two digits make a byte, so "0aff" becomes "0A FF"; a single digit left at the end is
      // dropped.
      for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        if (i > 0) bytes += ' ';
        bytes += static_cast<char>(std::toupper(hex[i]));
        bytes += static_cast<char>(std::toupper(hex[i + 1]));
      }
      return "bytes " + bytes;
    }
    std::string text = v.at("text").get<std::string>(), escaped;
    // A bare "|" would end the table cell, even inside a code span.
    for (char c : text) escaped += c == '|' ? std::string("\\|") : std::string(1, c);
    return QuotedCode(escaped);
  }
  if (v.is_object() && v.contains("class")) return "a " + Code(v["class"].get<std::string>());
  // Any other shape is shown as its JSON source.
  return v.dump();
}

}  // namespace

bool ParseDescriptions(const std::string& path, const std::string& content, Descriptions* out,
                       std::string* error) {
  out->path = path;
  std::vector<std::string> lines = SplitLines(content);
  size_t textStart = 0;
  // Inside a ``` fence a line that looks like a heading is plain text, so sample code may contain
  // "## ".
  bool fenced = false;
  // The text since the last heading goes to the intro, the section or the entry.
  auto close = [&](size_t end) {
    // The target is whatever was pushed last. So close must run before the new section or entry is
    // pushed, or the text would land under the wrong heading.
    std::string text = Join(lines, textStart, end);
    if (out->sections.empty())
      out->intro = text;
    else if (out->sections.back().entries.empty())
      out->sections.back().text = text;
    else
      out->sections.back().entries.back().text = text;
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (StartsWith(line, "```")) fenced = !fenced;
    if (fenced) continue;
    int number = static_cast<int>(i) + 1;
    // "### " does not match here, as its third character is "#" and not a blank.
    if (StartsWith(line, "## ")) {
      close(i);
      Section s;
      s.owner = Heading(line, 3, &s.macOnly);
      s.line = number;
      // Keys are compared without the mark, so "## X" and "## X (Mac only)" count as the same
      // owner.
      for (const Section& other : out->sections)
        if (other.owner == s.owner) {
          *error = Where(path, number) + "a second description of " + s.owner;
          return false;
        }
      out->sections.push_back(s);
      textStart = i + 1;
    } else if (StartsWith(line, "### ")) {
      if (out->sections.empty()) {
        *error = Where(path, number) + "a member heading before any \"## \" owner heading";
        return false;
      }
      close(i);
      Entry e;
      e.key = Heading(line, 4, &e.macOnly);
      e.line = number;
      Section& s = out->sections.back();
      // Member keys need to be unique within their section only; two owners may each describe a
      // member of the same name.
      for (const Entry& other : s.entries)
        if (other.key == e.key) {
          *error = Where(path, number) + "a second description of " + s.owner + " member \"" +
                   e.key + "\"";
          return false;
        }
      s.entries.push_back(e);
      textStart = i + 1;
    }
  }
  // The last block has no heading after it to close it.
  close(lines.size());
  return true;
}

std::string FirstSentence(const std::string& text, std::string* rest) {
  // Set first, so that every return of "" below leaves the caller the whole text as the rest.
  if (rest) *rest = text;
  size_t start = text.find_first_not_of(" \n");
  if (start == std::string::npos) return "";
  char first = text[start];
  // Text that opens with another character, such as a table row or a "- " list, has no summary
  // sentence.
  if (!(std::isalnum(static_cast<unsigned char>(first)) || first == '`' || first == '"' ||
        first == '*' || first == '('))
    return "";
  if (StartsWith(text.substr(start), "{{")) return "";
  // A sentence ends at a full stop followed by a blank or the paragraph's end,
  // outside code spans and brackets, and not in "e.g." or "i.e.".
  size_t end = std::string::npos;
  // With these two, "Opens a file (see a.b). Then" ends at the stop after the bracket, and the
  // stop in a code span such as `a.b` is passed over.
  bool code = false;
  int depth = 0;
  for (size_t i = start; i < text.size(); ++i) {
    char c = text[i];
    if (c == '`') code = !code;
    if (code) continue;
    if (c == '(' || c == '[') ++depth;
    // Held at zero, so that a stray closing bracket does not hide the stops that follow it.
    if ((c == ')' || c == ']') && depth > 0) --depth;
    if (c == '\n' && i + 1 < text.size() && text[i + 1] == '\n') break;  // the paragraph ends
    if (c == '.' && depth == 0 &&
        (i + 1 == text.size() || text[i + 1] == ' ' || text[i + 1] == '\n')) {
      // At the last stop of "e.g." the text before it ends in "e.g". The inner stop is no
      // candidate, because a letter follows it.
      std::string before = text.substr(start, i - start);
      if (before.size() >= 3 && (before.compare(before.size() - 3, 3, "e.g") == 0 ||
                                 before.compare(before.size() - 3, 3, "i.e") == 0))
        continue;
      end = i + 1;
      break;
    }
  }
  if (end == std::string::npos) return "";
  std::string sentence = text.substr(start, end - start);
  // A sentence wrapped over several source lines becomes one line.
  std::replace(sentence.begin(), sentence.end(), '\n', ' ');
  if (rest) {
    size_t next = text.find_first_not_of(" \n", end);
    *rest = next == std::string::npos ? "" : text.substr(next);
  }
  return sentence;
}

bool SplitEntry(const std::string& text, const std::vector<std::string>& names,
                const std::string& where, EntryParts* out, std::string* error) {
  std::vector<std::string> lines = SplitLines(text);
  // The key of a field line: "- `name`: text" and "- name: text" both give "name". Any other line
  // gives "".
  auto keyOf = [&](const std::string& line) -> std::string {
    if (!StartsWith(line, "- ")) return "";
    size_t colon = line.find(": ");
    if (colon == std::string::npos) return "";
    std::string key = line.substr(2, colon - 2);
    if (key.size() > 2 && key.front() == '`' && key.back() == '`') key = key.substr(1, key.size() - 2);
    return key;
  };
  auto known = [&](const std::string& key) {
    return key == "Result" || key == "See also" ||
           std::find(names.begin(), names.end(), key) != names.end();
  };
  size_t i = 0;
  // The first line decides. Unless it is a known field the whole text is prose, so a description
  // may open with an ordinary list; once fields have begun, each line up to the next blank one
  // must be a field or a continuation.
  if (!lines.empty() && known(keyOf(lines[0]))) {
    for (; i < lines.size() && !IsBlank(lines[i]); ++i) {
      // A line indented by two blanks continues the field above and is joined to it with one
      // blank.
      if (StartsWith(lines[i], "  ") && !out->fields.empty()) {
        out->fields.back().text += ' ';
        out->fields.back().text += lines[i].substr(lines[i].find_first_not_of(' '));
        continue;
      }
      std::string key = keyOf(lines[i]);
      if (!known(key)) {
        *error = where + "\"" + lines[i] + "\" is no field: give a parameter, Result or See also";
        return false;
      }
      for (const Field& f : out->fields)
        if (f.key == key) {
          *error = where + "a second field " + key;
          return false;
        }
      out->fields.push_back({key, lines[i].substr(lines[i].find(": ") + 2)});
    }
  }
  // `i` is at the blank line that ended the fields, or still 0 when there were none.
  out->prose = Join(lines, i, lines.size());
  out->summary = FirstSentence(out->prose, &out->rest);
  return true;
}

bool ParseExample(const std::string& path, const std::string& content, Example* out,
                  std::string* error) {
  out->path = path;
  std::vector<std::string> lines = SplitLines(content);
  size_t i = 0;
  bool hasPlugins = false;
  // The two header lines may come in either order, and the first line that is neither ends the
  // header. Both prefixes are 10 characters long, which is the offset of the words after them.
  for (; i < lines.size(); ++i) {
    if (StartsWith(lines[i], "' plugins:")) {
      out->plugins = Words(lines[i].substr(10));
      hasPlugins = !out->plugins.empty();
    } else if (StartsWith(lines[i], "' options:")) {
      out->options = Words(lines[i].substr(10));
    } else {
      break;
    }
  }
  if (!hasPlugins) {
    *error = path + ": the first line must name the plug-ins it loads (' plugins: NAME...)";
    return false;
  }
  std::vector<std::string> caption;
  // The comment lines directly after the header form the caption, up to the first line of code or
  // the output marker.
  for (; i < lines.size() && StartsWith(lines[i], "'") && lines[i] != "' Output:"; ++i) {
    std::string text = lines[i].substr(1);
    if (StartsWith(text, " ")) text.erase(0, 1);
    caption.push_back(text);
  }
  out->caption = Join(caption, 0, caption.size());
  size_t output = lines.size();
  // The last marker counts; an earlier one stays part of the program. `output` equal to the line
  // count means that none was found.
  for (size_t j = i; j < lines.size(); ++j)
    if (lines[j] == "' Output:") output = j;
  if (output == lines.size()) {
    *error = path + ": no \"' Output:\" block with the output the program prints";
    return false;
  }
  for (size_t j = output + 1; j < lines.size(); ++j)
    if (!StartsWith(lines[j], "'") && !IsBlank(lines[j])) {
      *error = Where(path, static_cast<int>(j) + 1) +
               "only output lines (' TEXT) may follow \"' Output:\"";
      return false;
    }
  out->program = Join(lines, i, output);
  // Each output line as printed ("'" and a blank line an empty one), up to
  // the last that is not blank.
  size_t end = lines.size();
  while (end > output + 1 && IsBlank(lines[end - 1])) --end;
  out->output.clear();
  for (size_t j = output + 1; j < end; ++j) {
    std::string text = IsBlank(lines[j]) ? std::string() : lines[j].substr(1);
    // One blank is removed at most, so printed indentation survives: "'   x" yields "  x".
    if (StartsWith(text, " ")) text.erase(0, 1);
    out->output += text + "\n";
  }
  return true;
}

bool ReadExamples(const std::string& folder, std::vector<Example>* out, std::string* error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path dir(WindowsPath(folder));
  if (!fs::is_directory(dir, ec)) return true;  // a plug-in without examples
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(dir, ec))
    if (e.path().extension() == ".bas") names.push_back(e.path().filename().string());
  // A directory iterator promises no order; sorting keeps the examples in the same order on each
  // run. It goes by character, so "10.bas" precedes "2.bas".
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    Example example;
    example.name = name;
    std::string path = folder + "/" + name, content;
    if (!ReadSource(path, &content, error)) return false;
    if (!ParseExample(path, content, &example, error)) return false;
    out->push_back(example);
  }
  return true;
}

bool ReportsText(const std::string& path, std::string* out, std::string* error) {
  std::string content;
  if (!ReadSource(path, &content, error)) return false;
  const std::string malformed =
      path + ": not a {\"versions\": [{\"mode\": ..., \"report\": ...}]} document";
  // With exceptions turned off a syntax error gives a discarded value, which the next test
  // catches.
  nlohmann::json doc = nlohmann::json::parse(content, nullptr, false);
  if (doc.is_discarded() || !doc.contains("versions") || !doc["versions"].is_array() ||
      doc["versions"].empty()) {
    *error = malformed;
    return false;
  }
  // Members in the first report's order; owner null (global methods) left
  // out: they answer what their module members answer.
  std::vector<std::string> members;
  std::vector<std::string> modes;
  std::map<std::string, std::vector<std::string>> answers;
  try {
    for (const nlohmann::json& version : doc["versions"]) {
      // The index of this version's row, equal to the number of versions read before it.
      size_t v = modes.size();
      modes.push_back(version.value("mode", "?"));
      for (const nlohmann::json& r : version.at("report").at("results")) {
        if (r.at("owner").is_null()) continue;
        std::string member = r.at("member").get<std::string>();
        // Tested before answers[member] below creates the entry. A member that first appears in a
        // later report goes to the end of the list.
        if (!answers.count(member)) members.push_back(member);
        const nlohmann::json& result = r.at("result");
        nlohmann::json value = result.value("value", nlohmann::json());
        // Each answer in its version's row: "-" where a report lacks the member.
        std::vector<std::string>& a = answers[member];
        // A member first seen in the third version has v = 2 and gets "-" twice before its answer.
        // If one report lists a member twice, the resize drops the earlier answer and the later
        // one stands.
        a.resize(v, "-");
        // A program reads a nil string as "".
        a.push_back(value.is_null() && result.value("type", "") == "string"
                        ? "`\"\"`"
                        : JsonValueText(value));
      }
    }
  } catch (const nlohmann::json::exception&) {  // a field missing or of another type
    *error = malformed;
    return false;
  }
  std::vector<std::string> same, varying;
  for (const std::string& m : members) {
    std::vector<std::string>& a = answers[m];
    // Fills in the versions after the last one that had the member. Now every row is as long as
    // modes, which the indexing by version below needs.
    a.resize(modes.size(), "-");
    // A "-" counts as an answer of its own, so a member that one version lacks goes to the varying
    // table.
    bool all = std::all_of(a.begin(), a.end(), [&](const std::string& x) { return x == a.front(); });
    (all ? same : varying).push_back(m);
  }
  std::ostringstream text;
  // Captured on one machine under Wine, set to report each version in turn:
  // the headings say so, so that no row reads as a machine of its own.
  text << "| Member | Answer at every Windows version Wine reported |\n|---|---|\n";
  for (const std::string& m : same)
    text << "| " << Code(m) << " | " << answers[m].front() << " |\n";
  if (!varying.empty()) {
    text << "\n| Windows version Wine reported |";
    for (const std::string& m : varying) text << " " << Code(m) << " |";
    text << "\n|---|";
    for (size_t i = 0; i < varying.size(); ++i) text << "---|";
    text << "\n";
    // The second table is turned round: versions are the rows and members the columns.
    for (size_t v = 0; v < modes.size(); ++v) {
      text << "| " << modes[v] << " |";
      for (const std::string& m : varying) {
        text << " " << answers[m][v] << " |";
      }
      text << "\n";
    }
  }
  *out = text.str();
  return true;
}

}  // namespace ref::pages
