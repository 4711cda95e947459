// How the tests write what they compare into a failure message: bytes and
// words in hex, byte strings with the unprintable bytes escaped, and host
// values by their type, so that every suite's messages read alike.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"

namespace test_support {

// Bytes in hex as the host library shows them ("0a5b").
using ref::HexBytes;
inline std::string HexBytes(const std::vector<uint8_t>& bytes) {
  return HexBytes(bytes.data(), bytes.size());
}

// "0xc00000": a word as Windows headers write its bits.
inline std::string HexWord(uint32_t word) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(word));
  return text;
}

// Printable ASCII as it is, every other byte as \xAB.
inline std::string Escaped(std::string_view bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  return out;
}

// "integer -1", "boolean false", "double 0.25", "nil string", "object at
// 0x...": a value as its type reads, a reference by its identity.
inline std::string Show(const ref::Value& v) {
  char text[64];
  switch (v.type) {
    case ref::Type::None: return "nothing";
    case ref::Type::Integer: return "integer " + std::to_string(v.i);
    case ref::Type::Color: return "color " + HexWord(static_cast<uint32_t>(v.i));
    case ref::Type::Boolean: return v.i ? "boolean true" : "boolean false";
    case ref::Type::Single:
      std::snprintf(text, sizeof text, "single %.9g", v.d);
      return text;
    case ref::Type::Double:
      std::snprintf(text, sizeof text, "double %.17g", v.d);
      return text;
    case ref::Type::String:
    case ref::Type::Object: {
      const char* kind = v.type == ref::Type::String ? "string" : "object";
      if (v.ref == nullptr) return std::string("nil ") + kind;
      std::snprintf(text, sizeof text, "%s at %p", kind, v.ref);
      return text;
    }
  }
  return "?";
}

}  // namespace test_support
