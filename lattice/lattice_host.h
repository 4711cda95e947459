// A reference host with lattice.dll loaded, for the Lattice tests: objects
// made here are released at the end, and every test must leave the host's
// live objects, strings and locks where they were.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/host.h"

namespace lattice_test {

inline const std::string& LatticePath() {
  static const std::string path = ref::WindowsPath(PLUGIN_DIR "/lattice.dll");
  return path;
}

class LatticeHost : public ::testing::Test {
 protected:
  void SetUp() override { Start(ref::HostOptions()); }

  void TearDown() override {
    ReleaseAll();
    if (host_) {
      EXPECT_EQ(host_->Live(), baseline_) << "objects, strings or locks left behind";
      for (const std::string& error : host_->Errors()) ADD_FAILURE() << "host noticed: " << error;
    }
  }

  void Start(const ref::HostOptions& options) {
    ReleaseAll();
    host_.reset();
    host_ = std::make_unique<ref::Host>(options);
    std::string error;
    ASSERT_TRUE(host_->Load(LatticePath(), &error)) << error;
    baseline_ = host_->Live();
  }

  // A new object of a class, released at the end of the test.
  REALobject New(const std::string& className) {
    REALobject object = host_->NewInstance(className);
    EXPECT_NE(object, nullptr) << "cannot make a " << className;
    if (object) owned_.push_back(object);
    return object;
  }
  // Takes over the one reference of an object a routine returned.
  REALobject Own(const ref::Value& value) {
    if (value.obj()) owned_.push_back(value.obj());
    return value.obj();
  }
  void ReleaseAll() {
    for (REALobject object : owned_) host_->UnlockObject(object);
    owned_.clear();
  }

  // The instance data a class declares, as bytes.
  std::vector<uint8_t> Data(REALobject object, const std::string& className) {
    const ref::Registration* record = host_->FindClass(className);
    if (!record || !object) return {};
    uint8_t* data = host_->InstanceData(object, className);
    return std::vector<uint8_t>(data, data + record->dataSize);
  }

  template <typename T>
  T Field(REALobject object, const std::string& className, size_t offset) {
    T value;
    std::memcpy(&value, host_->InstanceData(object, className) + offset, sizeof value);
    return value;
  }

  ref::Value CallGlobal(const std::string& declaration, std::vector<ref::Arg> args = {}) {
    return host_->Call(nullptr, "", declaration, args);
  }

  std::unique_ptr<ref::Host> host_;
  ref::LiveCounts baseline_;
  std::vector<REALobject> owned_;
};

}  // namespace lattice_test
