// A reference host with one plug-in loaded and one host window backed by a
// real Win32 window, made afresh with every host.
#pragma once
#include <windows.h>

#include <string>
#include <utility>

#include "tests/support/plugin_host.h"

class WindowHostTest : public PluginHostTest {
 protected:
  explicit WindowHostTest(std::string plugin) : PluginHostTest(std::move(plugin)) {}

  void SetUp() override { Start(ref::HostOptions()); }

  // A fresh host of these options, the plug-in loaded, a new window.
  void Start(const ref::HostOptions& options) {
    PluginHostTest::Start(options);
    if (HasFatalFailure()) return;
    window_ = Keep(host_->NewWindow());
    hwnd_ = static_cast<HWND>(host_->WindowHandle(window_));
    ASSERT_NE(hwnd_, nullptr);
  }

  HostWindow window_ = nullptr;
  HWND hwnd_ = nullptr;
};
