#include "failing_imports.h"

#include <cstring>
#include <utility>
#include <vector>

namespace gyre_test {
namespace {

// What the stand-ins share: the real functions, each function's calls since
// FailAt, and which call fails.
struct State {
  decltype(&::CreateThread) createThread = nullptr;
  decltype(&::CreateEventA) createEvent = nullptr;
  decltype(&::SetEvent) setEvent = nullptr;
  decltype(&::WaitForSingleObject) waitOne = nullptr;
  decltype(&::WaitForMultipleObjects) waitMany = nullptr;
  decltype(&::CloseHandle) closeHandle = nullptr;
  volatile LONG calls[kImports] = {};
  volatile LONG failing = -1;  // the function whose call fails, or -1
  volatile LONG failAt = 0;
  volatile LONG failed = 0;
  std::vector<std::pair<void**, void*>> entries;  // each patched entry and what it held
};
State g_state;

// Counts the call; true when it is the one to fail, whose last error is then set.
bool Fails(Import f) {
  const int k = static_cast<int>(f);
  LONG n = InterlockedIncrement(&g_state.calls[k]);
  if (g_state.failing != k || n != g_state.failAt) return false;
  InterlockedExchange(&g_state.failed, 1);
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return true;
}

HANDLE WINAPI StandInCreateThread(LPSECURITY_ATTRIBUTES a, SIZE_T stack,
                                  LPTHREAD_START_ROUTINE main, LPVOID argument, DWORD flags,
                                  LPDWORD id) {
  if (Fails(Import::CreateThread)) return nullptr;
  return g_state.createThread(a, stack, main, argument, flags, id);
}
HANDLE WINAPI StandInCreateEventA(LPSECURITY_ATTRIBUTES a, BOOL manual, BOOL initial,
                                  LPCSTR name) {
  if (Fails(Import::CreateEventA)) return nullptr;
  return g_state.createEvent(a, manual, initial, name);
}
BOOL WINAPI StandInSetEvent(HANDLE event) {
  if (Fails(Import::SetEvent)) return FALSE;
  return g_state.setEvent(event);
}
DWORD WINAPI StandInWaitForSingleObject(HANDLE h, DWORD ms) {
  if (Fails(Import::WaitForSingleObject)) return WAIT_FAILED;
  return g_state.waitOne(h, ms);
}
DWORD WINAPI StandInWaitForMultipleObjects(DWORD n, const HANDLE* hs, BOOL all, DWORD ms) {
  if (Fails(Import::WaitForMultipleObjects)) return WAIT_FAILED;
  return g_state.waitMany(n, hs, all, ms);
}
BOOL WINAPI StandInCloseHandle(HANDLE h) {
  if (Fails(Import::CloseHandle)) return FALSE;
  return g_state.closeHandle(h);
}

// Writes an import-table entry, whose page the loader left read-only.
bool Write(void** entry, void* value) {
  DWORD was = 0;
  if (!VirtualProtect(entry, sizeof *entry, PAGE_READWRITE, &was)) return false;
  *entry = value;
  VirtualProtect(entry, sizeof *entry, was, &was);
  return true;
}

}  // namespace

const char* ImportName(Import f) {
  static const char* const names[kImports] = {"CreateThread",        "CreateEventA",
                                              "SetEvent",            "WaitForSingleObject",
                                              "WaitForMultipleObjects", "CloseHandle"};
  return names[static_cast<int>(f)];
}

FailingImports::FailingImports(HMODULE module, std::string* error) : module_(module) {
  g_state.failing = -1;
  void* standIns[kImports] = {
      reinterpret_cast<void*>(&StandInCreateThread),
      reinterpret_cast<void*>(&StandInCreateEventA),
      reinterpret_cast<void*>(&StandInSetEvent),
      reinterpret_cast<void*>(&StandInWaitForSingleObject),
      reinterpret_cast<void*>(&StandInWaitForMultipleObjects),
      reinterpret_cast<void*>(&StandInCloseHandle)};
  void** reals[kImports] = {reinterpret_cast<void**>(&g_state.createThread),
                            reinterpret_cast<void**>(&g_state.createEvent),
                            reinterpret_cast<void**>(&g_state.setEvent),
                            reinterpret_cast<void**>(&g_state.waitOne),
                            reinterpret_cast<void**>(&g_state.waitMany),
                            reinterpret_cast<void**>(&g_state.closeHandle)};
  if (module_ == nullptr) {
    *error = "the module is not loaded";
    return;
  }
  for (int k = 0; k < kImports; ++k) {
    patched_[k] = Patch(ImportName(static_cast<Import>(k)), standIns[k], reals[k]);
    if (patched_[k] < 0) *error = std::string("cannot patch the entry of ") + ImportName(static_cast<Import>(k));
  }
}

FailingImports::~FailingImports() {
  g_state.failing = -1;
  for (auto it = g_state.entries.rbegin(); it != g_state.entries.rend(); ++it)
    Write(it->first, it->second);
  g_state.entries.clear();
}

// Every entry of the module's import table that names the function, through
// the name table the linker wrote beside it.
int FailingImports::Patch(const char* name, void* standIn, void** real) {
  auto* base = reinterpret_cast<uint8_t*>(module_);
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (dir.VirtualAddress == 0) return 0;
  int count = 0;
  for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name != 0;
       ++d) {
    if (d->OriginalFirstThunk == 0) continue;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA32*>(base + d->OriginalFirstThunk);
    auto* entries = reinterpret_cast<void**>(base + d->FirstThunk);
    for (size_t i = 0; names[i].u1.AddressOfData != 0; ++i) {
      if (IMAGE_SNAP_BY_ORDINAL32(names[i].u1.Ordinal)) continue;
      auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names[i].u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), name) != 0) continue;
      if (entries[i] == standIn) continue;
      *real = entries[i];
      g_state.entries.push_back({&entries[i], entries[i]});
      if (!Write(&entries[i], standIn)) return -1;
      ++count;
    }
  }
  return count;
}

void FailingImports::FailAt(Import f, int n) {
  g_state.failing = -1;
  for (volatile LONG& c : g_state.calls) InterlockedExchange(&c, 0);
  InterlockedExchange(&g_state.failed, 0);
  InterlockedExchange(&g_state.failAt, n);
  InterlockedExchange(&g_state.failing, n > 0 ? static_cast<LONG>(f) : -1);
}

int FailingImports::Calls(Import f) const {
  return static_cast<int>(InterlockedCompareExchange(&g_state.calls[static_cast<int>(f)], 0, 0));
}

bool FailingImports::Failed() const { return InterlockedCompareExchange(&g_state.failed, 0, 0) != 0; }

}  // namespace gyre_test
