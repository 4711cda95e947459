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
    ASSIGNABLE("WindowDoesNotCycleXKZ as Boolean", ReturnsFalse, DoesNothing),
    ASSIGNABLE("HideOnFullScreenXKZ as Boolean", ReturnsFalse, DoesNothing),
    ASSIGNABLE("HideOnSuspendXKZ as Boolean", ReturnsFalse, DoesNothing),
    ASSIGNABLE("IgnoreClicksXKZ as Boolean", ReturnsFalse, DoesNothing),
    ASSIGNABLE("CanLiveResizeXKZ as Boolean", ReturnsFalse, DoesNothing),
    ASSIGNABLE("HasSideTitlebarXKZ as Boolean", ReturnsFalse, DoesNothing),
    ASSIGNABLE("HasNoTitleBarXKZ as Boolean", ReturnsFalse, DoesNothing),
    ASSIGNABLE("IsMetalWindowXKZ as Boolean", ReturnsFalse, DoesNothing),
    ASSIGNABLE("HasToolbarButtonXKZ as Boolean", ReturnsFalse, DoesNothing),
    ASSIGNABLE("HasNoShadowXKZ as Boolean", ReturnsFalse, DoesNothing),
    ASSIGNABLE("IsResizableXKZ as Boolean", ReturnsFalse, DoesNothing),
    ASSIGNABLE("HasCollapseBoxXKZ as Boolean", ReturnsFalse, DoesNothing),
    ASSIGNABLE("HasHorizontalZoomButtonXKZ as Boolean", ReturnsFalse, DoesNothing),
    ASSIGNABLE("HasFullZoomButtonXKZ as Boolean", ReturnsFalse, DoesNothing),
    ASSIGNABLE("HasVerticalZoomButtonXKZ as Boolean", ReturnsFalse, DoesNothing),
    ASSIGNABLE("HasCloseBoxXKZ as Boolean", ReturnsFalse, DoesNothing),
    ASSIGNABLE("InWindowMenuXKZ as Boolean", ReturnsFalse, DoesNothing),
    ASSIGNABLE("IsOpaqueForEventsXKZ as Boolean", ReturnsFalse, DoesNothing),
    ASSIGNABLE("UnifiedTitleAndToolbarXKZ as Boolean", ReturnsFalse, DoesNothing),
    ASSIGNABLE("TexturedSquareCornersXKZ as Boolean", ReturnsFalse, DoesNothing),
    ASSIGNABLE("MetalNoContentSeparatorXKZ as Boolean", ReturnsFalse, DoesNothing),
    ASSIGNABLE("HasRoundBottomBarCornersXKZ as Boolean", ReturnsFalse, DoesNothing),
    ASSIGNABLE("CanBeVisibleWithoutLoginXKZ as Boolean", ReturnsFalse, DoesNothing),
    ASSIGNABLE("AsyncDragXKZ as Boolean", ReturnsFalse, DoesNothing),
    ASSIGNABLE("HasMaximizeBoxXKZ as Boolean", HasStyle<WS_MAXIMIZEBOX>, SetStyle<WS_MAXIMIZEBOX>),
    ASSIGNABLE("HasMinimizeBoxXKZ as Boolean", HasStyle<WS_MINIMIZEBOX>, SetStyle<WS_MINIMIZEBOX>),
    ASSIGNABLE("HasBorderXKZ as Boolean", HasStyle<WS_BORDER>, SetStyle<WS_BORDER>),
    ASSIGNABLE("HasCaptionXKZ as Boolean", HasStyle<WS_CAPTION>, SetStyle<WS_CAPTION>),
    ASSIGNABLE("HasSystemMenuXKZ as Boolean", HasStyle<WS_SYSMENU>, SetStyle<WS_SYSMENU>),
    METHOD("CollapsableXKZ as Boolean", ReturnsFalse),
    ASSIGNABLE("ModifiedXKZ as Boolean", ReturnsFalse, DoesNothing),
    ASSIGNABLE("CollapsedXKZ as Boolean", ReturnsFalse, DoesNothing),
    METHOD("RemoveWindowProxyIconXKZ", DoesNothing),
    ASSIGNABLE("WindowProxyIconFileXKZ as folderitem", ReturnsNil, DoesNothing),
    METHOD("SetWindowProxyIconXKZ(type as string,creator as string)", DoesNothing),
    METHOD("SmoothResizeXKZ(width as integer,height as integer)", DoesNothing),
    ASSIGNABLE("IsZoomedMacXKZ as boolean", ReturnsFalse, DoesNothing),
    ASSIGNABLE("IsIconicXKZ as Boolean", GetIconic, ShowOrRestore<SW_MINIMIZE>),
    ASSIGNABLE("IsZoomedXKZ as Boolean", GetZoomed, ShowOrRestore<SW_MAXIMIZE>),
    ASSIGNABLE("WinMenuHandleXKZ as integer", GetMenuHandle, SetMenuHandle),
};

ClassDefinition windowExtension{.name = "window", METHOD_LIST(windowMethods)};

MethodDefinition globalMethods[] = {
    METHOD("MenuBarHeightXKZ as integer", ReturnsZero),
    METHOD("HideAllFloatingWindowsXKZ", DoesNothing),
    METHOD("ShowAllFloatingWindowsXKZ", DoesNothing),
    METHOD("AreFloatingWindowsVisibleXKZ as boolean", ReturnsFalse),
    METHOD("CollapseAllWindowsXKZ(collapse as boolean)", DoesNothing),
};

static_assert(COUNT_OF(windowMethods) == 40, "40 window members");
static_assert(COUNT_OF(globalMethods) == 5, "5 global methods");

}  // namespace

void PluginEntry() {
  PluginRegisterClassExtension(&windowExtension);
  RegisterGlobalMethods(globalMethods);
}
