// What the Tidings tests share: a host with tidings.dll loaded, instances that
// are given back at the end, and values that print and compare by their type.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/host.h"

namespace tidings_test {

inline std::string Show(const ref::Value& v) {
  char text[64];
  switch (v.type) {
    case ref::Type::None: return "nothing";
    case ref::Type::Integer: return "integer " + std::to_string(v.i);
    case ref::Type::Color: return "color " + std::to_string(static_cast<uint32_t>(v.i));
    case ref::Type::Boolean: return v.i ? "true" : "false";
    case ref::Type::Single:
    case ref::Type::Double:
      std::snprintf(text, sizeof text, "%.17g", v.d);
      return text;
    case ref::Type::String:
    case ref::Type::Object:
      if (v.ref == nullptr) return "nil";
      std::snprintf(text, sizeof text, "reference %p", v.ref);
      return text;
  }
  return "?";
}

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

class Tidings : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(host.Load(PluginPath("tidings.dll"), &error)) << error;
    start = host.Live();
  }

  void TearDown() override {
    for (REALobject object : owned) host.UnlockObject(object);
    EXPECT_EQ(host.Live(), start) << "something the test made or the plug-in held was kept";
    for (const std::string& error : host.Errors()) ADD_FAILURE() << "host noticed: " << error;
  }

  // A new instance whose reference the fixture gives back at the end.
  REALobject New(const std::string& className) {
    REALobject object = host.NewInstance(className);
    EXPECT_NE(object, nullptr) << className;
    owned.push_back(object);
    return object;
  }

  // Reads a property for its value or identity only: a reference the host
  // hands back is given back at once (the field keeps its own).
  ref::Value Get(REALobject object, const std::string& cls, const std::string& property) {
    ref::Value value = host.Get(object, cls, property);
    if (value.type == ref::Type::Object) host.UnlockObject(value.obj());
    if (value.type == ref::Type::String) host.UnlockString(value.str());
    return value;
  }

  std::vector<uint8_t> Data(REALobject object, const std::string& cls) {
    const ref::Registration* r = host.FindClass(cls);
    uint8_t* data = host.InstanceData(object, cls);
    return std::vector<uint8_t>(data, data + (r ? r->dataSize : 0));
  }

  ref::Host host;
  ref::LiveCounts start;
  std::vector<REALobject> owned;
};

}  // namespace tidings_test
