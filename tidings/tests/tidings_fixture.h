// What the Tidings tests share: a host with tidings.dll loaded, and values
// that print and compare by their type.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "host/files.h"
#include "host/host.h"
#include "tests/support/plugin_host.h"
#include "tests/support/printers.h"

namespace tidings_test {

using test_support::Show;

// Compares as the expected value's type reads: NaN equals NaN, a boolean is
// its truth, a reference its identity.
inline bool Same(const ref::Value& expected, const ref::Value& actual) {
  switch (expected.type) {
    case ref::Type::None: return true;
    case ref::Type::Integer:
    case ref::Type::Color: return expected.i == actual.i;
    case ref::Type::Boolean: return (expected.i != 0) == (actual.i != 0);
    case ref::Type::Single:
    case ref::Type::Double:
      return (std::isnan(expected.d) && std::isnan(actual.d)) || expected.d == actual.d;
    case ref::Type::String:
    case ref::Type::Object: return expected.ref == actual.ref;
  }
  return false;
}

inline std::string PluginPath(const char* file) {
  return ref::WindowsPath(std::string(PLUGIN_DIR) + "/" + file);
}

inline ref::Value Nil() { return ref::Value::Nil(); }

class Tidings : public PluginHostTest {
 protected:
  Tidings() : PluginHostTest(PluginPath("tidings.dll")) {}

  // Reads a property for its value or identity only: a reference the host
  // hands back is given back at once (the field keeps its own).
  ref::Value Get(HostObject object, const std::string& cls, const std::string& property) {
    ref::Value value = host_->Get(object, cls, property);
    if (value.type == ref::Type::Object) host_->UnlockObject(value.obj());
    if (value.type == ref::Type::String) host_->UnlockString(value.str());
    return value;
  }
};

}  // namespace tidings_test
