// Veil on real windows: the layered style and the alpha Windows holds.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <limits>

#include "host/files.h"
#include "host/host.h"
#include "tests/support/window_host.h"

namespace {

// Loads the plugin DLL into a test host and calls its window members by their declaration strings,
// then checks the outcome twice: through the members' own results and through the style and alpha
// that Windows reports for the same window. The window starts without the layered style, so tests
// that need a working alpha call MakeTransparentXKZ first. The later tests cover windows without a
// usable handle, a host that lacks a function, and the registration itself.
const std::string kVeil = ref::WindowsPath(PLUGIN_DIR "/veil.dll");
// These strings select the member to call and are also compared with the registered declarations,
// so they must match the plugin's text exactly.
const char* const kGetter = "TransparencyXKZ as single";
const char* const kSet = "SetTransparencyXKZ(value as integer) as boolean";
const char* const kClear = "ClearTransparencyXKZ";
const char* const kMake = "MakeTransparentXKZ as boolean";

class Veil : public WindowHostTest {
 protected:
  Veil() : WindowHostTest(kVeil) {}

  // A null window stands for the fixture's own window. ClearTransparencyXKZ declares no result, so
  // callers ignore what this returns for it.
  bool Call(const char* decl, HostWindow window = nullptr) {
    return host_->Call(window ? window : window_, "window", decl).i != 0;
  }
  bool SetTransparency(int32_t value, HostWindow window = nullptr) {
    std::vector<ref::Arg> args = {ref::Value::Int(value)};
    return host_->Call(window ? window : window_, "window", kSet, args).i != 0;
  }
  float Opacity(HostWindow window = nullptr) {
    return static_cast<float>(host_->Call(window ? window : window_, "window", kGetter).d);
  }
  void SetOpacity(float value, HostWindow window = nullptr) {
    host_->Assign(window ? window : window_, "window", kGetter, ref::Value::Single(value));
  }
  LONG ExStyle() const { return GetWindowLongA(hwnd_, GWL_EXSTYLE); }
  // Gives -1, which no real alpha of 0 to 255 can equal, when the attributes can't be read or no
  // alpha is in force.
  int Alpha() const {
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    if (!GetLayeredWindowAttributes(hwnd_, &key, &alpha, &flags) || !(flags & LWA_ALPHA)) return -1;
    return alpha;
  }

};

TEST_F(Veil, MakeTransparentThenClearRestoresTheExtendedStyle) {
  LONG before = ExStyle();
  ASSERT_EQ(before & WS_EX_LAYERED, 0);
  EXPECT_TRUE(Call(kMake));
  EXPECT_EQ(ExStyle(), before | WS_EX_LAYERED);
  EXPECT_EQ(Alpha(), 255);
  EXPECT_FLOAT_EQ(Opacity(), 1.0f);
  // Leaves an alpha of 155 behind, so the final opacity of 1.0 can't simply be left over from
  // MakeTransparentXKZ.
  ASSERT_TRUE(SetTransparency(100));
  Call(kClear);
  EXPECT_EQ(ExStyle(), before);
  EXPECT_FLOAT_EQ(Opacity(), 1.0f);
}

// Clearing removes the layered style whoever set it: a window that was
// layered before MakeTransparentXKZ is not afterwards.
TEST_F(Veil, ClearRemovesALayeredStyleTheWindowHadBefore) {
  SetWindowLongA(hwnd_, GWL_EXSTYLE, ExStyle() | WS_EX_LAYERED);
  LONG before = ExStyle();
  ASSERT_NE(before & WS_EX_LAYERED, 0);
  EXPECT_TRUE(Call(kMake));
  Call(kClear);
  EXPECT_EQ(ExStyle(), before & ~WS_EX_LAYERED);
}

TEST_F(Veil, SetTransparencyClampsTheLevelBeforeSettingAlpha) {
  ASSERT_TRUE(Call(kMake));
  struct Case {
    int32_t level;
    // The level counts transparency, so 100 gives 255 - 100 = 155. INT32_MIN must be clamped
    // before the subtraction, which would otherwise overflow.
    int alpha;
  } cases[] = {{0, 255}, {100, 155}, {255, 0}, {300, 0}, {-5, 255}, {INT32_MIN, 255}};
  for (const Case& c : cases) {
    EXPECT_TRUE(SetTransparency(c.level)) << "level " << c.level;
    EXPECT_EQ(Alpha(), c.alpha) << "level " << c.level;
  }
}

TEST_F(Veil, SetTransparencyOnAnOrdinaryWindowLeavesItsStyleAlone) {
  LONG before = ExStyle();
  // Windows refuses an alpha for a window that lacks the layered style, and that refusal is the
  // false reported here.
  bool reported = SetTransparency(100);
  EXPECT_EQ(ExStyle(), before);
  EXPECT_FALSE(reported);
}

TEST_F(Veil, OpacityFractionIsClampedTruncatedAndReadBack) {
  ASSERT_TRUE(Call(kMake));
  struct Case {
    float fraction;
    // 0.3 scales to about 76.5 and must give 76, which tells truncation from rounding up.
    int alpha;
  } cases[] = {{1.0f, 255}, {0.5f, 127}, {0.0f, 0}, {0.3f, 76}, {1.5f, 255}, {-0.5f, 0},
               {std::numeric_limits<float>::infinity(), 255}};
  for (const Case& c : cases) {
    SetOpacity(c.fraction);
    EXPECT_EQ(Alpha(), c.alpha) << "fraction " << c.fraction;
    // The getter works from the stored byte, so 0.5 reads back as 127 / 255, about 0.498.
    EXPECT_FLOAT_EQ(Opacity(), static_cast<float>(c.alpha / 255.0)) << "fraction " << c.fraction;
  }
  // Starts from a middle alpha, so a NaN treated as 0 or as 1 would show up as 0 or 255.
  SetOpacity(0.5f);
  SetOpacity(std::nanf(""));
  EXPECT_EQ(Alpha(), 127) << "a NaN changes nothing";
}

TEST_F(Veil, OrdinaryWindowReadsFullyOpaque) {
  // The assignment has no result to report its failure; only the unchanged reading shows it.
  SetOpacity(0.3f);
  EXPECT_FLOAT_EQ(Opacity(), 1.0f);
}

TEST_F(Veil, WindowsWithoutAReadableHandleAreLeftAlone) {
  for (ref::WindowKind kind : {ref::WindowKind::NoNativeWindow, ref::WindowKind::UnreadableHandle}) {
    HostWindow window = host_->NewWindow(kind);
    EXPECT_FALSE(Call(kMake, window));
    EXPECT_FALSE(SetTransparency(10, window));
    SetOpacity(0.5f, window);
    Call(kClear, window);
    EXPECT_FLOAT_EQ(Opacity(window), 1.0f);
    host_->UnlockObject(window);
  }
}

TEST_F(Veil, HostWithoutPropertyReadsDoesNothing) {
  ref::HostOptions options;
  options.without = {"REALGetPropValueInt"};
  Start(options);
  LONG before = ExStyle();
  EXPECT_FALSE(Call(kMake));
  EXPECT_FALSE(SetTransparency(10));
  SetOpacity(0.5f);
  // Checks the style as well, since a false result alone would not prove the window was left
  // untouched.
  EXPECT_EQ(ExStyle(), before);
  EXPECT_FLOAT_EQ(Opacity(), 1.0f);
}

TEST_F(Veil, RegistersFourWindowMembersInOrder) {
  const auto& regs = host_->Registrations();
  ASSERT_EQ(regs.size(), 1u);
  EXPECT_EQ(regs[0].kind, ref::RegistrationKind::Extension);
  EXPECT_EQ(regs[0].name, "window");
  std::vector<std::string> decls;
  for (const auto& m : regs[0].methods) {
    decls.push_back(m.declaration);
    EXPECT_EQ(m.flags, 0u);
    // Comparing the two conditions checks both directions: the opacity property has a setter, and
    // the other members have none.
    EXPECT_EQ(m.setter != nullptr, m.declaration == kGetter) << m.declaration;
  }
  EXPECT_EQ(decls, (std::vector<std::string>{kGetter, kSet, kClear, kMake}));
}

}  // namespace
