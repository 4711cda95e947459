/*
 * Checks the text of option values and binds the options to the caller's variables. A check
 * answers an empty string for a good value and otherwise the reason as one line, which is what
 * CLI11 expects of a validator. CLI11 runs the check on the raw text before it converts and stores
 * the value, so the checks here decide what is accepted. Colours stay text in the variable, and
 * ColourValue converts them later, relying on CheckColour having passed. The variables must
 * outlive the parse, since the options keep references to them.
 */
#include "host/plughost/options.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

namespace plughost {
namespace {

// Both macros reduce an entry to its name as a string, so the table follows the .def file, and an
// entry added there is accepted by --without with no change here.
const char* const kHostEntries[] = {
#define HOST_ENTRY(result, name, params, args, neutral) #name,
#define HOST_VOID_ENTRY(name, params, args) #name,
#include "frame/host_entries.def"
#undef HOST_ENTRY
#undef HOST_VOID_ENTRY
};

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// Tests the half-open range from..to. An empty range is false, which is how a lone "+" or "-" is
// refused as an integer.
bool AllDigits(const std::string& text, size_t from, size_t to, bool hex = false) {
  if (from >= to) return false;
  for (size_t i = from; i < to; ++i) {
    // The character functions are undefined for negative values, which a plain char from UTF-8
    // text can hold.
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (!(hex ? std::isxdigit(c) : std::isdigit(c))) return false;
  }
  return true;
}

// Edits that turn a into b, letter case aside: the closest name is the one
// a slip of the keyboard most likely came from.
size_t Distance(const std::string& a, const std::string& b) {
  // One row of the edit table is enough: row[j] is the cost of turning the letters of a read so
  // far into the first j letters of b. Before any letter is read that takes j insertions.
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    // Keeps the previous row's value for j - 1, which row[j - 1] no longer holds once it is
    // overwritten.
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t above = row[j];
      bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                  std::tolower(static_cast<unsigned char>(b[j - 1]));
      // The three choices are dropping a letter of a, inserting one of b, and keeping or
      // replacing. "cat" to "Cart" costs 1: the case of C is free and r is inserted.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

// Scans by hand because strtod would also take leading spaces, hex and "infinity". ".5", "5." and
// "-1e3" pass; "." and "+inf" do not.
std::string CheckNumber(const std::string& text) {
  const char* kinds = "a decimal number, nan, inf or -inf";
  if (text.empty()) return std::string("the value is empty; give ") + kinds;
  if (text == "nan" || text == "inf" || text == "-inf") return "";
  // [+-] digits [. digits] [e [+-] digits], with digits on one side of the point at least.
  size_t i = 0, n = text.size();
  if (text[i] == '+' || text[i] == '-') ++i;
  size_t intStart = i;
  while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  bool digits = i > intStart;
  if (i < n && text[i] == '.') {
    size_t fracStart = ++i;
    while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    digits = digits || i > fracStart;
  }
  // An exponent needs digits of its own, so "1e" and "1e+" clear the flag and are refused.
  if (digits && i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    size_t expStart = i;
    while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    if (i == expStart) digits = false;
  }
  // Text left over after the number is caught by i != n: for "12px" the scan stops at 2 of 4.
  if (!digits || i != n) return Quoted(text) + " is not " + kinds;
  return "";
}

std::string CheckInteger(const std::string& text, int64_t min, int64_t max) {
  std::string range = "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
  if (text.empty()) return "the value is empty; give " + range;
  size_t start = text[0] == '+' || text[0] == '-' ? 1 : 0;
  if (!AllDigits(text, start, text.size())) return Quoted(text) + " is not " + range;
  // Past 18 digits it is out of any range asked for here.
  bool huge = text.size() - start > 18;
  // Eighteen digits always fit in 64 bits, so strtoll cannot overflow here, and longer texts are
  // never converted.
  long long value = huge ? 0 : std::strtoll(text.c_str(), nullptr, 10);
  if (huge || value < min || value > max) return Quoted(text) + " is not " + range;
  return "";
}

// The prefix counts only in lower case and with something after it. "0x" alone is read as plain
// digits and fails on the x, as "0X10" does on the X.
std::string CheckColour(const std::string& text) {
  const char* kinds = "0x and one to eight hex digits, or the digits alone";
  if (text.empty()) return std::string("the value is empty; give ") + kinds;
  size_t start = text.size() > 2 && text[0] == '0' && text[1] == 'x' ? 2 : 0;
  if (text.size() - start > 8 || !AllDigits(text, start, text.size(), true))
    return Quoted(text) + " is not " + kinds;
  return "";
}

// Expects text that CheckColour accepted, and skips the prefix by the same rule. Eight hex digits
// at most fit in 32 bits; "0xFF8000" gives 16744448.
uint32_t ColourValue(const std::string& text) {
  size_t start = text.size() > 2 && text[0] == '0' && text[1] == 'x' ? 2 : 0;
  return static_cast<uint32_t>(std::strtoul(text.c_str() + start, nullptr, 16));
}

// The match is exact but Distance ignores case, so a name wrong only in its case has distance 0
// and is offered as the closest. On a tie the earlier entry in the table stays.
std::string CheckEntryName(const std::string& text) {
  const char* closest = nullptr;
  size_t best = 0;
  for (const char* entry : kHostEntries) {
    if (text == entry) return "";
    size_t d = Distance(text, entry);
    if (closest == nullptr || d < best) {
      closest = entry;
      best = d;
    }
  }
  if (text.empty()) return "the value is empty; give the name of a host entry";
  return "no host entry is named " + Quoted(text) + "; the closest is " + closest;
}

// The text is captured by copy, because the returned function outlives the argument.
std::function<std::string(const std::string&)> CheckNotEmpty(const std::string& what) {
  return [what](const std::string& text) {
    return text.empty() ? "the value is empty; give " + what : std::string();
  };
}

CLI::Option* AddNumberOption(CLI::App* command, const std::string& name, double* value,
                             const std::string& help, bool positive) {
  return command->add_option(name, *value, help)->check([positive](const std::string& text) {
    std::string why = CheckNumber(text);
    // Written as not above 0 because every comparison with nan is false; a test for <= 0 would let
    // nan through.
    if (why.empty() && positive && !(std::strtod(text.c_str(), nullptr) > 0))
      why = Quoted(text) + " is not above 0";
    return why;
  });
}

// The range is given in 64 bits but the value is stored in 32, so min and max must lie within
// int32_t.
CLI::Option* AddIntegerOption(CLI::App* command, const std::string& name, int32_t* value,
                              int64_t min, int64_t max, const std::string& help) {
  return command->add_option(name, *value, help)->check([min, max](const std::string& text) {
    return CheckInteger(text, min, max);
  });
}

CLI::Option* AddColourOption(CLI::App* command, const std::string& name, std::string* value,
                             const std::string& help) {
  return command->add_option(name, *value, help)->check(CheckColour);
}

// The choices are copied into the check and compared exactly, case included. A refusal lists them
// in the order given, such as "32, 24, kind5 or opaque".
CLI::Option* AddChoiceOption(CLI::App* command, const std::string& name, std::string* value,
                             const std::vector<std::string>& choices, const std::string& help) {
  return command->add_option(name, *value, help)->check([choices](const std::string& text) {
    if (std::find(choices.begin(), choices.end(), text) != choices.end()) return std::string();
    std::string list;
    for (size_t i = 0; i < choices.size(); ++i)
      list += (i == 0 ? "" : i + 1 == choices.size() ? " or " : ", ") + choices[i];
    return (text.empty() ? std::string("the value is empty") : Quoted(text) + " is not one of them") +
           "; give " + list;
  });
}

}  // namespace plughost
