// Numbers as Str writes them and Val reads them, and UTF-8 by characters.
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "host/basic/syntax.h"

namespace ref::basic {
namespace {

// Shortest round-trip digits, in scientific form "d.ddde±x", laid out the
// way a reader expects a number: plain from 1e-6 (0.000001) up to, not
// including, 1e21, else with an exponent.
std::string Layout(const char* scientific, bool negative) {
  std::string s(scientific);
  size_t e = s.find('e');
  std::string digits;
  for (size_t i = 0; i < e; ++i)
    if (s[i] != '.') digits += s[i];
  // std::atoi accepts the sign and padding zeros that follow the e, so "e+03" gives 3 and "e-07"
  // gives -7.
  int exponent = std::atoi(s.c_str() + e + 1);
  int k = static_cast<int>(digits.size());
  int point = exponent + 1;  // digits before the decimal point
  std::string out = negative ? "-" : "";
  // 1500 arrives as "1.5e+03": digits "15", k 2, point 4, so two zeros are appended to make
  // "1500". 1e20 has point 21 and still lands here; 1e21 has point 22 and falls through to the
  // exponent form.
  if (k <= point && point <= 21) {
    out += digits;
    out.append(point - k, '0');
  } else if (0 < point && point <= 21) {
    // 12.5 arrives as "1.25e+01", so point is 2 and the digits split into "12" and "5" around the
    // dot.
    out.append(digits, 0, point).append(".").append(digits, point);
  } else if (-6 < point && point <= 0) {
    // 0.0015 arrives as "1.5e-03": point is -2, which puts two zeros between "0." and "15".
    out.append("0.").append(-point, '0').append(digits);
  } else {
    out += digits[0];
    // A single digit gets no dot, so 1e21 reads "1e+21" while 1.5e21 reads "1.5e+21".
    if (k > 1) out.append(".").append(digits, 1);
    out += exponent < 0 ? "e-" : "e+";
    out += std::to_string(exponent < 0 ? -exponent : exponent);
  }
  return out;
}

template <typename Real>
std::string RealText(Real value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  // Negative zero compares equal to 0 and is not below it, so only signbit can tell it apart.
  if (value == 0) return std::signbit(value) ? "-0" : "0";
  char buffer[64];
  // to_chars writes no terminator, so one byte of the buffer is held back for it. The magnitude
  // goes in without its sign because Layout adds the minus.
  auto end = std::to_chars(buffer, buffer + sizeof buffer - 1, std::fabs(value),
                           std::chars_format::scientific);
  *end.ptr = '\0';
  return Layout(buffer, value < 0);
}

}  // namespace

std::string IntegerText(int32_t value) { return std::to_string(value); }
std::string DoubleText(double value) { return RealText(value); }
std::string SingleText(float value) { return RealText(value); }

std::string ColorText(uint32_t value) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out = "&c";
  // Takes four bits at a time from the top, so there are eight digits with leading zeros kept:
  // 0xFF gives "&c000000FF".
  for (int shift = 28; shift >= 0; shift -= 4) out += digits[(value >> shift) & 15];
  return out;
}

// The number at the start of the text, after blanks: decimal, with a
// fraction and an exponent, or &h hex; 0 when there is none.
double ValOf(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i + 1 < text.size() && text[i] == '&' && (text[i + 1] == 'h' || text[i + 1] == 'H')) {
    uint64_t v = 0;
    for (i += 2; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i) {
      char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
      // The mask keeps the low 32 bits, so of a longer run of digits the last eight count. The
      // result is unsigned: &hFFFFFFFF is 4294967295, not -1.
      v = (v * 16 + static_cast<uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10)) & 0xFFFFFFFFu;
    }
    return static_cast<double>(v);
  }
  auto digit = [&](size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
  size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t firstDigit = i;
  while (digit(i)) ++i;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (digit(i)) ++i;
  }
  // No digit was seen: the text is empty, a bare sign, a lone dot or something else entirely.
  if (i == firstDigit || (i == firstDigit + 1 && text[firstDigit] == '.')) return 0.0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    // The exponent is taken only when a digit follows it, so "2e" and "2e+" both read as 2.
    if (digit(j)) {
      i = j;
      while (digit(i)) ++i;
    }
  }
  // strtod sees only the characters matched above, so forms it would accept by itself, such as
  // "inf" or "0x10", never reach it whole; "0x10" reads as 0.
  return std::strtod(text.substr(start, i - start).c_str(), nullptr);
}

std::u32string Codes(const std::string& utf8) {
  std::u32string out;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    int more = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (c >= 0xF8) more = 0;
    // Strips the length marker from the lead byte: 5 bits remain for a two-byte form, 4 for three
    // and 3 for four.
    char32_t code = more == 0 ? c : c & (0x3F >> more);
    // The whole sequence has to fit in the text before its continuation bytes are read.
    bool ok = i + more < utf8.size() || more == 0;
    for (int k = 1; ok && k <= more; ++k) {
      unsigned char d = static_cast<unsigned char>(utf8[i + k]);
      if ((d & 0xC0) != 0x80) ok = false;
      code = (code << 6) | (d & 0x3F);
    }
    if (!ok || (more == 0 && c >= 0x80)) {
      out += static_cast<char32_t>(c);  // not UTF-8: the byte stands for itself
      // Only one byte is skipped, so decoding resumes at the very next one, which may start a
      // valid character.
      ++i;
      continue;
    }
    out += code;
    i += more + 1;
  }
  return out;
}

// The inverse of Codes for well-formed text. A byte that Codes let stand for itself comes back as
// two: 0xFF becomes C3 BF.
std::string Utf8Of(const std::u32string& codes) {
  std::string out;
  for (char32_t c : codes) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::u32string Folded(const std::string& utf8) { return Codes(Lower(utf8)); }

}  // namespace ref::basic
