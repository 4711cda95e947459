/*
 * Builds the Markdown reference page of one plug-in from the records it registered with the host.
 * PageWriter groups the registrations into owners and members. If a descriptions folder is given,
 * it also reads the hand-written text and the example programs, checks text and records against
 * each other in both directions, and only then writes owner by owner. Members marked Mac-only are
 * called through Answers, so writing such a page runs plug-in code. A step that fails puts its
 * reason in the shared error string and returns false up to ApiPage; the caller's page is assigned
 * only once all steps have succeeded.
 */
#include "host/api_page.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "host/files.h"
#include "host/probe.h"

namespace ref {
namespace {

// ---------------------------------------------------------------------------
// Text

std::vector<std::string> SplitLines(const std::string& text) {
  // A newline at the end of the text adds no empty last line: "a\r\nb\n" gives "a" and "b", and an
  // empty text gives no lines at all.
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // Later steps compare whole lines, such as "' Output:", so a carriage return left over from a
    // CRLF file would make them miss.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// An empty line counts as blank too, since the search then finds nothing either.
bool IsBlank(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

bool StartsWith(const std::string& text, const std::string& prefix) {
  // compare cuts the count down to the length of the text, so a text shorter than the prefix is
  // simply unequal and nothing throws.
  return text.compare(0, prefix.size(), prefix) == 0;
}

// Lines [from, to) joined, without the blank lines at either end.
std::string Join(const std::vector<std::string>& lines, size_t from, size_t to) {
  while (from < to && IsBlank(lines[from])) ++from;
  while (to > from && IsBlank(lines[to - 1])) --to;
  // Each line gets its newline, the last one included. A range of blank lines gives "", which is
  // how Match recognizes a description without text.
  std::string text;
  for (size_t i = from; i < to; ++i) text += lines[i] + "\n";
  return text;
}

// Descriptions, examples and captured reports are small texts; a file this
// large is none of them.
constexpr uint64_t kMaxSourceBytes = 16u << 20;

// The file's text, or false with the reason in *error.
bool ReadFile(const std::string& path, std::string* text, std::string* error) {
  FileError why;
  if (ReadWholeText(path, kMaxSourceBytes, text, &why)) return true;
  *error = why.message;
  return false;
}

// Declarations go in code spans; none holds a backtick, but a bar would
// break a table row, so members are list items or headings, never cells.
std::string Code(const std::string& text) { return "`" + text + "`"; }

// A description's link targets "](../api/X" are "](X" on the page, which is
// in that folder.
std::string PageLinks(std::string line) {
  const std::string from = "](../api/";
  // The search goes on just behind the "](" that was put in, so several links on one line are all
  // changed: "](../api/X.md" becomes "](X.md".
  for (size_t at = line.find(from); at != std::string::npos; at = line.find(from, at + 2))
    line.replace(at, from.size(), "](");
  return line;
}

// The shortest text that reads back as the same double, with a decimal point
// so that it reads as one: 1.0, 0.5, 1e+20.
std::string DoubleText(double value) {
  // These two go first because the loop below cannot settle on NaN, which is unequal to itself,
  // and because the ".0" at the end would be added to their names.
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "infinity" : "-infinity";
  char text[40];
  // 17 significant digits are enough for a double to read back exactly, so the loop ends with a
  // faithful text. 0.1 stops at one digit, one third at sixteen.
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(text, sizeof text, "%.*g", precision, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  std::string out = text;
  // %g writes 1 without a point, so it becomes "1.0"; "0.5" and "1e+20" already read as
  // floating-point and stay as they are.
  if (out.find_first_of(".e") == std::string::npos) out += ".0";
  return out;
}

// GitHub's anchor of a heading made of letters, digits and blanks.
std::string Anchor(const std::string& heading) {
  // "Global methods" gives "global-methods". Characters other than letters, digits, blanks and
  // hyphens are dropped.
  std::string anchor;
  for (char c : heading) {
    // The cast matters: isalnum is undefined for a negative char, which a byte above 127 can be.
    if (std::isalnum(static_cast<unsigned char>(c)))
      anchor += static_cast<char>(std::tolower(c));
    else if (c == ' ' || c == '-')
      anchor += '-';
  }
  return anchor;
}

// ---------------------------------------------------------------------------
// The records, as a page groups them: owners (a class, an extension of a host
// class, a module, or all global methods together) and their members, each
// under the key that descriptions name it by.

struct Member {
  // A "### " heading must equal this text character by character. Shared methods carry a "shared "
  // prefix here, which Facts and Answers::OfMethod test to tell them from instance methods.
  std::string key;  // the declaration; "Name as Type" for a property; "event ..." for an event
  // OwnersOf sets exactly one of the next three pointers, and other code tells the kind of member
  // by which one is set. They point into the registrations given to OwnersOf, which must outlive
  // the member.
  const MethodRecord* method = nullptr;
  const PropertyRecord* property = nullptr;
  const EventRecord* event = nullptr;
  const Registration* record = nullptr;  // the registration that holds it
};

enum class OwnerKind { Class, Extension, Module, Globals };

// One "## " part of the page. The global methods of all Method registrations share one owner, so a
// single record cannot stand for them; each member's own record leads to its registration instead.
struct Owner {
  OwnerKind kind;
  std::string name;                      // "Global methods" for the globals
  const Registration* record = nullptr;  // nullptr for the globals
  std::vector<Member> members;
};

// This is both the heading on the page and the owner name that a "## " heading in the descriptions
// must use for global methods.
const char kGlobals[] = "Global methods";

std::string PropertyKey(const PropertyRecord& p) { return p.name + " as " + p.type; }

std::vector<Owner> OwnersOf(const std::vector<Registration>& registrations,
                            const std::string& plugin) {
  // Three lists, so that the page shows classes, then extensions, then modules, then the globals,
  // each group in registration order.
  std::vector<Owner> classes, extensions, modules;
  Owner globals{OwnerKind::Globals, kGlobals, nullptr, {}};
  for (const Registration& r : registrations) {
    if (r.plugin != plugin) continue;
    // A Method registration makes no owner of its own; its methods join the common globals owner.
    if (r.kind == RegistrationKind::Method) {
      for (const MethodRecord& m : r.methods)
        globals.members.push_back({m.declaration, &m, nullptr, nullptr, &r});
      continue;
    }
    Owner owner{OwnerKind::Class, r.name, &r, {}};
    if (r.kind == RegistrationKind::Extension) owner.kind = OwnerKind::Extension;
    if (r.kind == RegistrationKind::Module) owner.kind = OwnerKind::Module;
    // The order of these four loops is the order of the members on the page: properties, methods,
    // shared methods, events.
    for (const PropertyRecord& p : r.properties)
      owner.members.push_back({PropertyKey(p), nullptr, &p, nullptr, &r});
    for (const MethodRecord& m : r.methods)
      owner.members.push_back({m.declaration, &m, nullptr, nullptr, &r});
    for (const MethodRecord& m : r.sharedMethods)
      owner.members.push_back({"shared " + m.declaration, &m, nullptr, nullptr, &r});
    for (const EventRecord& e : r.events)
      owner.members.push_back({"event " + e.declaration, nullptr, nullptr, &e, &r});
    if (owner.kind == OwnerKind::Class) classes.push_back(owner);
    if (owner.kind == OwnerKind::Extension) extensions.push_back(owner);
    if (owner.kind == OwnerKind::Module) modules.push_back(owner);
  }
  std::vector<Owner> owners = classes;
  owners.insert(owners.end(), extensions.begin(), extensions.end());
  owners.insert(owners.end(), modules.begin(), modules.end());
  // Without this test a plug-in that has no global methods would get an empty part on its page,
  // and Match would demand a description of it.
  if (!globals.members.empty()) owners.push_back(globals);
  return owners;
}

// What the records say of a member beyond its declaration.
std::string Facts(const Member& m) {
  // The text stands in brackets behind a list item or, with a capital first letter, as a sentence
  // under a heading. An event has no facts and gives "".
  if (m.property != nullptr) {
    std::string facts = m.property->setter ? "property, assignable" : "property, read-only";
    if (m.property->group) facts += ", group \"" + *m.property->group + "\"";
    return facts;
  }
  // The setter is tested first, so a shared method that has one is listed as assignable.
  if (m.method != nullptr && m.method->setter != nullptr) return "assignable";
  if (m.method != nullptr && StartsWith(m.key, "shared ")) return "shared";
  return "";
}

// Shows the bare declaration, without the "shared " of the key; that a method is shared is left to
// Facts. With neither event nor method set, the member must be a property.
std::string MemberText(const Member& m) {
  if (m.event != nullptr) return "event " + Code(m.event->declaration);
  return Code(m.method ? m.method->declaration : PropertyKey(*m.property));
}

// ---------------------------------------------------------------------------
// Descriptions: DIR/<name>.md. Text up to the first "## " heading opens the
// page; "## OWNER" starts what is said of an owner, "### KEY" of one of its
// members. A heading ending in " (Mac only)" marks a Mac-only owner (each of
// its members is listed with its Windows answer) or member.

const char kMacOnly[] = " (Mac only)";

// What is said of one member. The key has lost its Mac-only mark, so it can be compared with
// Member::key directly.
struct Entry {
  std::string key;
  bool macOnly = false;
  std::string text;
  // The heading's line, counted from 1. Errors in the text below the heading are reported at this
  // line as well.
  int line = 0;
  bool matched = false;
};

struct Section {
  std::string owner;
  bool macOnly = false;
  std::string text;
  int line = 0;
  std::vector<Entry> entries;
  bool matched = false;
};

// Sections stay in file order, but the page follows the order of the owners, so moving a section
// in the file does not move it on the page.
struct Descriptions {
  std::string path;
  std::string intro;
  std::vector<Section> sections;
};

std::string Where(const std::string& path, int line) {
  return path + ":" + std::to_string(line) + ": ";
}

// A heading's key, without the Mac-only mark.
std::string Heading(const std::string& line, size_t level, bool* macOnly) {
  // The level is the length of the marker with its blank, 3 for "## " and 4 for "### ". Blanks at
  // the end go first, so that the mark is still found in front of them. "## Dock (Mac only)" gives
  // "Dock" with *macOnly true. The sizeof counts the closing zero, hence the - 1.
  std::string key = line.substr(level);
  while (!key.empty() && key.back() == ' ') key.pop_back();
  *macOnly = key.size() > sizeof kMacOnly - 1 &&
             key.compare(key.size() - (sizeof kMacOnly - 1), std::string::npos, kMacOnly) == 0;
  if (*macOnly) key.resize(key.size() - (sizeof kMacOnly - 1));
  return key;
}

bool ParseDescriptions(const std::string& path, const std::string& content, Descriptions* out,
                       std::string* error) {
  out->path = path;
  std::vector<std::string> lines = SplitLines(content);
  // Index of the first line not yet given to the intro, a section or an entry; it moves to the
  // line after each heading.
  size_t textStart = 0;
  // True inside a ``` block, where a line beginning with "## " is code and must not start a
  // section.
  bool fenced = false;
  // The text since the last heading goes to the intro, the section or the entry.
  auto close = [&](size_t end) {
    // The text goes to whatever was opened last, so close has to run before a new section or entry
    // is pushed; otherwise the new one would receive the text of the one before it.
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
    if (StartsWith(line, "## ")) {
      close(i);
      Section s;
      s.owner = Heading(line, 3, &s.macOnly);
      s.line = number;
      // Heading has removed the mark, so "## X" and "## X (Mac only)" count as the same owner and
      // the second is refused. This keeps FindSection unambiguous.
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
      // Only the entries of this section are compared; two owners may have members with the same
      // key.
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
  // No heading follows the last text, so it is stored here. In a file without headings, this makes
  // the whole text the intro.
  close(lines.size());
  return true;
}

// ---------------------------------------------------------------------------
// Examples: EXAMPLES/<name>/*.bas. The first lines say how the program runs:
//   ' plugins: lattice tidings     (required: the DLLs to load, in order)
//   ' options: --debug-mode        (optional: more plughost run options)
// The comment lines that follow are the example's caption on the page. The
// program ends with "' Output:" and one comment line per line it prints.

struct Example {
  std::string name;  // file name
  std::string path;
  std::vector<std::string> plugins;
  std::vector<std::string> options;
  std::string caption;
  std::string program;  // as shown: everything after the caption
  // Set when Expand places the example. A second placement is an error, and so is an example still
  // unset when the page is done.
  bool shown = false;
};

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

bool ParseExample(const std::string& path, const std::string& content, Example* out,
                  std::string* error) {
  out->path = path;
  std::vector<std::string> lines = SplitLines(content);
  // One index runs through the three parts in turn: the header lines, the caption, and then the
  // program up to the end of the file.
  size_t i = 0;
  bool hasPlugins = false;
  for (; i < lines.size(); ++i) {
    if (StartsWith(lines[i], "' plugins:")) {
      // 10 is the length of "' plugins:" and also of "' options:". "' plugins: lattice tidings"
      // gives the two words lattice and tidings. The header lines may come in either order, and a
      // repeated one replaces the earlier.
      out->plugins = Words(lines[i].substr(10));
      // A plugins line that names nothing counts as missing.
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
  // The caption stops at the first line that is not a comment. It also stops at "' Output:", or
  // the output of a program that has only comment lines would be taken for caption.
  for (; i < lines.size() && StartsWith(lines[i], "'") && lines[i] != "' Output:"; ++i) {
    std::string text = lines[i].substr(1);
    // Only one blank goes, so deeper indentation within the caption is kept.
    if (StartsWith(text, " ")) text.erase(0, 1);
    caption.push_back(text);
  }
  out->caption = Join(caption, 0, caption.size());
  // The line count stands for "not found", as no line has that index.
  size_t output = lines.size();
  // The loop does not stop at a match, so the last "' Output:" line starts the output block.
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
  // The range runs to the end of the file, so the page shows the output block along with the code.
  out->program = Join(lines, i, lines.size());
  return true;
}

bool ReadExamples(const std::string& folder, std::vector<Example>* out, std::string* error) {
  namespace fs = std::filesystem;
  // With an error code the filesystem calls report a missing or unreadable folder through their
  // result and do not throw.
  std::error_code ec;
  fs::path dir(WindowsPath(folder));
  if (!fs::is_directory(dir, ec)) return true;  // a plug-in without examples
  std::vector<std::string> names;
  // The extension is compared exactly, so a file ending in ".BAS" is passed over.
  for (const fs::directory_entry& e : fs::directory_iterator(dir, ec))
    if (e.path().extension() == ".bas") names.push_back(e.path().filename().string());
  // A directory is listed in no particular order. Sorting makes it predictable which of several
  // faulty examples is reported first.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    Example example;
    example.name = name;
    std::string path = folder + "/" + name, content;
    // The first file that cannot be read or parsed ends the work; the error already names the
    // reason.
    if (!ReadFile(path, &content, error)) return false;
    if (!ParseExample(path, content, &example, error)) return false;
    out->push_back(example);
  }
  return true;
}

std::string JoinWords(const std::vector<std::string>& words, const std::string& suffix) {
  std::string text;
  for (size_t i = 0; i < words.size(); ++i) {
    // The last word is joined with "and", the ones before it with commas: three names give
    // "`a.dll`, `b.dll` and `c.dll`".
    if (i > 0) text += i + 1 == words.size() ? " and " : ", ";
    text += Code(words[i] + suffix);
  }
  return text;
}

std::string ExampleText(const Example& e, const std::string& stem) {
  std::string text = "Example [" + Code(e.name) + "](../examples/" + stem + "/" + e.name +
                     "), run with " + JoinWords(e.plugins, ".dll");
  for (const std::string& option : e.options)
    text += option == "--debug-mode" ? " in debug mode" : " with " + Code(option);
  // A caption ends in a newline from Join, so one more makes the blank line in front of the code
  // block; without a caption both are written here.
  text += e.caption.empty() ? ":\n\n" : ": " + e.caption + "\n";
  return text + "```\n" + e.program + "```\n";
}

// ---------------------------------------------------------------------------
// Captured reports: a JSON document {"versions": [{"mode": M, "report": P}]}
// where each P is what plughost probe printed in the Windows version M.

std::string JsonValueText(const nlohmann::json& v) {
  // The text becomes a table cell. The get and at calls throw when a field is missing or of
  // another type, so this must be called where nlohmann exceptions are caught, as in ReportsText.
  if (v.is_null()) return "`Nil`";
  if (v.is_boolean()) return v.get<bool>() ? "`True`" : "`False`";
  if (v.is_number()) {
    double d = v.get<double>();
    // 9007199254740992 is 2 to the 53rd; below it, doubles hold each whole number exactly. So 3.0
    // is written as "3", while 0.5 goes on to DoubleText.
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
      // Pairs of digits are set apart by blanks: "0a1f" becomes "0A 1F". An odd digit at the end
      // is left out.
      std::string hex = v.at("hex").get<std::string>(), bytes;
      for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += (i ? " " : "") + std::string(1, static_cast<char>(std::toupper(hex[i]))) +
                 static_cast<char>(std::toupper(hex[i + 1]));
      return "bytes " + bytes;
    }
    std::string text = v.at("text").get<std::string>(), escaped;
    // A bare bar would end the table cell, so it is escaped.
    for (char c : text) escaped += c == '|' ? std::string("\\|") : std::string(1, c);
    return "\"" + escaped + "\"";
  }
  if (v.is_object() && v.contains("class")) return "a " + Code(v["class"].get<std::string>());
  // A value of no known shape is shown as its JSON text.
  return v.dump();
}

bool ReportsText(const std::string& path, std::string* out, std::string* error) {
  std::string content;
  if (!ReadFile(path, &content, error)) return false;
  const std::string malformed =
      path + ": not a {\"versions\": [{\"mode\": ..., \"report\": ...}]} document";
  // With exceptions turned off, a syntax error gives a discarded value. The tests below go from
  // the outside in, so "versions" is looked up only once it is known to exist.
  nlohmann::json doc = nlohmann::json::parse(content, nullptr, false);
  if (doc.is_discarded() || !doc.contains("versions") || !doc["versions"].is_array() ||
      doc["versions"].empty()) {
    *error = malformed;
    return false;
  }
  // Members in the first report's order; owner null (global methods) left
  // out: they answer what their module members answer.
  std::vector<std::string> members;
  // One per version, in file order; each becomes a row of the second table.
  std::vector<std::string> modes;
  std::map<std::string, std::vector<std::string>> answers;
  try {
    for (const nlohmann::json& version : doc["versions"]) {
      modes.push_back(version.value("mode", "?"));
      for (const nlohmann::json& r : version.at("report").at("results")) {
        if (r.at("owner").is_null()) continue;
        std::string member = r.at("member").get<std::string>();
        // This has to come before answers[member] below, which creates the map entry; afterwards
        // the member would look already known and be missing from the list.
        if (!answers.count(member)) members.push_back(member);
        const nlohmann::json& result = r.at("result");
        nlohmann::json value = result.value("value", nlohmann::json());
        // A program reads a nil string as "".
        answers[member].push_back(value.is_null() && result.value("type", "") == "string"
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
    // Only a member with one answer for each version, all of them equal, goes into the first
    // table. One that is absent from some version goes into the second even if its answers agree.
    const std::vector<std::string>& a = answers[m];
    bool all =
        a.size() == modes.size() &&
        std::all_of(a.begin(), a.end(), [&](const std::string& x) { return x == a.front(); });
    (all ? same : varying).push_back(m);
  }
  std::ostringstream text;
  text << "| Member | Answer in every version |\n|---|---|\n";
  for (const std::string& m : same)
    text << "| " << Code(m) << " | " << answers[m].front() << " |\n";
  // The second table is turned round: versions are rows and members are columns. For two members
  // the separator line is "|---|---|---|". It is left out when no answers differ.
  if (!varying.empty()) {
    text << "\n| Windows version |";
    for (const std::string& m : varying) text << " " << Code(m) << " |";
    text << "\n|---|";
    for (size_t i = 0; i < varying.size(); ++i) text << "---|";
    text << "\n";
    for (size_t v = 0; v < modes.size(); ++v) {
      text << "| " << modes[v] << " |";
      for (const std::string& m : varying) {
        const std::vector<std::string>& a = answers[m];
        text << " " << (v < a.size() ? a[v] : std::string("-")) << " |";
      }
      text << "\n";
    }
  }
  *out = text.str();
  return true;
}

// ---------------------------------------------------------------------------
// What a Mac-only member answers on Windows, from calling it as plughost
// probe does. Beyond the answer of a fresh receiver: whether an assignment
// sticks, and which of the receiver's own values a method changes (found by
// calling it again on a receiver whose assignable values were first set to
// samples, then comparing what it reads before and after).

const int32_t kSampleInteger = 7;
// 0.5 is exact in both float and double, so a Single reads back equal to its sample and no
// rounding is mistaken for a change.
const double kSampleReal = 0.5;
const char kSampleText[] = "sample";

// The types that ValueText and SameValue handle as plain numbers. No reference is attached to
// them, which is why Effects can make samples of them without releasing any.
bool IsScalar(Type t) {
  return t == Type::Integer || t == Type::Boolean || t == Type::Single || t == Type::Double ||
         t == Type::Color;
}

// A sample value of the type, one reference the caller's; Type::None when
// there is none to make.
Value Sample(Host& host, Type type, const std::string& typeName) {
  // The type name matters only for objects; the other types are told by the enum alone.
  switch (type) {
    case Type::Integer:
      return Value::Int(kSampleInteger);
    case Type::Color:
      return Value::Color(kSampleInteger);
    case Type::Boolean:
      return Value::Bool(true);
    case Type::Single:
      return Value::Single(static_cast<float>(kSampleReal));
    case Type::Double:
      return Value::Double(kSampleReal);
    case Type::String:
      return Value::String(host.NewString(kSampleText));
    case Type::Object: {
      // A registered class, else a host class such as folderitem.
      HostObject o = host.FindClass(typeName) != nullptr ? host.NewInstance(typeName)
                                                         : ExtensionReceiver(host, typeName);
      // If the host makes no object, the result has type None, and callers then leave out the
      // assignment test.
      return o ? Value::Object(o) : Value();
    }
    default:
      return Value();
  }
}

std::string ValueText(Host& host, const Value& v) {
  switch (v.type) {
    case Type::Integer:
      return Code(std::to_string(v.i));
    case Type::Color: {
      char text[16];
      // Six hex digits with leading zeros: the sample 7 reads "&c000007". The buffer also has room
      // for eight digits, should the high byte be set.
      std::snprintf(text, sizeof text, "&c%06X", static_cast<unsigned>(v.i));
      return Code(text);
    }
    case Type::Boolean:
      return Code(v.i ? "True" : "False");
    case Type::Single:
    case Type::Double:
      return Code(DoubleText(v.d));
    case Type::String:  // a program reads a nil string as ""
      if (v.ref == nullptr) return Code("\"\"");
      return Code("\"" + host.Utf8(v.str()) + "\"");
    case Type::Object:
      if (v.ref == nullptr) return Code("Nil");
      // Only the class can be put in words; which object it is does not show on the page.
      return "a new " + Code(host.ClassName(v.obj()));
    default:
      return "nothing";
  }
}

bool SameValue(Host& host, const Value& a, const Value& b) {
  // Values of different types are unequal even when their numbers agree.
  if (a.type != b.type) return false;
  switch (a.type) {
    case Type::Single:
    case Type::Double:
      return a.d == b.d;
    case Type::String:
      // A nil string equals only another nil string here, although ValueText shows nil and empty
      // alike.
      if (a.ref == nullptr || b.ref == nullptr) return a.ref == b.ref;
      return host.Bytes(a.str()) == host.Bytes(b.str());
    case Type::Object:
      // Two objects are the same only if they are one and the same reference; their contents are
      // not compared.
      return a.ref == b.ref;
    default:
      return a.i == b.i;
  }
}

// The properties an instance of the class has: its own and its
// super-classes'.
std::vector<std::pair<const Registration*, const PropertyRecord*>> PropertiesOf(
    Host& host, const Registration& r) {
  // Each property is paired with the registration that declares it, because host Get and Set are
  // given that one and not the class the search began from.
  std::vector<std::pair<const Registration*, const PropertyRecord*>> all;
  std::vector<const Registration*> classes = r.kind == RegistrationKind::Class
                                                 ? host.ClassChain(r.name)
                                                 : std::vector<const Registration*>{&r};
  for (const Registration* c : classes)
    for (const PropertyRecord& p : c->properties) all.push_back({c, &p});
  return all;
}

class Answers {
 public:
  // The texts this class makes are put behind "On Windows it " or ": " by WriteOwner, so they
  // begin with a verb: "reads", "answers", "sets", "does nothing".
  explicit Answers(Host& host) : host_(host) {}

  std::string Of(const Member& m) {
    if (m.property != nullptr) return OfProperty(m);
    if (m.method != nullptr) return OfMethod(m);
    // An event cannot be called for an answer; the empty text makes WriteOwner leave the sentence
    // out.
    return "";
  }

 private:
  std::string OfProperty(const Member& m) {
    const Registration& owner = *m.record;
    const PropertyRecord& p = *m.property;
    // Stays alive to the end of the method, since its result is compared again after the
    // assignment has been tried.
    ProbedCall fresh(host_, owner, p);
    std::string text = "reads " + ValueText(host_, fresh.result());
    // For a read-only property "when new" is a warning that the value may change later, so it is
    // added only if a method of the class is seen to change it.
    if (p.setter == nullptr) return text + (ChangedByAMethod(owner, p) ? " when new" : "");
    Value sample = Sample(host_, TypeFromName(p.type), p.type);
    if (sample.type == Type::None) return text + " when new";
    {
      ProbedCall assigned(host_, owner, p,
                          [&](HostObject receiver) { host_.Set(receiver, owner, p, sample); });
      const Value& read = assigned.result();
      // Say the property reads 0 when new and the sample is 7. Reading 7 back gives "reads `0`
      // when new; keeps what is assigned", 0 gives "reads `0`; assigning changes nothing", and 5
      // gives "reads `0` when new; assigning `7` reads back `5`".
      if (SameValue(host_, read, sample))
        text += " when new; keeps what is assigned";
      else if (SameValue(host_, read, fresh.result()))
        text += "; assigning changes nothing";
      else
        text += " when new; assigning " + ValueText(host_, sample) + " reads back " +
                ValueText(host_, read);
      // The field's own reference goes before the receiver does.
      if (sample.type == Type::String || sample.type == Type::Object)
        host_.Set(assigned.receiver(), owner, p, Value::Nil(sample.type));
    }
    // Gives back the one reference that Sample handed over. It comes after the inner block, so the
    // probed call that worked with the sample has ended first.
    host_.Release(sample);
    return text;
  }

  std::string OfMethod(const Member& m) {
    const Registration& owner = *m.record;
    const MethodRecord& method = *m.method;
    // Collects clauses that each begin with "; ". They follow the answer or the effects, whichever
    // the sentence ends with.
    std::string text;
    std::string answer;
    {
      ProbedCall fresh(host_, owner, method);
      // A method without a result leaves the answer empty, which chooses a different sentence
      // below.
      if (method.parsed.result != Type::None) answer = ValueText(host_, fresh.result());
      for (const std::string& message : fresh.messages()) text += "; shows \"" + message + "\"";
      // An assignment passes nothing but the value, so it is tried only on a method without
      // parameters, and only where there is a receiver to assign to.
      if (method.setter != nullptr && fresh.receiver() != nullptr && method.parsed.params.empty() &&
          method.parsed.result != Type::None)
        text += Assignment(owner, method, fresh.result());
    }
    std::string effects;
    // Effects reads properties from its receiver without testing it for null, so only instance
    // methods of a class may go there.
    if (owner.kind == RegistrationKind::Class && !StartsWith(m.key, "shared "))
      effects = Effects(owner, method);
    // The parts combine to, for example, "answers `0` and sets `Lasterror` to `-1`; shows "text"".
    // With neither answer nor effects the sentence becomes "does nothing", still followed by the
    // messages.
    if (answer.empty() && effects.empty()) return "does nothing" + text;
    if (answer.empty()) return effects + text;
    return "answers " + answer + (effects.empty() ? "" : " and " + effects) + text;
  }

  // An assignable member read after assigning a sample to it.
  std::string Assignment(const Registration& owner, const MethodRecord& method,
                         const Value& fresh) {
    Value sample = Sample(host_, method.parsed.result, method.parsed.resultName);
    // Without a sample nothing can be tried, and the sentence gets no clause about assigning.
    if (sample.type == Type::None) return "";
    std::string text;
    {
      ProbedCall assigned(host_, owner, method, [&](HostObject receiver) {
        host_.Assign(receiver, owner.name, method.declaration, sample);
      });
      if (SameValue(host_, assigned.result(), sample))
        text = "; keeps what is assigned";
      else if (SameValue(host_, assigned.result(), fresh))
        text = "; assigning changes nothing";
      else
        text = "; assigning " + ValueText(host_, sample) + " reads back " +
               ValueText(host_, assigned.result());
    }
    // As in OfProperty, the sample is released once the probed call has ended.
    host_.Release(sample);
    return text;
  }

  // Whether calling one of the class's own methods changes a read-only
  // scalar property (AddKey, a hot key's LastError).
  bool ChangedByAMethod(const Registration& owner, const PropertyRecord& p) {
    // Other types are not examined, so a read-only string or object property is reported without
    // "when new".
    if (!IsScalar(TypeFromName(p.type))) return false;
    for (const MethodRecord& method : owner.methods) {
      // Filled on the very receiver the method is about to act on, so that both readings come from
      // one object.
      Value before;
      ProbedCall call(host_, owner, method,
                      [&](HostObject receiver) { before = host_.Get(receiver, owner, p); });
      // One method that changes the value settles the question; the rest are then not called.
      if (call.receiver() != nullptr &&
          !SameValue(host_, before, host_.Get(call.receiver(), owner, p)))
        return true;
    }
    return false;
  }

  // "sets `Lasterror` to `-1`": the receiver's scalar values that the
  // method changes, on a receiver whose assignable ones hold samples first.
  std::string Effects(const Registration& owner, const MethodRecord& method) {
    auto properties = PropertiesOf(host_, owner);
    std::vector<Value> before;
    auto read = [&](HostObject receiver) {
      // A property that is not scalar gets an empty value as a placeholder, so that index i means
      // the same property in before, after and properties.
      std::vector<Value> values;
      for (const auto& [c, p] : properties)
        values.push_back(IsScalar(TypeFromName(p->type)) ? host_.Get(receiver, *c, *p) : Value());
      return values;
    };
    std::string text;
    // Without samples, a method that resets a value to its default would seem to do nothing. With
    // 7 stored first, a reset to 0 shows up as "sets `X` to `0`".
    ProbedCall primed(host_, owner, method, [&](HostObject receiver) {
      for (const auto& [c, p] : properties) {
        Type t = TypeFromName(p->type);
        // A read-only property cannot be given a sample; it takes part with the value it has on
        // the new receiver.
        if (p->setter != nullptr && IsScalar(t))
          host_.Set(receiver, *c, *p, Sample(host_, t, p->type));
      }
      // Read only after all samples are set, and read back rather than assumed, because a setter
      // need not keep exactly what it is given.
      before = read(receiver);
    });
    std::vector<Value> after = read(primed.receiver());
    for (size_t i = 0; i < properties.size(); ++i) {
      // Skips the placeholders as well as the values that the method left alone.
      if (before[i].type == Type::None || SameValue(host_, before[i], after[i])) continue;
      // Only the first change carries the verb: "sets `A` to `1`, `B` to `2`".
      text += (text.empty() ? "sets " : ", ") + Code(properties[i].second->name) + " to " +
              ValueText(host_, after[i]);
    }
    return text;
  }

  Host& host_;
};

// ---------------------------------------------------------------------------
// The page

class PageWriter {
 public:
  // Meant for a single Write: the output and the marks on shown examples build up in the object
  // and are not reset.
  PageWriter(Host& host, const std::string& plugin, const PageSources& sources)
      : host_(host), plugin_(plugin), sources_(sources), answers_(host) {
    // "lattice.dll" gives "lattice", which names the description file and the examples folder. A
    // name without a dot is kept whole, as substr then runs to the end.
    stem_ = plugin.substr(0, plugin.rfind('.'));
  }

  bool Write(std::string* page, std::string* error) {
    owners_ = OwnersOf(host_.Registrations(), plugin_);
    // Must be set before the first step that can call Fail, which writes through this pointer.
    error_ = error;
    // An empty folder name asks for the plain page. A folder that is given but lacks this
    // plug-in's file is an error instead.
    if (sources_.descriptions.empty()) return RecordsOnly(page);
    std::string path = sources_.descriptions + "/" + stem_ + ".md", content;
    std::string why;
    if (!ReadFile(path, &content, &why))
      return Fail(why + " (the descriptions of " + plugin_ + ")");
    if (!ParseDescriptions(path, content, &descriptions_, error)) return false;
    // With no examples folder the list stays empty, and a description that names an example then
    // fails in Expand.
    if (!sources_.examples.empty() &&
        !ReadExamples(sources_.examples + "/" + stem_, &examples_, error))
      return false;
    // Has to pass before anything is written, because WriteOwner uses the section of each owner
    // without testing for null.
    if (!Match()) return false;

    out_ << "# " << plugin_ << "\n\n";
    if (!Expand(descriptions_.intro, Where(descriptions_.path, 1))) return false;
    out_ << "Each declaration below is given exactly as " << Code(plugin_) << " registers it.";
    if (HasMacOnly())
      out_
          << " The Mac-only members stand for facilities of Mac OS X, so that one program runs on "
             "both systems; on Windows each answers the value listed with it, found by calling it.";
    out_ << "\n\n";
    // One or two owners need no table of contents; from three on, each gets a link to its heading.
    if (owners_.size() > 2) {
      for (const Owner& o : owners_) out_ << "- [" << o.name << "](#" << Anchor(o.name) << ")\n";
      out_ << "\n";
    }
    for (const Owner& o : owners_)
      if (!WriteOwner(o)) return false;
    // Possible only now, as the marks are set while the intro and the owners are expanded.
    for (const Example& e : examples_)
      if (!e.shown)
        return Fail(e.path + ": shown nowhere (no {{example " + e.name + "}} in " +
                    descriptions_.path + ")");
    *page = Finish(out_.str());
    return true;
  }

 private:
  bool Fail(const std::string& message) {
    *error_ = message;
    return false;
  }

  static std::string Finish(std::string text) {
    // Leaves exactly one of several newlines at the end: "a\n\n\n" becomes "a\n".
    while (text.size() > 1 && text[text.size() - 1] == '\n' && text[text.size() - 2] == '\n')
      text.pop_back();
    return text;
  }

  // Every owner and member described, every description about a registered
  // one.
  bool Match() {
    // The first loop catches descriptions of things that are not registered, such as a mistyped
    // key; the second catches registered things that nobody described.
    const std::string& path = descriptions_.path;
    for (Section& s : descriptions_.sections) {
      Owner* owner = FindOwner(s.owner);
      if (owner == nullptr)
        return Fail(Where(path, s.line) + plugin_ + " registers no class, extension or module \"" +
                    s.owner + "\"");
      s.matched = true;
      // The members of a Mac-only owner may go without text, so the owner itself has to explain
      // what they are for.
      if (s.macOnly && s.text.empty())
        return Fail(Where(path, s.line) + s.owner +
                    " is Mac-only: say in a paragraph what it is for");
      for (Entry& e : s.entries) {
        if (FindMember(*owner, e.key) == nullptr)
          return Fail(Where(path, e.line) + s.owner + " has no registered member \"" + e.key +
                      "\"");
        // A Mac-only member may have an empty text because its Windows answer is printed in any
        // case; other members would be left with a bare heading.
        if (!e.macOnly && !s.macOnly && e.text.empty())
          return Fail(Where(path, e.line) + "the description of " + s.owner + " member \"" + e.key +
                      "\" is empty");
      }
    }
    for (const Owner& o : owners_) {
      const Section* s = FindSection(o.name);
      if (s == nullptr)
        return Fail(path + ": no description of " + o.name + ", which " + plugin_ + " registers");
      // WriteOwner lists the members of such an owner from the records, so entries for them are
      // optional. For other owners this loop makes sure that FindEntry succeeds later.
      if (s->macOnly) continue;
      for (const Member& m : o.members)
        if (FindEntry(*s, m.key) == nullptr)
          return Fail(path + ": no description of " + o.name + " member \"" + m.key + "\"");
    }
    return true;
  }

  bool HasMacOnly() const {
    for (const Section& s : descriptions_.sections) {
      if (s.macOnly) return true;
      for (const Entry& e : s.entries)
        if (e.macOnly) return true;
    }
    return false;
  }

  Owner* FindOwner(const std::string& name) {
    for (Owner& o : owners_)
      if (o.name == name) return &o;
    return nullptr;
  }
  static const Member* FindMember(const Owner& o, const std::string& key) {
    for (const Member& m : o.members)
      if (m.key == key) return &m;
    return nullptr;
  }
  // Gives null when the owner has no section, which only Match has to handle; after it has passed,
  // each owner has one.
  const Section* FindSection(const std::string& owner) const {
    for (const Section& s : descriptions_.sections)
      if (s.owner == owner) return &s;
    return nullptr;
  }
  static const Entry* FindEntry(const Section& s, const std::string& key) {
    for (const Entry& e : s.entries)
      if (e.key == key) return &e;
    return nullptr;
  }

  // Hand-written text, with its {{example NAME}} and {{windows-reports FILE}}
  // lines replaced by what they name, and its links into the pages' own
  // folder (../api/X, as they resolve from the descriptions) made the page's.
  bool Expand(const std::string& text, const std::string& where) {
    for (const std::string& line : SplitLines(text)) {
      if (!StartsWith(line, "{{")) {
        out_ << PageLinks(line) << "\n";
        continue;
      }
      // "{{example a.bas}}" gives the words "example" and "a.bas". If "}}" is missing, the count
      // is huge and substr takes the rest of the line; the next test then refuses it. The line
      // starts with "{{", so "}}" is found at 2 or later and the subtraction cannot wrap.
      std::vector<std::string> words = Words(line.substr(2, line.find("}}") - 2));
      if (line.find("}}") == std::string::npos || words.size() != 2)
        return Fail(where + "cannot read \"" + line + "\"");
      if (words[0] == "example") {
        Example* e = FindExample(words[1]);
        if (e == nullptr)
          return Fail(where + "no example " + words[1] + " in " + sources_.examples + "/" + stem_);
        // Each example may stand in one place only, across the intro, the owners and the members.
        if (e->shown) return Fail(where + "example " + words[1] + " is shown twice");
        e->shown = true;
        out_ << ExampleText(*e, stem_);
      } else if (words[0] == "windows-reports") {
        std::string table;
        // The report file is looked for beside the descriptions. ReportsText fills in the error
        // itself, so Fail is not needed.
        if (!ReportsText(sources_.descriptions + "/" + words[1], &table, error_)) return false;
        out_ << table;
      } else {
        return Fail(where + "unknown \"" + line + "\"");
      }
    }
    // The blank line keeps the next heading or list apart from this text; an empty text adds
    // nothing.
    if (!text.empty()) out_ << "\n";
    return true;
  }

  // Gives a pointer that can be written through, since Expand marks the example as shown.
  Example* FindExample(const std::string& name) {
    for (Example& e : examples_)
      if (e.name == name) return &e;
    return nullptr;
  }

  void OwnerFacts(const Owner& o) {
    // Null for the global methods, so only the other three cases may read from it.
    const Registration* r = o.record;
    switch (o.kind) {
      case OwnerKind::Class:
        out_ << "Class. Super-class: " << (r->super ? Code(*r->super) : std::string("none"))
             << ". Instance data: " << r->dataSize << (r->dataSize == 1 ? " byte" : " bytes")
             << ".\n\n";
        break;
      case OwnerKind::Extension:
        out_ << "Members added to the host's " << Code(r->name) << " class.\n\n";
        break;
      case OwnerKind::Module:
        out_ << "Module: its members are called as " << Code(r->name + ".Name") << ".\n\n";
        break;
      case OwnerKind::Globals:
        out_ << "Called by name alone.\n\n";
        break;
    }
  }

  bool WriteOwner(const Owner& o) {
    // Not null once Match has passed, so this must not be called for owners that were not matched.
    const Section* s = FindSection(o.name);
    std::string where = Where(descriptions_.path, s->line);
    out_ << "## " << o.name << "\n\n";
    OwnerFacts(o);
    if (!Expand(s->text, where)) return false;
    // Described members under their own headings, then the Mac-only ones
    // (every member of a Mac-only owner), listed with their answers.
    std::vector<std::pair<const Member*, const Entry*>> listed;
    for (const Member& m : o.members) {
      const Entry* e = FindEntry(*s, m.key);
      // After Match, a missing entry is possible only under a Mac-only owner. The null test stands
      // first because the second one reads the entry.
      if (e == nullptr || e->macOnly || s->macOnly) {
        listed.push_back({&m, e});
        continue;
      }
      out_ << "### " << (m.event ? "Event " + Code(m.event->declaration) : MemberText(m)) << "\n\n";
      std::string facts = Facts(m);
      if (!facts.empty()) {
        // The facts are a sentence of their own here: "property, read-only" becomes "Property,
        // read-only."
        facts[0] = static_cast<char>(std::toupper(facts[0]));
        out_ << facts << ".\n\n";
      }
      if (!Expand(e->text, Where(descriptions_.path, e->line))) return false;
    }
    if (listed.empty()) return true;
    out_ << (s->macOnly ? "What each member answers on Windows:"
                        : "Mac-only members, with what each answers on Windows:")
         << "\n\n";
    for (const auto& [m, e] : listed) {
      std::string facts = Facts(*m);
      out_ << "- " << MemberText(*m) << (facts.empty() ? "" : " (" + facts + ")");
      // This calls the member through the host, several times for some members.
      std::string answer = answers_.Of(*m);
      // One paragraph: a list item's lines run together.
      std::string text = e ? e->text : "";
      while (!text.empty() && text.back() == '\n') text.pop_back();
      // The newlines at the end are already gone, or they would leave blanks before what follows.
      // "Opens it.\nTwice.\n" becomes "Opens it. Twice."
      std::replace(text.begin(), text.end(), '\n', ' ');
      // With the text "Opens it." and the answer "does nothing" the item ends in ": Opens it. On
      // Windows it does nothing."; without a text it ends in ": does nothing."
      if (!text.empty())
        out_ << ": " << text << (answer.empty() ? "" : " On Windows it " + answer + ".");
      else if (!answer.empty())
        out_ << ": " << answer << ".";
      out_ << "\n";
    }
    out_ << "\n";
    return true;
  }

  // No descriptions: every owner with its members, from the records alone.
  bool RecordsOnly(std::string* page) {
    // This way of writing calls no member and reads no file, and it has no step that can fail.
    out_ << "# " << plugin_ << "\n\n"
         << "Written from the records the plug-in registers with the host, in the order it "
            "registers them. Each declaration is given exactly as registered.\n\n";
    for (const Owner& o : owners_) {
      out_ << "## " << o.name << "\n\n";
      OwnerFacts(o);
      for (const Member& m : o.members) {
        std::string facts = Facts(m);
        out_ << "- " << MemberText(m) << (facts.empty() ? "" : " (" + facts + ")") << "\n";
      }
      out_ << "\n";
    }
    *page = Finish(out_.str());
    return true;
  }

  Host& host_;
  std::string plugin_;
  std::string stem_;
  PageSources sources_;
  Answers answers_;
  std::vector<Owner> owners_;
  Descriptions descriptions_;
  std::vector<Example> examples_;
  // Collects the page and is copied out only at the end, so a failure halfway leaves the caller's
  // page as it was.
  std::ostringstream out_;
  std::string* error_ = nullptr;
};

}  // namespace

bool ApiPage(Host& host, const std::string& plugin, const PageSources& sources, std::string* page,
             std::string* error) {
  // Each call gets a new writer, so no text or example mark carries over from one page to the
  // next.
  return PageWriter(host, plugin, sources).Write(page, error);
}

}  // namespace ref
