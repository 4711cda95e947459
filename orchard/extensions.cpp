// The window and folderitem extensions and the global methods. On Windows
// only UnixpathXKZ does work; the toolbar setter goes through
// ShowHideToolbarXKZ so that both forms always behave alike.
#include "frame/bindings.h"
#include "frame/stubs.h"
#include "orchard.h"

namespace {

// There is no toolbar to show or hide here.
void ShowHideToolbar(HostWindow, bool /*animate*/, bool /*value*/) {}

void SetToolbarVisible(HostWindow window, bool value) { ShowHideToolbar(window, false, value); }

// The host's own path string, handed on as it comes: its one reference passes
// to the caller. Nil when the host has no path service.
HostString Unixpath(HostFolderItem item) { return host::REALpathFromFolderItem(item); }

}  // namespace

// Flags 4 on both extension records and on every method record, except the
// two screenshot members, which carry 0.
MethodDefinition windowMethods[] = {
    METHOD("TransitionWindowXKZ(parent as window, effect as integer, action as integer, left as integer, top as integer, width as integer, height as integer, async as boolean, duration as double) as integer", ReturnsMinusOne, 4),
    METHOD("TransitionWindowXKZ(parent as window, effect as integer, action as integer, async as boolean, duration as double) as integer", ReturnsMinusOne, 4),
    METHOD("TransitionWindowXKZ(parent as window, effect as integer, action as integer, left as integer, top as integer, width as integer, height as integer) as integer", ReturnsMinusOne, 4),
    METHOD("TransitionWindowXKZ(parent as window, effect as integer, action as integer) as integer", ReturnsMinusOne, 4),
    ASSIGNABLE("ExposeHiddenXKZ as boolean", ReturnsFalse, DoesNothing, 4),
    ASSIGNABLE("ToolbarVisibleXKZ as boolean", ReturnsFalse, SetToolbarVisible, 4),
    METHOD("ShowHideToolbarXKZ(animate as boolean, value as boolean)", ShowHideToolbar, 4),
    METHOD("UpdateNowXKZ", DoesNothing, 4),
    METHOD("UpdateNowRectXKZ(left as integer, top as integer, width as integer, height as integer)", DoesNothing, 4),
    METHOD("UpdateDockWindowXKZ", DoesNothing, 4),
    ASSIGNABLE("AlternateTitleXKZ as string", ReturnsNil, DoesNothing, 4),
    METHOD("ScreenshotWindowXKZ as picture", ReturnsNil),
    METHOD("ScreenshotWindowRectXKZ(left as integer, top as integer, width as integer, height as integer) as picture", ReturnsNil),
    ASSIGNABLE("GrowBoxTransparentXKZ as boolean", ReturnsFalse, DoesNothing, 4),
};

MethodDefinition folderItemMethods[] = {
    METHOD("AliasInfoXKZ as AliasInfoXKZ", ReturnsNil, 4),
    METHOD("UnixpathXKZ as string", Unixpath, 4),
    METHOD("PermissionsXKZ as PermissionsXKZ", ReturnsNil, 4),
};

ClassDefinition windowExtension{.name = "window", METHOD_LIST(windowMethods), .flags = 4};
ClassDefinition folderItemExtension{
    .name = "folderitem", METHOD_LIST(folderItemMethods), .flags = 4};

// No global method reads its arguments. FolderItemToPathXKZ stays nil even
// though UnixpathXKZ answers for the same folder item.
MethodDefinition globalMethods[] = {
    METHOD("PathToFolderItemXKZ(path as string) as folderitem", ReturnsNil, 4),
    METHOD("FolderItemToPathXKZ(file as folderitem) as string", ReturnsNil, 4),
    METHOD("EnableAquaPrefMenuXKZ", DoesNothing, 4),
    METHOD("DisableAquaPrefMenuXKZ", DoesNothing, 4),
    METHOD("CurrentAppearanceThemeXKZ as String", ReturnsNil, 4),
    METHOD("CGSessionXKZ as CGSessionXKZ", ReturnsNil, 4),
    METHOD("ShowCharacterPaletteXKZ", DoesNothing, 4),
    METHOD("RunningOnCarbonXXKZ as boolean", ReturnsFalse, 4),
    METHOD("ClassicRunningXKZ as boolean", ReturnsFalse, 4),
    METHOD("OpenMacOSXPreferencesPaneXKZ(name as string) as integer", ReturnsMinusOne, 4),
    METHOD("GetSystemUIModeXKZ as integer", ReturnsMinusOne, 4),
    METHOD("GetSystemUIModeOptionsXKZ as integer", ReturnsMinusOne, 4),
    METHOD("SetSystemUIModeXKZ(mode as integer, Options as integer)", DoesNothing, 4),
    METHOD("GetHelpTagDelayXKZ as integer", ReturnsZero, 4),
    METHOD("SetHelpTagDelayXKZ(value as integer)", DoesNothing, 4),
    METHOD("GetHelpTagDisplayedXKZ as boolean", ReturnsFalse, 4),
    METHOD("SetHelpTagDisplayedXKZ(value as boolean)", DoesNothing, 4),
};
static_assert(COUNT_OF(globalMethods) == 17, "orchard.h declares the count");
