// Casement on real windows: frame style bits, minimised and maximised state
// and the menu bar, read and changed through the registered window members.
#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "host/files.h"
#include "host/host.h"
#include "tests/support/printers.h"
#include "tests/support/window_host.h"

namespace {

using test_support::HexWord;

// PLUGIN_DIR and TEST_PLUGIN_DIR have to be string literals set by the build, because the file
// name is joined to them by literal concatenation.
const std::string kCasement = ref::WindowsPath(PLUGIN_DIR "/casement.dll");
const std::string kStandInPlugin = ref::WindowsPath(TEST_PLUGIN_DIR "/window_standin_plugin.dll");

// These texts must equal the declarations in the plug-in's method table character for character.
// They serve as call keys, as entries in kWorkingMembers and as expected values in the
// registration test.
const char* const kMaximizeBox = "HasMaximizeBoxXKZ as Boolean";
const char* const kMinimizeBox = "HasMinimizeBoxXKZ as Boolean";
const char* const kBorder = "HasBorderXKZ as Boolean";
const char* const kCaption = "HasCaptionXKZ as Boolean";
const char* const kSystemMenu = "HasSystemMenuXKZ as Boolean";
const char* const kIconic = "IsIconicXKZ as Boolean";
const char* const kZoomed = "IsZoomedXKZ as Boolean";
const char* const kMenu = "WinMenuHandleXKZ as integer";

// Every window member a program can read or assign that does real work.
const std::set<std::string> kWorkingMembers = {kMaximizeBox, kMinimizeBox, kBorder, kCaption,
                                               kSystemMenu,  kIconic,      kZoomed, kMenu};

// What a real window looks like to Windows, to show that nothing touched it.
struct WindowState {
  // The whole style word is kept, so a change to a bit outside the five style members, such as
  // WS_VISIBLE, counts as a change too.
  LONG style;
  bool iconic, zoomed;
  HMENU menu;
  bool operator==(const WindowState& o) const {
    return style == o.style && iconic == o.iconic && zoomed == o.zoomed && menu == o.menu;
  }
};
// IsIconic and IsZoomed promise only a nonzero value for true, so both are reduced to bool before
// two states are compared.
WindowState StateOf(HWND hwnd) {
  return {GetWindowLongA(hwnd, GWL_STYLE), IsIconic(hwnd) != 0, IsZoomed(hwnd) != 0,
          GetMenu(hwnd)};
}
// GoogleTest prints a mismatch through this operator. It must stay in the namespace of WindowState
// to be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const WindowState& s) {
  return out << "{style " << HexWord(s.style) << ", iconic " << s.iconic << ", zoomed " << s.zoomed
             << ", menu " << s.menu << "}";
}

// Works on one window from two sides: window_ is the host object that members are called on, hwnd_
// the native window that Windows is asked about directly. Checking one against the other keeps a
// wrong getter from hiding a wrong setter.
class Casement : public WindowHostTest {
 protected:
  Casement() : WindowHostTest(kCasement) {}

  // A null window selects the fixture's own window_, so these helpers cannot be used to call a
  // member on a null object.
  ref::Value Get(const std::string& decl, HostWindow window = nullptr) {
    return host_->Call(window ? window : window_, "window", decl);
  }
  bool Is(const std::string& decl, HostWindow window = nullptr) { return Get(decl, window).i != 0; }
  void Set(const std::string& decl, bool value, HostWindow window = nullptr) {
    host_->Assign(window ? window : window_, "window", decl, ref::Value::Bool(value));
  }
  int32_t Menu(HostWindow window = nullptr) { return Get(kMenu, window).i; }
  void SetMenuHandle(int32_t menu, HostWindow window = nullptr) {
    host_->Assign(window ? window : window_, "window", kMenu, ref::Value::Int(menu));
  }

