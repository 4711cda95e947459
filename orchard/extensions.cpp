// The window and folderitem extensions and the global methods. On Windows
// only UnixpathXKZ does work; the toolbar setter goes through
// ShowHideToolbarXKZ so that both forms always behave alike.
#include "frame/bindings.h"
#include "frame/stubs.h"
#include "orchard.h"

namespace {

const uint32_t kExtensionFlags = 4;
const uint32_t kMethodFlags = 4;
// The two screenshot records carry flags 0.
const uint32_t kScreenshotFlags = 0;

// There is no toolbar to show or hide here.
void ShowHideToolbar(HostWindow, bool /*animate*/, bool /*value*/) {}

void SetToolbarVisible(HostWindow window, bool value) { ShowHideToolbar(window, false, value); }

// The host's own path string, handed on as it comes: its one reference passes
// to the caller. Nil when the host has no path service.
HostString Unixpath(HostFolderItem item) { return host::REALpathFromFolderItem(item); }

}  // namespace

MethodDefinition windowMethods[] = {
    METHOD(ReturnsMinusOne, nullptr, "TransitionWindowXKZ(parent as window, effect as integer, action as integer, left as integer, top as integer, width as integer, height as integer, async as boolean, duration as double) as integer", kMethodFlags),
    METHOD(ReturnsMinusOne, nullptr, "TransitionWindowXKZ(parent as window, effect as integer, action as integer, async as boolean, duration as double) as integer", kMethodFlags),
    METHOD(ReturnsMinusOne, nullptr, "TransitionWindowXKZ(parent as window, effect as integer, action as integer, left as integer, top as integer, width as integer, height as integer) as integer", kMethodFlags),
    METHOD(ReturnsMinusOne, nullptr, "TransitionWindowXKZ(parent as window, effect as integer, action as integer) as integer", kMethodFlags),
    METHOD(ReturnsFalse, SETTER(DoesNothing), "ExposeHiddenXKZ as boolean", kMethodFlags),
    METHOD(ReturnsFalse, SETTER(SetToolbarVisible), "ToolbarVisibleXKZ as boolean", kMethodFlags),
    METHOD(ShowHideToolbar, nullptr, "ShowHideToolbarXKZ(animate as boolean, value as boolean)", kMethodFlags),
    METHOD(DoesNothing, nullptr, "UpdateNowXKZ", kMethodFlags),
    METHOD(DoesNothing, nullptr, "UpdateNowRectXKZ(left as integer, top as integer, width as integer, height as integer)", kMethodFlags),
    METHOD(DoesNothing, nullptr, "UpdateDockWindowXKZ", kMethodFlags),
    METHOD(ReturnsNil, SETTER(DoesNothing), "AlternateTitleXKZ as string", kMethodFlags),
    METHOD(ReturnsNil, nullptr, "ScreenshotWindowXKZ as picture", kScreenshotFlags),
    METHOD(ReturnsNil, nullptr, "ScreenshotWindowRectXKZ(left as integer, top as integer, width as integer, height as integer) as picture", kScreenshotFlags),
    METHOD(ReturnsFalse, SETTER(DoesNothing), "GrowBoxTransparentXKZ as boolean", kMethodFlags),
};

MethodDefinition folderItemMethods[] = {
    METHOD(ReturnsNil, nullptr, "AliasInfoXKZ as AliasInfoXKZ", kMethodFlags),
    METHOD(Unixpath, nullptr, "UnixpathXKZ as string", kMethodFlags),
    METHOD(ReturnsNil, nullptr, "PermissionsXKZ as PermissionsXKZ", kMethodFlags),
};

ClassDefinition windowExtension =
    ExtensionRecord("window", windowMethods, COUNT_OF(windowMethods), kExtensionFlags);
ClassDefinition folderItemExtension =
    ExtensionRecord("folderitem", folderItemMethods, COUNT_OF(folderItemMethods), kExtensionFlags);

// No global method reads its arguments. FolderItemToPathXKZ stays nil even
// though UnixpathXKZ answers for the same folder item.
MethodDefinition globalMethods[] = {
    METHOD(ReturnsNil, nullptr, "PathToFolderItemXKZ(path as string) as folderitem", kMethodFlags),
    METHOD(ReturnsNil, nullptr, "FolderItemToPathXKZ(file as folderitem) as string", kMethodFlags),
    METHOD(DoesNothing, nullptr, "EnableAquaPrefMenuXKZ", kMethodFlags),
    METHOD(DoesNothing, nullptr, "DisableAquaPrefMenuXKZ", kMethodFlags),
    METHOD(ReturnsNil, nullptr, "CurrentAppearanceThemeXKZ as String", kMethodFlags),
    METHOD(ReturnsNil, nullptr, "CGSessionXKZ as CGSessionXKZ", kMethodFlags),
    METHOD(DoesNothing, nullptr, "ShowCharacterPaletteXKZ", kMethodFlags),
    METHOD(ReturnsFalse, nullptr, "RunningOnCarbonXXKZ as boolean", kMethodFlags),
    METHOD(ReturnsFalse, nullptr, "ClassicRunningXKZ as boolean", kMethodFlags),
    METHOD(ReturnsMinusOne, nullptr, "OpenMacOSXPreferencesPaneXKZ(name as string) as integer", kMethodFlags),
    METHOD(ReturnsMinusOne, nullptr, "GetSystemUIModeXKZ as integer", kMethodFlags),
    METHOD(ReturnsMinusOne, nullptr, "GetSystemUIModeOptionsXKZ as integer", kMethodFlags),
    METHOD(DoesNothing, nullptr, "SetSystemUIModeXKZ(mode as integer, Options as integer)", kMethodFlags),
    METHOD(ReturnsZero, nullptr, "GetHelpTagDelayXKZ as integer", kMethodFlags),
    METHOD(DoesNothing, nullptr, "SetHelpTagDelayXKZ(value as integer)", kMethodFlags),
    METHOD(ReturnsFalse, nullptr, "GetHelpTagDisplayedXKZ as boolean", kMethodFlags),
    METHOD(DoesNothing, nullptr, "SetHelpTagDisplayedXKZ(value as boolean)", kMethodFlags),
};
static_assert(COUNT_OF(globalMethods) == 17, "orchard.h declares the count");
