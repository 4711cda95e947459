// Casement: frame styles, minimised and maximised state and the menu bar of
// host windows. The other window members and the global methods stand for
// Mac OS window facilities and answer neutral values here.
#include <windows.h>

#include "frame/plugin.h"
#include "frame/stubs.h"
#include "frame/values.h"

namespace {

// The window's native handle, or null when there is none to work on: a
// Handle of 0 or -1 stands for no native window, and an unreadable Handle
// reads as 0.
HWND HandleOf(HostWindow window) {
  int32_t handle = ReadIntProperty(window, "Handle");
  if (handle == 0 || handle == -1) return nullptr;
  return reinterpret_cast<HWND>(static_cast<intptr_t>(handle));
}

// True only when every bit of the mask is set: WS_CAPTION is two bits.
bool StyleTest(HostWindow window, LONG mask) {
  HWND handle = HandleOf(window);
  if (handle == nullptr) return false;
  return (GetWindowLongA(handle, GWL_STYLE) & mask) == mask;
}

// Writes the style only; the frame is neither recalculated nor redrawn.
void StyleChange(HostWindow window, LONG mask, bool on) {
  HWND handle = HandleOf(window);
  if (handle == nullptr) return;
  LONG style = GetWindowLongA(handle, GWL_STYLE);
  SetWindowLongA(handle, GWL_STYLE, on ? (style | mask) : (style & ~mask));
}

// One getter and one setter per style member, each passing its mask.
template <LONG Mask>
bool HasStyle(HostWindow window) {
  return StyleTest(window, Mask);
}

template <LONG Mask>
void SetStyle(HostWindow window, bool on) {
  StyleChange(window, Mask, on);
}

// Shows the window with `on` when set to true and restores it when set to false.
template <int OnCommand>
void ShowOrRestore(HostWindow window, bool on) {
  HWND handle = HandleOf(window);
  if (handle == nullptr) return;
  ShowWindow(handle, on ? OnCommand : SW_RESTORE);
}

bool GetIconic(HostWindow window) {
  HWND handle = HandleOf(window);
  return handle != nullptr && IsIconic(handle) != 0;
}

bool GetZoomed(HostWindow window) {
  HWND handle = HandleOf(window);
  return handle != nullptr && IsZoomed(handle) != 0;
}

int32_t GetMenuHandle(HostWindow window) {
  HWND handle = HandleOf(window);
  if (handle == nullptr) return 0;
  return static_cast<int32_t>(reinterpret_cast<intptr_t>(GetMenu(handle)));
}

// 0 removes the menu bar; the bar is not redrawn here.
void SetMenuHandle(HostWindow window, int32_t menu) {
  HWND handle = HandleOf(window);
  if (handle == nullptr) return;
  SetMenu(handle, reinterpret_cast<HMENU>(static_cast<intptr_t>(menu)));
}

MethodDefinition windowMethods[] = {
    METHOD(ReturnsFalse, SETTER(DoesNothing), "WindowDoesNotCycleXKZ as Boolean", 0),
    METHOD(ReturnsFalse, SETTER(DoesNothing), "HideOnFullScreenXKZ as Boolean", 0),
    METHOD(ReturnsFalse, SETTER(DoesNothing), "HideOnSuspendXKZ as Boolean", 0),
    METHOD(ReturnsFalse, SETTER(DoesNothing), "IgnoreClicksXKZ as Boolean", 0),
    METHOD(ReturnsFalse, SETTER(DoesNothing), "CanLiveResizeXKZ as Boolean", 0),
    METHOD(ReturnsFalse, SETTER(DoesNothing), "HasSideTitlebarXKZ as Boolean", 0),
    METHOD(ReturnsFalse, SETTER(DoesNothing), "HasNoTitleBarXKZ as Boolean", 0),
    METHOD(ReturnsFalse, SETTER(DoesNothing), "IsMetalWindowXKZ as Boolean", 0),
    METHOD(ReturnsFalse, SETTER(DoesNothing), "HasToolbarButtonXKZ as Boolean", 0),
    METHOD(ReturnsFalse, SETTER(DoesNothing), "HasNoShadowXKZ as Boolean", 0),
    METHOD(ReturnsFalse, SETTER(DoesNothing), "IsResizableXKZ as Boolean", 0),
    METHOD(ReturnsFalse, SETTER(DoesNothing), "HasCollapseBoxXKZ as Boolean", 0),
    METHOD(ReturnsFalse, SETTER(DoesNothing), "HasHorizontalZoomButtonXKZ as Boolean", 0),
    METHOD(ReturnsFalse, SETTER(DoesNothing), "HasFullZoomButtonXKZ as Boolean", 0),
    METHOD(ReturnsFalse, SETTER(DoesNothing), "HasVerticalZoomButtonXKZ as Boolean", 0),
    METHOD(ReturnsFalse, SETTER(DoesNothing), "HasCloseBoxXKZ as Boolean", 0),
    METHOD(ReturnsFalse, SETTER(DoesNothing), "InWindowMenuXKZ as Boolean", 0),
    METHOD(ReturnsFalse, SETTER(DoesNothing), "IsOpaqueForEventsXKZ as Boolean", 0),
    METHOD(ReturnsFalse, SETTER(DoesNothing), "UnifiedTitleAndToolbarXKZ as Boolean", 0),
    METHOD(ReturnsFalse, SETTER(DoesNothing), "TexturedSquareCornersXKZ as Boolean", 0),
    METHOD(ReturnsFalse, SETTER(DoesNothing), "MetalNoContentSeparatorXKZ as Boolean", 0),
    METHOD(ReturnsFalse, SETTER(DoesNothing), "HasRoundBottomBarCornersXKZ as Boolean", 0),
    METHOD(ReturnsFalse, SETTER(DoesNothing), "CanBeVisibleWithoutLoginXKZ as Boolean", 0),
    METHOD(ReturnsFalse, SETTER(DoesNothing), "AsyncDragXKZ as Boolean", 0),
    METHOD(HasStyle<WS_MAXIMIZEBOX>, SETTER(SetStyle<WS_MAXIMIZEBOX>), "HasMaximizeBoxXKZ as Boolean", 0),
    METHOD(HasStyle<WS_MINIMIZEBOX>, SETTER(SetStyle<WS_MINIMIZEBOX>), "HasMinimizeBoxXKZ as Boolean", 0),
    METHOD(HasStyle<WS_BORDER>, SETTER(SetStyle<WS_BORDER>), "HasBorderXKZ as Boolean", 0),
    METHOD(HasStyle<WS_CAPTION>, SETTER(SetStyle<WS_CAPTION>), "HasCaptionXKZ as Boolean", 0),
    METHOD(HasStyle<WS_SYSMENU>, SETTER(SetStyle<WS_SYSMENU>), "HasSystemMenuXKZ as Boolean", 0),
    METHOD(ReturnsFalse, nullptr, "CollapsableXKZ as Boolean", 0),
    METHOD(ReturnsFalse, SETTER(DoesNothing), "ModifiedXKZ as Boolean", 0),
    METHOD(ReturnsFalse, SETTER(DoesNothing), "CollapsedXKZ as Boolean", 0),
    METHOD(DoesNothing, nullptr, "RemoveWindowProxyIconXKZ", 0),
    METHOD(ReturnsNil, SETTER(DoesNothing), "WindowProxyIconFileXKZ as folderitem", 0),
    METHOD(DoesNothing, nullptr, "SetWindowProxyIconXKZ(type as string,creator as string)", 0),
    METHOD(DoesNothing, nullptr, "SmoothResizeXKZ(width as integer,height as integer)", 0),
    METHOD(ReturnsFalse, SETTER(DoesNothing), "IsZoomedMacXKZ as boolean", 0),
    METHOD(GetIconic, SETTER(ShowOrRestore<SW_MINIMIZE>), "IsIconicXKZ as Boolean", 0),
    METHOD(GetZoomed, SETTER(ShowOrRestore<SW_MAXIMIZE>), "IsZoomedXKZ as Boolean", 0),
    METHOD(GetMenuHandle, SETTER(SetMenuHandle), "WinMenuHandleXKZ as integer", 0),
};

ClassDefinition windowExtension = ExtensionRecord("window", windowMethods, COUNT_OF(windowMethods));

MethodDefinition globalMethods[] = {
    METHOD(ReturnsZero, nullptr, "MenuBarHeightXKZ as integer", 0),
    METHOD(DoesNothing, nullptr, "HideAllFloatingWindowsXKZ", 0),
    METHOD(DoesNothing, nullptr, "ShowAllFloatingWindowsXKZ", 0),
    METHOD(ReturnsFalse, nullptr, "AreFloatingWindowsVisibleXKZ as boolean", 0),
    METHOD(DoesNothing, nullptr, "CollapseAllWindowsXKZ(collapse as boolean)", 0),
};

static_assert(COUNT_OF(windowMethods) == 40, "40 window members");
static_assert(COUNT_OF(globalMethods) == 5, "5 global methods");

}  // namespace

void PluginEntry() {
  PluginRegisterClassExtension(&windowExtension);
  RegisterGlobalMethods(globalMethods);
}