  // Reads every working member on the window object (each must answer false
  // or 0), then assigns each the value that would change the real window.
  // A Windows call on a handle of 0 or -1 would fail and leave its error
  // code behind: none may be made.
  void ExpectNothingToWorkOn(HostWindow window, const std::string& label, HMENU bar) {
    // The reads finish before the first assignment, so a wrong answer here cannot be the result of
    // an earlier assignment in this call.
    for (const std::string& decl : kWorkingMembers) {
      // The last error belongs to the thread and lasts until something overwrites it, so it is
      // cleared before each call that is checked.
      SetLastError(0);
      EXPECT_EQ(Get(decl, window).i, 0) << decl << " read on " << label;
      EXPECT_EQ(GetLastError(), 0u) << decl << " read on " << label << " called Windows";
    }
    for (const std::string& decl : kWorkingMembers) {
      // Worked out before the error code is cleared, because ChangingValue itself calls
      // GetWindowLongA and could leave a code behind that is not the member's.
      ref::Value value = ChangingValue(decl, bar);
      SetLastError(0);
      host_->Assign(window, "window", decl, value);
      EXPECT_EQ(GetLastError(), 0u) << decl << " assigned on " << label << " called Windows";
    }
  }
  // The value that, assigned to the member, would change the real window.
  ref::Value ChangingValue(const std::string& decl, HMENU bar) {
    // The bar must be a live menu that the real window does not already have, otherwise assigning
    // it would change nothing and the check would prove nothing.
    if (decl == kMenu) return ref::Value::Int(static_cast<int32_t>(reinterpret_cast<intptr_t>(bar)));
    if (decl == kIconic || decl == kZoomed) return ref::Value::Bool(true);
    // The opposite of what the member would read on the real window: false when the whole mask is
    // set, true otherwise. With WS_OVERLAPPEDWINDOW in place each of the five masks is complete,
    // so the value is false.
    LONG mask = MaskOf(decl);
    return ref::Value::Bool((Style() & mask) != mask);
  }
  // Defined further down, after kStyleMembers, because it searches that table.
  static LONG MaskOf(const std::string& decl);

  LONG Style() const { return GetWindowLongA(hwnd_, GWL_STYLE); }
  // Replaces the bits under the mask and keeps the rest; `bits` must lie within `mask` or the
  // check below fails. The style is read back because a window procedure may alter it while it is
  // being changed. A failed ASSERT leaves only this helper, and the calling test runs on with the
  // failure recorded.
  void SetStyleBits(LONG mask, LONG bits) {
    SetWindowLongA(hwnd_, GWL_STYLE, (Style() & ~mask) | bits);
    ASSERT_EQ(Style() & mask, bits) << "the test could not prepare style " << HexWord(bits);
  }
};

// --- frame styles

struct StyleMember {
  const char* decl;
  // May hold more than one bit: WS_CAPTION is 0x00C00000, which contains WS_BORDER, 0x00800000.
  LONG mask;
};
const StyleMember kStyleMembers[] = {
    {kMaximizeBox, WS_MAXIMIZEBOX}, {kMinimizeBox, WS_MINIMIZEBOX}, {kBorder, WS_BORDER},
    {kCaption, WS_CAPTION},         {kSystemMenu, WS_SYSMENU},
};

LONG Casement::MaskOf(const std::string& decl) {
  for (const StyleMember& m : kStyleMembers)
    if (decl == m.decl) return m.mask;
  // An unknown declaration fails the test but still returns. With a mask of 0, ChangingValue then
  // yields false, since 0 != 0 does not hold.
  ADD_FAILURE() << decl << " is not a style member";
  return 0;
}

