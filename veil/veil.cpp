// Veil: translucent windows through the layered-window mechanism.
#include <windows.h>

#include <cmath>

#include "frame/plugin.h"
#include "frame/values.h"
#include "platform/system.h"

namespace {

// Gives host windows an adjustable opacity by switching on the layered extended style and setting
// one alpha for the whole window. The entry point looks up the two Windows functions and registers
// the members, which then fetch the native handle afresh on each call. No opacity is stored here:
// Windows holds it, and the getter reads it back. MakeTransparent has to come before either setter
// on an ordinary window, because Windows rejects an alpha without the style.
typedef BOOL(WINAPI* SetLayeredWindowAttributesFn)(HWND, COLORREF, BYTE, DWORD);
typedef BOOL(WINAPI* GetLayeredWindowAttributesFn)(HWND, COLORREF*, BYTE*, DWORD*);

// Found once at load; null for good on systems without layered windows.
SetLayeredWindowAttributesFn g_setLayered = nullptr;
GetLayeredWindowAttributesFn g_getLayered = nullptr;

const LONG kLayered = WS_EX_LAYERED;

// A property value of zero becomes a null handle, which each caller tests before using it.
HWND HandleOf(HostWindow window) {
  return reinterpret_cast<HWND>(static_cast<intptr_t>(ReadIntProperty(window, "Handle")));
}

// Callers must have checked g_setLayered for null. With LWA_ALPHA as the only flag, the colour key
// of 0 is ignored.
bool SetAlpha(HWND handle, BYTE alpha) {
  return g_setLayered(handle, 0, alpha, LWA_ALPHA) != 0;
}

bool MakeTransparent(HostWindow window) {
  if (g_setLayered == nullptr) return false;
  HWND handle = HandleOf(window);
  if (handle == nullptr) return false;
  // The style must be on before the alpha is set, and OR keeps the window's other extended bits.
  SetWindowLongA(handle, GWL_EXSTYLE, GetWindowLongA(handle, GWL_EXSTYLE) | kLayered);
  return SetAlpha(handle, 255);
}

bool SetTransparency(HostWindow window, int32_t value) {
  if (value > 255) value = 255;
  if (value < 0) value = 0;
  if (g_setLayered == nullptr) return false;
  HWND handle = HandleOf(window);
  if (handle == nullptr) return false;
  // Clamping has already put value in 0 to 255, so the difference fits a BYTE: 300 becomes 255 and
  // gives alpha 0.
  return SetAlpha(handle, static_cast<BYTE>(255 - value));
}

// The window's opacity as Windows holds it: alpha / 255 for a layered window
// with an alpha set, else fully opaque.
float GetTransparency(HostWindow window) {
  if (g_getLayered == nullptr) return 1.0f;
  HWND handle = HandleOf(window);
  if (handle == nullptr) return 1.0f;
  if ((GetWindowLongA(handle, GWL_EXSTYLE) & kLayered) == 0) return 1.0f;
  COLORREF key = 0;
  BYTE alpha = 255;
  DWORD flags = 0;
  // A layered window may have only a colour key, so the alpha counts only when its flag is set.
  if (!g_getLayered(handle, &key, &alpha, &flags) || (flags & LWA_ALPHA) == 0) return 1.0f;
  return static_cast<float>(alpha / 255.0);
}

// The opacity fraction is clamped to [0, 1] (a NaN changes nothing), then
// scaled and truncated: 0.5 gives 127.
void SetTransparencyFraction(HostWindow window, float value) {
  if (g_setLayered == nullptr) return;
  HWND handle = HandleOf(window);
  if (handle == nullptr) return;
  // NaN fails both comparisons below and would reach the integer conversion, where its result is
  // undefined.
  if (std::isnan(value)) return;
  double fraction = value < 0.0f ? 0.0 : value > 1.0f ? 1.0 : static_cast<double>(value);
  SetAlpha(handle, static_cast<BYTE>(static_cast<int32_t>(fraction * 255.0)));
}

void ClearTransparency(HostWindow window) {
  if (g_setLayered == nullptr) return;
  HWND handle = HandleOf(window);
  if (handle == nullptr) return;
  // Comes before the style is removed, since Windows would refuse the alpha afterwards.
  SetAlpha(handle, 255);
  SetWindowLongA(handle, GWL_EXSTYLE, GetWindowLongA(handle, GWL_EXSTYLE) & ~kLayered);
}

MethodDefinition windowMethods[] = {
    ASSIGNABLE("TransparencyXKZ as single", GetTransparency, SetTransparencyFraction),
    METHOD("SetTransparencyXKZ(value as integer) as boolean", SetTransparency),
    METHOD("ClearTransparencyXKZ", ClearTransparency),
    METHOD("MakeTransparentXKZ as boolean", MakeTransparent),
};

ClassDefinition windowExtension{.name = "window", METHOD_LIST(windowMethods)};

}  // namespace

void PluginEntry() {
  // A pointer already found is kept if this runs again. A failed lookup doesn't stop registration:
  // the members still exist and return false, do nothing or read 1.0.
  if (g_setLayered == nullptr)
    g_setLayered = reinterpret_cast<SetLayeredWindowAttributesFn>(
        LookUpSystemFunction("USER32", "SetLayeredWindowAttributes"));
  if (g_getLayered == nullptr)
    g_getLayered = reinterpret_cast<GetLayeredWindowAttributesFn>(
        LookUpSystemFunction("USER32", "GetLayeredWindowAttributes"));
  PluginRegisterClassExtension(&windowExtension);
}
