#include "host/escape.h"

namespace ref {

size_t PlainCharacter(std::string_view text, size_t at) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char b = byte(at);
  if (b < 0x80) return b >= 0x20 && b != 0x7F ? 1 : 0;
  // The lead byte gives the length and the range of the second byte, which
  // excludes overlong forms, surrogates and what lies past U+10FFFF.
  size_t length;
  unsigned char low = 0x80, high = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) length = 2;
  else if (b == 0xE0) length = 3, low = 0xA0;
  else if (b == 0xED) length = 3, high = 0x9F;
  else if (b >= 0xE1 && b <= 0xEF) length = 3;
  else if (b == 0xF0) length = 4, low = 0x90;
  else if (b == 0xF4) length = 4, high = 0x8F;
  else if (b >= 0xF1 && b <= 0xF3) length = 4;
  else return 0;
  if (text.size() - at < length) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (size_t i = 2; i < length; ++i)
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  if (b == 0xC2 && byte(at + 1) <= 0x9F) return 0;  // U+0080 to U+009F: controls
  return length;
}

std::string Escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  WriteEscaped(text, [&](const char* bytes, size_t count) { out.append(bytes, count); });
  return out;
}

}  // namespace ref