TEST_F(Casement, EachStyleMemberSetsAndClearsItsOwnBitsOnly) {
  const LONG others = WS_OVERLAPPEDWINDOW;  // every bit of the five members, and WS_THICKFRAME
  for (const StyleMember& m : kStyleMembers) {
    // Starting from no bits shows that setting a member brings no other bit along; starting from
    // all of them shows that clearing it takes no other bit away.
    for (LONG start : {LONG(0), others}) {
      SetStyleBits(others, start);
      // Read after the preparation and not assumed to equal `start`, since the window also carries
      // style bits outside `others`.
      const LONG before = Style();
      // Each expectation is computed from `before`, not from the previous step, because the
      // assigned value alone decides the member's bits. For example, with 0x00CF0000 set, clearing
      // the border leaves 0x004F0000 and clearing the caption leaves 0x000F0000; setting either
      // again gives 0x00CF0000.
      for (bool value : {true, false, true}) {
        Set(m.decl, value);
        const LONG expected = value ? (before | m.mask) : (before & ~m.mask);
        EXPECT_EQ(HexWord(Style()), HexWord(expected))
            << m.decl << " set to " << value << " from style " << HexWord(before);
        EXPECT_EQ(Is(m.decl), value) << m.decl << " read after setting it to " << value;
      }
    }
  }
}

// WS_CAPTION is WS_BORDER and WS_DLGFRAME together: the caption reads true
// only with both, and changing either member changes the bits they share.
TEST_F(Casement, CaptionAndBorderBitsTogetherAndApart) {
  // The member that was not assigned can change its answer as well. From WS_DLGFRAME (0x00400000),
  // setting the border adds 0x00800000, the sum is WS_CAPTION, and the caption reads true without
  // having been assigned. From WS_BORDER, clearing the caption also makes the border read false.
  struct Case {
    LONG start;          // WS_BORDER and WS_DLGFRAME bits before
    const char* member;  // assigned, or nullptr to read only
    bool value;
    LONG after;
    bool border, caption;  // read afterwards
  } cases[] = {
      {0, nullptr, false, 0, false, false},
      {WS_BORDER, nullptr, false, WS_BORDER, true, false},
      {WS_DLGFRAME, nullptr, false, WS_DLGFRAME, false, false},
      {WS_CAPTION, nullptr, false, WS_CAPTION, true, true},
      {WS_CAPTION, kCaption, false, 0, false, false},
      {WS_CAPTION, kBorder, false, WS_DLGFRAME, false, false},
      {WS_DLGFRAME, kBorder, true, WS_CAPTION, true, true},
      {WS_BORDER, kCaption, true, WS_CAPTION, true, true},
      {WS_BORDER, kCaption, false, 0, false, false},
      {WS_DLGFRAME, kCaption, false, 0, false, false},
      {0, kCaption, true, WS_CAPTION, true, true},
  };
  for (const Case& c : cases) {
    // Both shared bits are rewritten for each case, so the rows do not depend on one another or on
    // their order.
    SetStyleBits(WS_CAPTION, c.start);
    if (c.member) Set(c.member, c.value);
    std::string what = "from bits " + HexWord(c.start) +
                       (c.member ? std::string(", ") + c.member + " set to " +
                                       (c.value ? "true" : "false")
                                 : std::string(", reading only"));
    EXPECT_EQ(HexWord(Style() & WS_CAPTION), HexWord(c.after)) << what;
    EXPECT_EQ(Is(kBorder), c.border) << kBorder << " " << what;
    EXPECT_EQ(Is(kCaption), c.caption) << kCaption << " " << what;
  }
}

