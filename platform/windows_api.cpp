#include "windows_api.h"

#include "system.h"

namespace {

const WindowsApi* g_installed = nullptr;

// One cached address per run-time entry, null until found. A failed lookup
// is tried again, library load included, on the next call.
template <typename Fn>
Fn Found(Fn& cache, const char* library, const char* function) {
  if (cache == nullptr) cache = reinterpret_cast<Fn>(LookUpSystemFunction(library, function));
  return cache;
}

typedef BOOL(WINAPI* MemoryStatusExFn)(MEMORYSTATUSEX*);
typedef BOOL(WINAPI* WideNameFn)(wchar_t*, DWORD*);
typedef DWORD(WINAPI* AdaptersInfoFn)(IP_ADAPTER_INFO*, ULONG*);
typedef LONG(WINAPI* RtlGetVersionFn)(RTL_OSVERSIONINFOW*);
typedef BOOL(WINAPI* IsWow64ProcessFn)(HANDLE, BOOL*);

MemoryStatusExFn g_globalMemoryStatusEx = nullptr;
WideNameFn g_getComputerNameW = nullptr;
WideNameFn g_getUserNameW = nullptr;
AdaptersInfoFn g_getAdaptersInfo = nullptr;
RtlGetVersionFn g_rtlGetVersion = nullptr;

const LONG kStatusNotImplemented = static_cast<LONG>(0xC0000002);

// KERNEL32 is loaded in every process, so its handle is enough; the address
// is not kept.
BOOL WINAPI IsWow64ProcessAtRunTime(HANDLE process, BOOL* wow64) {
  HMODULE kernel = GetModuleHandleA("kernel32");
  if (kernel == nullptr) return FALSE;
  auto entry = reinterpret_cast<IsWow64ProcessFn>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process")));
  if (entry == nullptr) return FALSE;
  return entry(process, wow64);
}

BOOL WINAPI GlobalMemoryStatusExAtRunTime(MEMORYSTATUSEX* status) {
  MemoryStatusExFn entry = Found(g_globalMemoryStatusEx, "KERNEL32", "GlobalMemoryStatusEx");
  return entry != nullptr ? entry(status) : FALSE;
}

BOOL WINAPI GetComputerNameWAtRunTime(wchar_t* buffer, DWORD* size) {
  WideNameFn entry = Found(g_getComputerNameW, "KERNEL32", "GetComputerNameW");
  return entry != nullptr ? entry(buffer, size) : FALSE;
}

BOOL WINAPI GetUserNameWAtRunTime(wchar_t* buffer, DWORD* size) {
  WideNameFn entry = Found(g_getUserNameW, "ADVAPI32", "GetUserNameW");
  return entry != nullptr ? entry(buffer, size) : FALSE;
}

DWORD WINAPI GetAdaptersInfoAtRunTime(IP_ADAPTER_INFO* list, ULONG* size) {
  AdaptersInfoFn entry = Found(g_getAdaptersInfo, "IPHLPAPI", "GetAdaptersInfo");
  return entry != nullptr ? entry(list, size) : ERROR_INVALID_FUNCTION;
}

LONG WINAPI RtlGetVersionAtRunTime(RTL_OSVERSIONINFOW* info) {
  RtlGetVersionFn entry = Found(g_rtlGetVersion, "NTDLL", "RtlGetVersion");
  return entry != nullptr ? entry(info) : kStatusNotImplemented;
}

// Filled when the library starts: the imported entries' addresses are only
// known once the loader has bound them.
const WindowsApi kReal = {
    GetVersionExA,
    GetCurrentProcess,
    IsWow64ProcessAtRunTime,
    GlobalMemoryStatusExAtRunTime,
    GlobalMemoryStatus,
    GetComputerNameWAtRunTime,
    GetComputerNameA,
    GetSystemInfo,
    GetUserNameWAtRunTime,
    GetUserNameA,
    GetStockObject,
    GetObjectA,
    GetAdaptersInfoAtRunTime,
    RtlGetVersionAtRunTime,
};

}  // namespace

const WindowsApi& RealWindowsApi() { return kReal; }

const WindowsApi& Windows() { return g_installed != nullptr ? *g_installed : RealWindowsApi(); }

void UseWindowsApi(const WindowsApi* api) { g_installed = api; }
