// Windows on real Win32 windows, and folder items.
#include "host/host_impl.h"

namespace ref {
namespace {

const char kWindowClass[] = "RefHostWindow";

bool EnsureWindowClass() {
  static bool registered = false;
  if (registered) return true;
  WNDCLASSA wc = {};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = kWindowClass;
  registered = RegisterClassA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  return registered;
}

}  // namespace

HostWindow Host::Impl::NewWindow(WindowKind kind) {
  HWND hwnd = nullptr;
  if (kind == WindowKind::Native) {
    if (!EnsureWindowClass()) return nullptr;
    hwnd = CreateWindowExA(0, kWindowClass, "plughost", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                           CW_USEDEFAULT, 320, 240, nullptr, nullptr, GetModuleHandleA(nullptr),
                           nullptr);
    if (hwnd == nullptr) return nullptr;
  }
  HostObject w = NewObject(ObjectKind::Window, kHeaderSize);
  if (w == nullptr) {
    if (hwnd) DestroyWindow(hwnd);
    return nullptr;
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

HostWindow Host::NewWindow(WindowKind kind) { return impl_->NewWindow(kind); }
void* Host::WindowHandle(HostWindow window) const {
  ObjectInfo* info = impl_->Find(window);
  return info && info->kind == ObjectKind::Window ? info->window : nullptr;
}

HostFolderItem Host::NewFolderItem(const std::string& path) {
  return impl_->NewFolderItem(path);
}
std::string Host::FolderItemPath(HostFolderItem item) const {
  ObjectInfo* info = impl_->Find(item);
  return info && info->kind == ObjectKind::FolderItem ? info->path : "";
}

}  // namespace ref