// What a program sees when it takes the frame's caption off and then puts
// the border back: taken off through the border, the caption returns with
// it (the dialog-frame bit stayed); taken off through the caption, it does
// not (both bits went).
TEST_F(Casement, BorderBackBringsBackOnlyACaptionRemovedThroughTheBorder) {
  struct Step {
    const char* member;
    bool value;
    bool border, caption;  // read afterwards
  };
  struct Story {
    const char* what;
    std::vector<Step> steps;
  } stories[] = {
      {"border off, border on",
       {{kBorder, false, false, false}, {kBorder, true, true, true}}},
      {"caption off, border on",
       {{kCaption, false, false, false}, {kBorder, true, true, false}}},
      {"border off, caption off, border on",
       {{kBorder, false, false, false}, {kCaption, false, false, false},
        {kBorder, true, true, false}}},
  };
  for (const Story& story : stories) {
    SetStyleBits(WS_CAPTION, WS_CAPTION);
    for (size_t i = 0; i < story.steps.size(); ++i) {
      const Step& step = story.steps[i];
      Set(step.member, step.value);
      std::string where = std::string(story.what) + ", after step " + std::to_string(i + 1);
      EXPECT_EQ(Is(kBorder), step.border) << kBorder << ": " << where;
      EXPECT_EQ(Is(kCaption), step.caption) << kCaption << ": " << where;
    }
  }
}

// --- minimised and maximised state

TEST_F(Casement, MinimiseMaximiseAndRestore) {
  // Each step starts from the state the one before it left, so rows cannot be moved or removed
  // alone. Steps 7 to 10 run maximised, minimised, maximised, normal: Windows remembers that the
  // window was maximised when minimised, so it takes two restores to reach the normal state.
  struct Step {
    const char* member;
    bool value;
    bool iconic, zoomed;  // as Windows reports afterwards
  } steps[] = {
      {kIconic, true, true, false},   {kIconic, false, false, false},
      {kZoomed, true, false, true},   {kZoomed, false, false, false},
      {kIconic, true, true, false},   {kZoomed, false, false, false},  // SW_RESTORE un-minimises
      {kZoomed, true, false, true},   {kIconic, true, true, false},
      {kIconic, false, false, true},  // restoring a minimised maximised window maximises it
      {kIconic, false, false, false},
  };
  // The expected states hold only for a window that starts out normal.
  ASSERT_FALSE(IsIconic(hwnd_) || IsZoomed(hwnd_));
  int n = 0;
  for (const Step& s : steps) {
    ++n;
    Set(s.member, s.value);
    std::string what = "step " + std::to_string(n) + ": " + s.member + " set to " +
                       (s.value ? "true" : "false");
    // Windows is asked first and the members afterwards, which tells a setter that did not act
    // from a getter that misreports.
    EXPECT_EQ(IsIconic(hwnd_) != 0, s.iconic) << "IsIconic after " << what;
    EXPECT_EQ(IsZoomed(hwnd_) != 0, s.zoomed) << "IsZoomed after " << what;
    EXPECT_EQ(Is(kIconic), s.iconic) << kIconic << " read after " << what;
    EXPECT_EQ(Is(kZoomed), s.zoomed) << kZoomed << " read after " << what;
  }
}

// --- menu bar

TEST_F(Casement, MenuBarIsReadRemovedAndPutBack) {
  ASSERT_EQ(GetMenu(hwnd_), nullptr);
  EXPECT_EQ(Menu(), 0) << kMenu << " of a window without a menu bar";

  HMENU bar = CreateMenu();
  ASSERT_NE(bar, nullptr);
  // The item gives the menu some content, so the count taken at the end can show that it survived
  // removal and reattachment.
  ASSERT_TRUE(AppendMenuA(bar, MF_STRING, 1, "File"));
  // The member is a 32-bit integer. Windows handles have only 32 significant bits even in a 64-bit
  // process, so the cast loses nothing and the plug-in's sign extension restores the handle.
  const int32_t barValue = static_cast<int32_t>(reinterpret_cast<intptr_t>(bar));

  SetMenuHandle(barValue);
  EXPECT_EQ(GetMenu(hwnd_), bar) << kMenu << " set to the new bar";
  EXPECT_EQ(Menu(), barValue);

  // The plug-in turns 0 into a null HMENU, which SetMenu takes as a request to remove the bar.
  SetMenuHandle(0);
  EXPECT_EQ(GetMenu(hwnd_), nullptr) << kMenu << " set to 0";
  EXPECT_EQ(Menu(), 0);
  EXPECT_TRUE(IsMenu(bar)) << "removing the bar must not destroy it";

  SetMenuHandle(barValue);
  EXPECT_EQ(GetMenu(hwnd_), bar) << kMenu << " set to the bar again";
  EXPECT_EQ(Menu(), barValue);
  EXPECT_EQ(GetMenuItemCount(bar), 1);

  // The menu is detached first, because a menu still attached is destroyed along with its window,
  // and destroying it while attached would leave the window with a dead handle.
  SetMenu(hwnd_, nullptr);
  DestroyMenu(bar);
}

