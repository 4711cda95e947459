// A reference host with one plug-in loaded and one host window backed by a
// real Win32 window. Each test ends with nothing left live and no misuse of
// the host noticed.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <utility>

#include "host/host.h"

class WindowHostTest : public ::testing::Test {
 protected:
  explicit WindowHostTest(std::string plugin) : plugin_(std::move(plugin)) {}

  void SetUp() override { Start(ref::HostOptions()); }
  void TearDown() override {
    Release();
    EXPECT_EQ(host_->Live(), ref::LiveCounts());
    for (const std::string& e : host_->Errors()) ADD_FAILURE() << "host noticed: " << e;
  }

  // A fresh host of these options, the plug-in loaded, a new window.
  void Start(const ref::HostOptions& options) {
    if (host_) Release();
    host_.reset();
    host_ = std::make_unique<ref::Host>(options);
    std::string error;
    ASSERT_TRUE(host_->Load(plugin_, &error)) << error;
    window_ = host_->NewWindow();
    hwnd_ = static_cast<HWND>(host_->WindowHandle(window_));
    ASSERT_NE(hwnd_, nullptr);
  }
  void Release() {
    if (window_) host_->UnlockObject(window_);
    window_ = nullptr;
  }

  std::unique_ptr<ref::Host> host_;
  REALwindow window_ = nullptr;
  HWND hwnd_ = nullptr;

 private:
  std::string plugin_;
};
