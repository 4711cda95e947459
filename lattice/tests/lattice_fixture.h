// A reference host with lattice.dll loaded, for the Lattice tests, with
// reads of instance fields and calls of the global methods.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/files.h"
#include "host/host.h"
#include "tests/support/plugin_host.h"

namespace lattice_test {

inline const std::string& LatticePath() {
  static const std::string path = ref::WindowsPath(PLUGIN_DIR "/lattice.dll");
  return path;
}

class LatticeHost : public PluginHostTest {
 protected:
  LatticeHost() : PluginHostTest(LatticePath()) {}

  template <typename T>
  T Field(HostObject object, const std::string& className, size_t offset) {
    T value;
    std::memcpy(&value, host_->InstanceData(object, className) + offset, sizeof value);
    return value;
  }

  ref::Value CallGlobal(const std::string& declaration, std::vector<ref::Arg> args = {}) {
    return host_->Call(nullptr, "", declaration, args);
  }
};

}  // namespace lattice_test