// Windows refuses a value that is no menu, and the bar the window has stays.
TEST_F(Casement, AHandleThatIsNotAMenuLeavesTheMenuBar) {
  HMENU bar = CreateMenu();
  ASSERT_NE(bar, nullptr);
  // Made while `bar` already exists, so the value left over after destruction cannot be the handle
  // of `bar` itself.
  HMENU gone = CreateMenu();
  DestroyMenu(gone);
  // Attached through Windows directly, so the starting state does not depend on the member under
  // test.
  ASSERT_TRUE(SetMenu(hwnd_, bar));
  const int32_t barValue = static_cast<int32_t>(reinterpret_cast<intptr_t>(bar));
  struct Case {
    const char* what;
    int32_t value;
  } cases[] = {
      {"a number that is no handle", 12345},
      {"the window's own handle", static_cast<int32_t>(reinterpret_cast<intptr_t>(hwnd_))},
      {"a destroyed menu", static_cast<int32_t>(reinterpret_cast<intptr_t>(gone))},
  };
  for (const Case& c : cases) {
    // The setter has no result and drops the one from SetMenu, so a refusal can be seen only by
    // reading the bar back.
    SetMenuHandle(c.value);
    EXPECT_EQ(GetMenu(hwnd_), bar) << kMenu << " set to " << c.what;
    EXPECT_EQ(Menu(), barValue) << c.what;
  }
  SetMenu(hwnd_, nullptr);
  DestroyMenu(bar);
}

// --- windows with nothing to work on

// An instance of the stand-in plug-in's class whose "Handle" reads the given value.
HostObject StandIn(ref::Host& host, int32_t handle) {
  // The class exists only once kStandInPlugin is loaded. Null is passed on when no instance could
  // be made, so callers check for it, and they release the object with UnlockObject.
  HostObject object = host.NewInstance("WindowStandInXKZ");
  if (object) host.Set(object, "WindowStandInXKZ", "Handle", ref::Value::Int(handle));
  return object;
}

TEST_F(Casement, HandleZeroMinusOneOrUnreadableMeansNoWindow) {
  std::string error;
  ASSERT_TRUE(host_->Load(kStandInPlugin, &error)) << error;
  HMENU bar = CreateMenu();
  // Completes the five style masks, so that the assignments tried below would clear bits if they
  // reached the window.
  SetStyleBits(WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
  const WindowState before = StateOf(hwnd_);

  // The stand-in reaches the real window when it holds its handle, so the
  // -1 case below is not vacuous.
  HostObject real = StandIn(*host_, static_cast<int32_t>(reinterpret_cast<intptr_t>(hwnd_)));
  ASSERT_NE(real, nullptr);
  EXPECT_TRUE(Is(kCaption, real)) << "a stand-in holding the real window's handle";
  host_->UnlockObject(real);

  struct Case {
    const char* label;
    HostObject window;
  } cases[] = {
      {"a window object without a native window (Handle 0)",
       host_->NewWindow(ref::WindowKind::NoNativeWindow)},
      {"a window object whose Handle cannot be read",
       host_->NewWindow(ref::WindowKind::UnreadableHandle)},
      {"an object whose Handle reads -1", StandIn(*host_, -1)},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.window, nullptr) << c.label;
    // The values to assign are derived from the real window, not from c.window, which has no style
    // to read. They are therefore the ones that would show up in the state check that follows.
    ExpectNothingToWorkOn(c.window, c.label, bar);
    EXPECT_EQ(StateOf(hwnd_), before) << "the real window was changed through " << c.label;
  }
  for (const Case& c : cases) host_->UnlockObject(c.window);
  DestroyMenu(bar);
}

