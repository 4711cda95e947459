// A reference host with one plug-in loaded, for the plug-ins' tests. Objects
// a test makes through New or takes over through Own are given back at the
// end; each test then ends with nothing left live and no misuse of the host
// noticed, and no register, flag or memory beyond what it was given left
// changed by plug-in code (the host guards pictures and instance data here).
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/host.h"

class PluginHostTest : public ::testing::Test {
 protected:
  explicit PluginHostTest(std::string plugin) : plugin_(std::move(plugin)) {}

  void SetUp() override { Start(ref::HostOptions()); }
  void TearDown() override {
    if (!host_) return;
    ReleaseAll();
    EXPECT_EQ(host_->Live(), ref::LiveCounts()) << "objects, strings or locks left behind";
    for (const std::string& e : host_->Errors()) ADD_FAILURE() << "host noticed: " << e;
    for (const std::string& b : host_->Breaches()) ADD_FAILURE() << "plug-in code " << b;
  }

  // A fresh host of these options with the plug-in loaded.
  void Start(const ref::HostOptions& options) {
    if (host_) ReleaseAll();
    host_.reset();
    ref::HostOptions guarded = options;
    guarded.guarded = true;
    host_ = std::make_unique<ref::Host>(guarded);
    std::string error;
    ASSERT_TRUE(host_->Load(plugin_, &error)) << error;
  }

  // A new object of a class, given back at the end of the test.
  HostObject New(const std::string& className) {
    HostObject object = host_->NewInstance(className);
    EXPECT_NE(object, nullptr) << "cannot make a " << className;
    return Keep(object);
  }
  // Takes over the one reference of an object a routine returned.
  HostObject Own(const ref::Value& value) { return Keep(value.obj()); }
  HostObject Keep(HostObject object) {
    if (object != nullptr) owned_.push_back(object);
    return object;
  }
  void ReleaseAll() {
    for (HostObject object : owned_) host_->UnlockObject(object);
    owned_.clear();
  }

  // The instance data a class declares, as bytes.
  std::vector<uint8_t> Data(HostObject object, const std::string& className) {
    const ref::Registration* record = host_->FindClass(className);
    if (record == nullptr || object == nullptr) return {};
    uint8_t* data = host_->InstanceData(object, className);
    return std::vector<uint8_t>(data, data + record->dataSize);
  }

  std::unique_ptr<ref::Host> host_;

 private:
  std::string plugin_;
  std::vector<HostObject> owned_;
};
