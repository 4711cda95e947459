// Text from outside (a picture file, a plug-in's declarations, names and
// strings, a program, a path) as plughost writes it where a person reads it:
// in an error line, a finding, a report. Each byte of a control character
// (U+0000 to U+001F, U+007F to U+009F) and each byte that is not part of valid
// UTF-8 is shown as \xHH, two lowercase hex digits; everything else, the
// backslash included, is written as it is. A quoted text so stays on its line
// and cannot steer the terminal, and escaping again changes nothing.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace ref {

// Bytes of the character at text[at] when it is valid UTF-8 and no control
// character, else 0.
size_t PlainCharacter(std::string_view text, size_t at);

// The text escaped, handed to put(const char* bytes, size_t count) in pieces;
// allocates nothing, for writers that must not (an exception filter, memory
// that just ran out).
template <class Put>
void WriteEscaped(std::string_view text, Put&& put) {
  static const char kHex[] = "0123456789abcdef";
  size_t start = 0, at = 0;
  while (at < text.size()) {
    if (size_t n = PlainCharacter(text, at)) {
      at += n;
      continue;
    }
    if (at > start) put(text.data() + start, at - start);
    const auto byte = static_cast<unsigned char>(text[at]);
    const char escape[4] = {'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
    put(escape, sizeof escape);
    start = ++at;
  }
  if (at > start) put(text.data() + start, at - start);
}

std::string Escaped(std::string_view text);

}  // namespace ref