// The native window is there, but its Handle cannot be read: it stays as it
// was, and every member answers as for no window.
TEST_F(Casement, FailedHandleReadLeavesTheRealWindowAlone) {
  HMENU bar = CreateMenu();
  SetStyleBits(WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
  const WindowState before = StateOf(hwnd_);
  // The state is compared after each member, so a failure names the one that touched the window.
  for (const std::string& decl : kWorkingMembers) {
    // Set again before each of the two member calls, because the plug-in reads Handle afresh on
    // every call. ChangingValue asks Windows about hwnd_ directly and needs no Handle.
    host_->FailOn("REALGetPropValueInt", 1);
    EXPECT_EQ(Get(decl).i, 0) << decl << " read when Handle cannot be read";
    host_->FailOn("REALGetPropValueInt", 1);
    host_->Assign(window_, "window", decl, ChangingValue(decl, bar));
    EXPECT_EQ(StateOf(hwnd_), before) << decl << " assigned when Handle cannot be read";
  }
  host_->ClearFaults();
  DestroyMenu(bar);
}

TEST_F(Casement, HostWithoutPropertyReadsChangesNothing) {
  ref::HostOptions options;
  options.without = {"REALGetPropValueInt"};
  // The style is prepared and the state recorded only after this call, so nothing that starting
  // the host does to the window can be taken for a change by a member.
  Start(options);
  HMENU bar = CreateMenu();
  SetStyleBits(WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
  const WindowState before = StateOf(hwnd_);
  ExpectNothingToWorkOn(window_, "a host without REALGetPropValueInt", bar);
  EXPECT_EQ(StateOf(hwnd_), before);
  DestroyMenu(bar);
}

// --- registration and the Mac-only members

struct MemberRow {
  const char* decl;
  // True when the member is registered with a setter as well as a getter, false for a plain
  // method.
  bool assignable;
};
// Compared by index, so the rows must keep the order of the plug-in's own table. The 40 rows are 8
// working members and 32 that answer neutral values.
const MemberRow kWindowMembers[] = {
    {"WindowDoesNotCycleXKZ as Boolean", true},
    {"HideOnFullScreenXKZ as Boolean", true},
    {"HideOnSuspendXKZ as Boolean", true},
    {"IgnoreClicksXKZ as Boolean", true},
    {"CanLiveResizeXKZ as Boolean", true},
    {"HasSideTitlebarXKZ as Boolean", true},
    {"HasNoTitleBarXKZ as Boolean", true},
    {"IsMetalWindowXKZ as Boolean", true},
    {"HasToolbarButtonXKZ as Boolean", true},
    {"HasNoShadowXKZ as Boolean", true},
    {"IsResizableXKZ as Boolean", true},
    {"HasCollapseBoxXKZ as Boolean", true},
    {"HasHorizontalZoomButtonXKZ as Boolean", true},
    {"HasFullZoomButtonXKZ as Boolean", true},
    {"HasVerticalZoomButtonXKZ as Boolean", true},
    {"HasCloseBoxXKZ as Boolean", true},
    {"InWindowMenuXKZ as Boolean", true},
    {"IsOpaqueForEventsXKZ as Boolean", true},
    {"UnifiedTitleAndToolbarXKZ as Boolean", true},
    {"TexturedSquareCornersXKZ as Boolean", true},
    {"MetalNoContentSeparatorXKZ as Boolean", true},
    {"HasRoundBottomBarCornersXKZ as Boolean", true},
    {"CanBeVisibleWithoutLoginXKZ as Boolean", true},
    {"AsyncDragXKZ as Boolean", true},
    {kMaximizeBox, true},
    {kMinimizeBox, true},
    {kBorder, true},
    {kCaption, true},
    {kSystemMenu, true},
    {"CollapsableXKZ as Boolean", false},
    {"ModifiedXKZ as Boolean", true},
    {"CollapsedXKZ as Boolean", true},
    {"RemoveWindowProxyIconXKZ", false},
    {"WindowProxyIconFileXKZ as folderitem", true},
    {"SetWindowProxyIconXKZ(type as string,creator as string)", false},
    {"SmoothResizeXKZ(width as integer,height as integer)", false},
    {"IsZoomedMacXKZ as boolean", true},
    {kIconic, true},
    {kZoomed, true},
    {kMenu, true},
};
const char* const kGlobalMethods[] = {
    "MenuBarHeightXKZ as integer",
    "HideAllFloatingWindowsXKZ",
    "ShowAllFloatingWindowsXKZ",
    "AreFloatingWindowsVisibleXKZ as boolean",
    "CollapseAllWindowsXKZ(collapse as boolean)",
};

TEST_F(Casement, RegistersTheWindowExtensionThenFiveGlobalMethodsInOrder) {
  const auto& regs = host_->Registrations();
  // One extension and five global methods make six. It is an ASSERT because the entries are
  // indexed below.
  ASSERT_EQ(regs.size(), 1u + COUNT_OF(kGlobalMethods));
  const ref::Registration& ext = regs[0];
  EXPECT_EQ(ext.kind, ref::RegistrationKind::Extension);
  EXPECT_EQ(ext.name, "window");
  // The plug-in gives the extension a name and a method list and nothing more, so the remaining
  // parts must have arrived empty.
  EXPECT_FALSE(ext.super.has_value());
  EXPECT_EQ(ext.flags, 0u);
  EXPECT_EQ(ext.dataSize, 0u);
  EXPECT_EQ(ext.constructor, nullptr);
  EXPECT_EQ(ext.destructor, nullptr);
  EXPECT_TRUE(ext.properties.empty());
  EXPECT_TRUE(ext.events.empty());
  ASSERT_EQ(ext.methods.size(), COUNT_OF(kWindowMembers));
  for (size_t i = 0; i < ext.methods.size(); ++i) {
    const ref::MethodRecord& m = ext.methods[i];
    EXPECT_EQ(m.declaration, kWindowMembers[i].decl) << "window member " << i + 1;
    EXPECT_EQ(m.setter != nullptr, kWindowMembers[i].assignable) << m.declaration;
    EXPECT_EQ(m.flags, 0u) << m.declaration;
  }
  for (size_t i = 0; i < COUNT_OF(kGlobalMethods); ++i) {
    // Each global method is a registration of its own, after the extension at index 0. The
    // messages count from 1, so i = 0 is reported as registration 2.
    const ref::Registration& r = regs[1 + i];
    EXPECT_EQ(r.kind, ref::RegistrationKind::Method) << "registration " << i + 2;
    ASSERT_EQ(r.methods.size(), 1u) << "registration " << i + 2;
    EXPECT_EQ(r.methods[0].declaration, kGlobalMethods[i]) << "global method " << i + 1;
    EXPECT_EQ(r.methods[0].setter, nullptr) << kGlobalMethods[i];
    EXPECT_EQ(r.methods[0].flags, 0u) << kGlobalMethods[i];
  }
}

// Arguments a program could pass that differ from the neutral ones; the
// strings and the folder item are released by the caller.
struct Arguments {
  std::vector<ref::Arg> args;
  // Kept apart from `args` so that a string made for an assigned value, which never enters `args`,
  // is released as well.
  std::vector<HostString> strings;
};

// Gives a value that differs from the neutral false, 0 or nil, so a member that kept or echoed it
// would be noticed. New strings are recorded in `made`; the folder stays the caller's and is
// shared by the calls.
ref::Value NonNeutral(ref::Host& host, ref::Type type, Arguments* made,
                      HostFolderItem folder) {
  switch (type) {
    case ref::Type::Boolean: return ref::Value::Bool(true);
    case ref::Type::Integer: return ref::Value::Int(77);
    case ref::Type::String: {
      HostString s = host.NewString("ttxt");
      made->strings.push_back(s);
      return ref::Value::String(s);
    }
    case ref::Type::Object: return ref::Value::Object(folder);
    default: return ref::Value::Int(1);
  }
}

// A Mac-only member answers its neutral value whatever was assigned before or
// passed to it, and leaves the real window as it was.
TEST_F(Casement, EveryMacOnlyMemberStaysNeutralAfterBeingSet) {
  HostFolderItem folder = host_->NewFolderItem("C:\\");
  // WindowState holds no position or size, so the rectangle is compared separately;
  // SmoothResizeXKZ is passed a width and a height here.
  RECT rectBefore;
  GetWindowRect(hwnd_, &rectBefore);
  const WindowState before = StateOf(hwnd_);

  const ref::Registration& ext = host_->Registrations().at(0);
  int macOnly = 0;
  for (const ref::MethodRecord& m : ext.methods) {
    // Leaves out the 8 members that act on the window, since the values assigned here would change
    // it.
    if (kWorkingMembers.count(m.declaration)) continue;
    ++macOnly;
    // The second round repeats assignment and call, to show that the first left nothing behind
    // that alters the answer.
    for (int round = 0; round < 2; ++round) {
      Arguments made;
      for (const ref::Param& p : m.parsed.params)
        made.args.push_back(NonNeutral(*host_, p.type, &made, folder));
      if (m.setter != nullptr)
        host_->Assign(window_, "window", m.declaration,
                      NonNeutral(*host_, m.parsed.result, &made, folder));
      ref::Value result = host_->Call(window_, "window", m.declaration, made.args);
      // Released only after the call, because the arguments must stay valid while it runs.
      for (HostString s : made.strings) host_->UnlockString(s);
      EXPECT_EQ(result.i, 0) << m.declaration << " answered " << result.i << " in round "
                             << round + 1;
      EXPECT_EQ(result.ref, nullptr) << m.declaration << " answered a reference";
      // A reference is not expected, but one that did come back is released so that the failing
      // test does not leak it.
      if (result.ref != nullptr) host_->UnlockObject(result.obj());
    }
  }
  // 40 registered members less the 8 working ones. The count would be off if a working member's
  // text stopped matching its registration and it was treated as neutral.
  EXPECT_EQ(macOnly, 32);

  for (const char* decl : kGlobalMethods) {
    const ref::MethodRecord* m = host_->FindMethod("", decl);
    ASSERT_NE(m, nullptr) << decl;
    for (int round = 0; round < 2; ++round) {
      // The boolean of CollapseAllWindowsXKZ is the only parameter among the global methods, so no
      // string is created here that would need releasing.
      Arguments made;
      for (const ref::Param& p : m->parsed.params)
        made.args.push_back(NonNeutral(*host_, p.type, &made, folder));
      // Global methods belong to no object, hence the null instance and the empty class name.
      ref::Value result = host_->Call(nullptr, "", decl, made.args);
      EXPECT_EQ(result.i, 0) << decl << " answered " << result.i << " in round " << round + 1;
    }
  }

  RECT rectAfter;
  GetWindowRect(hwnd_, &rectAfter);
  EXPECT_TRUE(EqualRect(&rectBefore, &rectAfter)) << "a Mac-only member moved or resized the window";
  EXPECT_EQ(StateOf(hwnd_), before) << "a Mac-only member changed the window";
  host_->UnlockObject(folder);
}

}  // namespace
