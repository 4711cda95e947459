// What tests read back from a Census member: the host string it returned
// (bytes and encoding) or nil, taken over and released; and the host both
// test suites call the members through.
#pragma once
#include <cstdint>
#include <ostream>
#include <string>

#include "host/files.h"
#include "host/host.h"
#include "tests/support/plugin_host.h"
#include "tests/support/printers.h"

struct HostText {
  bool nil = true;
  std::string bytes;
  uint32_t encoding = 0;

  static HostText Nil() { return HostText(); }
  static HostText Of(std::string bytes, uint32_t encoding) {
    HostText t;
    t.nil = false;
    t.bytes = std::move(bytes);
    t.encoding = encoding;
    return t;
  }
  bool operator==(const HostText& o) const {
    return nil == o.nil && (nil || (bytes == o.bytes && encoding == o.encoding));
  }
  bool operator!=(const HostText& o) const { return !(*this == o); }
};

inline std::ostream& operator<<(std::ostream& out, const HostText& t) {
  if (t.nil) return out << "nil";
  return out << '"' << test_support::Escaped(t.bytes) << "\" (encoding "
             << test_support::HexWord(t.encoding) << ")";
}

// Takes over the string result of a call and releases it.
inline HostText TakeText(ref::Host& host, const ref::Value& value) {
  if (value.str() == nullptr) return HostText::Nil();
  HostText text = HostText::Of(host.Bytes(value.str()), host.Encoding(value.str()));
  host.UnlockString(value.str());
  return text;
}

const char kModule[] = "SystemInformationXKZ";
const char kGlobal[] = "";

// A host with one Census build (the DLL at this path) loaded, and the members
// called through it.
class CensusHostTest : public PluginHostTest {
 protected:
  explicit CensusHostTest(const char* path) : PluginHostTest(ref::WindowsPath(path)) {}

  HostText Text(const std::string& owner, const std::string& declaration) {
    return TakeText(*host_, host_->Call(nullptr, owner, declaration));
  }
  double Number(const std::string& declaration) {
    return host_->Call(nullptr, kModule, declaration).d;
  }
};
