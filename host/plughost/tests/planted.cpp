// A plug-in with one planted fault per build (PLANT_...) beside members that
// are sound: plughost check must report the planted one, by name, and
// nothing else.
#include "frame/bindings.h"
#include "frame/plugin.h"

#if defined(PLANT_DIES_AFTER_LAST)
#include <windows.h>
#endif

namespace {

volatile bool g_forever = true;  // read at run time: the loop never ends

int32_t Twice(int32_t x) { return 2 * x; }

// A new picture of the receiver's size, its lock given back on every path.
HostPicture Copy(HostPicture self) {
  PictureDescription d{};
  if (!host::REALLockPictureDescription(self, &d, 7)) return nullptr;
  HostPicture copy = host::newPicture(d.width, d.height, 32);
  host::unlockPictureDescription(self);
  return copy;
}

[[maybe_unused]] int32_t LeakString() {
  HostString s = host::REALBuildString("kept", 4);
  return s != nullptr;  // never given back
}

[[maybe_unused]] int32_t ReleaseTwice() {
  HostString s = host::REALBuildString("once", 4);
  host::REALUnlockString(s);
  host::REALUnlockString(s);
  return 0;
}

[[maybe_unused]] HostPicture KeepLockOnFailure(HostPicture self) {
  PictureDescription d{};
  if (!host::REALLockPictureDescription(self, &d, 7)) return nullptr;
  HostPicture copy = host::newPicture(d.width, d.height, 32);
  if (copy == nullptr) return nullptr;  // the lock stays
  host::unlockPictureDescription(self);
  return copy;
}

[[maybe_unused]] int32_t TrustNewPicture(HostPicture) {
  HostPicture p = host::newPicture(2, 2, 32);
  int32_t first = *reinterpret_cast<volatile int32_t*>(p);  // nil when newPicture failed
  host::REALUnlockObject(p);
  return first != 0;
}

// A host object that is no folder item.
[[maybe_unused]] HostObject PictureAsFolderItem() { return host::newPicture(2, 2, 32); }

[[maybe_unused]] int32_t Spin() {
  while (g_forever) {
  }
  return 0;
}

MethodDefinition globals[] = {
    METHOD("TwiceXKZ(x as integer) as integer", Twice),
#if defined(PLANT_LEAKED_STRING) || defined(PLANT_DIES_AFTER_LAST)
    METHOD("LeakXKZ as integer", LeakString),  // dies_after_last: a finding it must keep
#elif defined(PLANT_DOUBLE_RELEASE)
    METHOD("ReleaseTwiceXKZ as integer", ReleaseTwice),
#elif defined(PLANT_UNKNOWN_TYPE)
    METHOD("TakeXKZ(x as NowhereXKZ) as integer", Twice),
#elif defined(PLANT_LOOP)
    METHOD("SpinXKZ as integer", Spin),
#elif defined(PLANT_WRONG_RESULT_TYPE)
    METHOD("NotAFolderItemXKZ as folderitem", PictureAsFolderItem),
#endif
    METHOD("TwiceAgainXKZ(x as integer) as integer", Twice),
};

MethodDefinition pictureMethods[] = {
    METHOD("CopyXKZ as picture", Copy),
#if defined(PLANT_KEPT_LOCK)
    METHOD("CopyKeepingLockXKZ as picture", KeepLockOnFailure),
#elif defined(PLANT_CRASH_ON_NIL_PICTURE)
    METHOD("TrustXKZ as integer", TrustNewPicture),
#endif
};
ClassDefinition pictureExtension{.name = "Picture", METHOD_LIST(pictureMethods)};

#if defined(PLANT_BAD_DECLARATION)
MethodDefinition badMethods[] = {
    METHOD("Broken(x integer) as integer", Twice),
};
ClassDefinition badClass{.name = "BrokenXKZ", METHOD_LIST(badMethods), .flags = 4};
#endif

}  // namespace

#if defined(PLANT_DIES_AFTER_LAST)
// Ends the process while the DLL is unloaded, once every member has been
// called, the way Windows ends one whose heap a plug-in damaged.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_DETACH) TerminateProcess(GetCurrentProcess(), 0xC0000374);
  return TRUE;
}
#endif

void PluginEntry() {
  PluginRegisterClassExtension(&pictureExtension);
#if defined(PLANT_BAD_DECLARATION)
  RegisterClassForHost(&badClass);
#endif
  RegisterGlobalMethods(globals);
}
