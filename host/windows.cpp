// Windows on real Win32 windows, and folder items.
#include "host/files.h"
#include "host/host_impl.h"

namespace ref {
namespace {

// Makes window and folder-item objects for the host and reads back what they hold. For a native
// window the Win32 window comes first, then the host object, whose ObjectInfo record takes the
// handle; any other kind keeps a null handle. The two readers look up the same record and check
// its kind, so an object of the wrong kind gives null or an empty path.
const char kWindowClass[] = "RefHostWindow";

bool EnsureWindowClass() {
  static bool registered = false;
  if (registered) return true;
  WNDCLASSA wc = {};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = kWindowClass;
  // A class name that is already registered counts as success; after a real failure the flag stays
  // false, so the next call tries again.
  registered = RegisterClassA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  return registered;
}

}  // namespace

HostWindow Host::Impl::NewWindow(WindowKind kind, std::string* why) {
  auto fail = [&](const std::string& reason) -> HostWindow {
    if (why) *why = reason;
    return nullptr;
  };
  HWND hwnd = nullptr;
  if (kind == WindowKind::Native) {
    if (!EnsureWindowClass())
      return fail("cannot register the window class: " + WindowsReason(GetLastError()));
    // Clears any older error code, so the reason reported below belongs to CreateWindowExA.
    SetLastError(0);
    hwnd = CreateWindowExA(0, kWindowClass, "plughost", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                           CW_USEDEFAULT, 320, 240, nullptr, nullptr, GetModuleHandleA(nullptr),
                           nullptr);
    if (hwnd == nullptr)
      return fail("Windows cannot make the window: " + WindowsReason(GetLastError()));
  }
  HostObject w = NewObject(ObjectKind::Window, kHeaderSize);
  if (w == nullptr) {
    // No object holds the handle yet, so the window must be destroyed here or it would leak.
    if (hwnd) DestroyWindow(hwnd);
    return fail("the host cannot make the window object");
  }
  ObjectInfo* info = Find(w);
  info->window = hwnd;
  info->windowKind = kind;
  return w;
}

HostFolderItem Host::Impl::NewFolderItem(const std::string& path) {
  HostObject f = NewObject(ObjectKind::FolderItem, kHeaderSize);
  if (f) Find(f)->path = path;
  return f;
}

// ---------------------------------------------------------------------------
// Host members

HostWindow Host::NewWindow(WindowKind kind, std::string* why) {
  return impl_->NewWindow(kind, why);
}
void* Host::WindowHandle(HostWindow window) const {
  ObjectInfo* info = impl_->Find(window);
  return info && info->kind == ObjectKind::Window ? info->window : nullptr;
}

HostFolderItem Host::NewFolderItem(const std::string& path) {
  return impl_->NewFolderItem(path);
}
}  // namespace ref
