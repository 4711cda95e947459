// plughost check's watch over a plug-in's Windows calls (check_windows.h).
//
// Every function with a row that acquires, releases or can fail gets a hook:
// a stdcall or cdecl function of as many 32-bit words as the Windows function
// takes (every watched function takes and answers words), which counts the
// call, fails it when asked, makes it, and books what it acquired or gave
// back. Every other function the plug-in imports or looks up gets a counting
// stub, a few bytes of machine code that count the call and jump on.
#include "host/plughost/check_windows.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <utility>

#include "host/files.h"
#include "host/host.h"
#include "host/plughost/commands.h"

namespace plughost {
namespace {

enum class Resource { None, Memory, Gdi, Dc, Window, Kernel, Library, Registry, Timer };
enum class Does { Nothing, Acquires, Releases, Reallocates };
// Rows whose hook does more than book a handle.
enum class Special {
  None, Thread, Timer, KillTimer, QueueTimer, DeleteQueueTimer, ProcAddress,
  OutKey,     // the handle goes to an out-pointer; ERROR_SUCCESS is success
  OutHandle,  // the handle goes to an out-pointer; a non-zero result is success
  Abort,      // the run time gives up: the member cannot return
};
enum class Convention { Stdcall, Cdecl };

constexpr int kResult = -1;
constexpr DWORD kNoLastError = 0xFFFFFFFF;  // the failure leaves the last error alone (cdecl: errno)

struct Row {
  const char* library;
  const char* name;
  Resource resource;
  Does does;
  int handle;        // where the handle is: kResult, or the argument (an out-pointer for OutKey)
  bool fallible;
  uintptr_t failure;  // what a failed call answers
  DWORD lastError;    // and the last-error code it leaves
  int words;          // arguments, each one 32-bit word
  Convention convention;
  Special special;
  void* hook;         // the hook, or null: a counting stub does
};

// What a resource is called in a finding, one and many.
const char* KindName(Resource r, bool many) {
  switch (r) {
    case Resource::Memory: return many ? "memory blocks" : "memory block";
    case Resource::Gdi: return many ? "GDI objects" : "GDI object";
    case Resource::Dc: return many ? "device contexts" : "device context";
    case Resource::Window: return many ? "windows" : "window";
    case Resource::Kernel: return many ? "kernel handles" : "kernel handle";
    case Resource::Library: return many ? "library references" : "library reference";
    case Resource::Registry: return many ? "registry keys" : "registry key";
    case Resource::Timer: return many ? "timers armed" : "timer armed";
    case Resource::None: break;
  }
  return "";
}

uintptr_t Dispatch(int row, uintptr_t* args, void* caller);

template <size_t>
using Word = uintptr_t;

template <int I, typename Seq>
struct Hook;
template <int I, size_t... K>
struct Hook<I, std::index_sequence<K...>> {
  static uintptr_t __stdcall Std(Word<K>... w) {
    uintptr_t a[] = {w..., 0};
    return Dispatch(I, a, __builtin_return_address(0));
  }
  static uintptr_t __cdecl C(Word<K>... w) {
    uintptr_t a[] = {w..., 0};
    return Dispatch(I, a, __builtin_return_address(0));
  }
};

template <int I, int N>
void* HookOf(Convention c) {
  using H = Hook<I, std::make_index_sequence<N>>;
  return c == Convention::Stdcall ? reinterpret_cast<void*>(&H::Std) : reinterpret_cast<void*>(&H::C);
}

}  // namespace
}  // namespace plughost

// Calls the real function with the words, last pushed first. The stack
// pointer is put back from a saved register, so one routine serves callee and
// caller cleanup alike.
extern "C" uintptr_t CheckCallWords(void* f, int words, const uintptr_t* a);
asm(".text\n"
    ".globl _CheckCallWords\n"
    "_CheckCallWords:\n\t"
    "push %ebp\n\t"
    "mov %esp, %ebp\n\t"
    "push %esi\n\t"
    "push %edi\n\t"
    "mov 12(%ebp), %ecx\n\t"
    "mov 16(%ebp), %edi\n\t"
    "mov %esp, %esi\n"
    "1:\n\t"
    "test %ecx, %ecx\n\t"
    "jz 2f\n\t"
    "pushl -4(%edi,%ecx,4)\n\t"
    "dec %ecx\n\t"
    "jmp 1b\n"
    "2:\n\t"
    "call *8(%ebp)\n\t"
    "mov %esi, %esp\n\t"
    "pop %edi\n\t"
    "pop %esi\n\t"
    "pop %ebp\n\t"
    "ret\n");

namespace plughost {
namespace {

constexpr int kFirstRow = __COUNTER__ + 1;
#define ROW(lib, name, resource, does, handle, fallible, failure, error, words, conv, special) \
  Row{#lib, #name, Resource::resource, Does::does, handle, fallible, failure, error, words,  \
      Convention::conv, Special::special,                                                   \
      HookOf<__COUNTER__ - kFirstRow, words>(Convention::conv)}
// A function that acquires nothing and cannot fail: counted only.
#define PLAIN(lib, name)                                                                  \
  Row{#lib, #name, Resource::None, Does::Nothing, kResult, false, 0, 0, 0,                 \
      Convention::Stdcall, Special::None, (static_cast<void>(__COUNTER__), nullptr)}

const uintptr_t kInvalid = reinterpret_cast<uintptr_t>(INVALID_HANDLE_VALUE);

// The one table of watched functions.
Row g_rows[] = {
    // Memory blocks.
    ROW(KERNEL32, GlobalAlloc, Memory, Acquires, kResult, true, 0, ERROR_NOT_ENOUGH_MEMORY, 2, Stdcall, None),
    ROW(KERNEL32, GlobalFree, Memory, Releases, 0, false, 0, 0, 1, Stdcall, None),
    ROW(KERNEL32, LocalAlloc, Memory, Acquires, kResult, true, 0, ERROR_NOT_ENOUGH_MEMORY, 2, Stdcall, None),
    ROW(KERNEL32, LocalFree, Memory, Releases, 0, false, 0, 0, 1, Stdcall, None),
    ROW(KERNEL32, HeapAlloc, Memory, Acquires, kResult, true, 0, kNoLastError, 3, Stdcall, None),
    ROW(KERNEL32, HeapFree, Memory, Releases, 2, false, 0, 0, 3, Stdcall, None),
    ROW(KERNEL32, VirtualAlloc, Memory, Acquires, kResult, true, 0, ERROR_NOT_ENOUGH_MEMORY, 4, Stdcall, None),
    ROW(KERNEL32, VirtualFree, Memory, Releases, 0, false, 0, 0, 3, Stdcall, None),
    ROW(msvcrt, malloc, Memory, Acquires, kResult, true, 0, kNoLastError, 1, Cdecl, None),
    ROW(msvcrt, calloc, Memory, Acquires, kResult, true, 0, kNoLastError, 2, Cdecl, None),
    ROW(msvcrt, realloc, Memory, Reallocates, 0, true, 0, kNoLastError, 2, Cdecl, None),
    ROW(msvcrt, _strdup, Memory, Acquires, kResult, true, 0, kNoLastError, 1, Cdecl, None),
    ROW(msvcrt, free, Memory, Releases, 0, false, 0, 0, 1, Cdecl, None),
    // GDI objects and device contexts.
    ROW(GDI32, CreateDIBSection, Gdi, Acquires, kResult, true, 0, ERROR_NOT_ENOUGH_MEMORY, 6, Stdcall, None),
    ROW(GDI32, CreateCompatibleBitmap, Gdi, Acquires, kResult, true, 0, ERROR_NOT_ENOUGH_MEMORY, 3, Stdcall, None),
    ROW(GDI32, CreateBitmap, Gdi, Acquires, kResult, true, 0, ERROR_NOT_ENOUGH_MEMORY, 5, Stdcall, None),
    ROW(GDI32, CreatePen, Gdi, Acquires, kResult, true, 0, ERROR_NOT_ENOUGH_MEMORY, 3, Stdcall, None),
    ROW(GDI32, CreateSolidBrush, Gdi, Acquires, kResult, true, 0, ERROR_NOT_ENOUGH_MEMORY, 1, Stdcall, None),
    ROW(GDI32, CreateFontA, Gdi, Acquires, kResult, true, 0, ERROR_NOT_ENOUGH_MEMORY, 14, Stdcall, None),
    ROW(GDI32, CreateFontIndirectA, Gdi, Acquires, kResult, true, 0, ERROR_NOT_ENOUGH_MEMORY, 1, Stdcall, None),
    ROW(GDI32, CreateRectRgn, Gdi, Acquires, kResult, true, 0, ERROR_NOT_ENOUGH_MEMORY, 4, Stdcall, None),
    ROW(GDI32, DeleteObject, Gdi, Releases, 0, false, 0, 0, 1, Stdcall, None),
    ROW(GDI32, CreateCompatibleDC, Dc, Acquires, kResult, true, 0, ERROR_NOT_ENOUGH_MEMORY, 1, Stdcall, None),
    ROW(GDI32, DeleteDC, Dc, Releases, 0, false, 0, 0, 1, Stdcall, None),
    ROW(GDI32, SelectObject, None, Nothing, kResult, true, 0, ERROR_INVALID_HANDLE, 2, Stdcall, None),
    ROW(GDI32, GetObjectA, None, Nothing, kResult, true, 0, ERROR_INVALID_HANDLE, 3, Stdcall, None),
    ROW(GDI32, GetObjectW, None, Nothing, kResult, true, 0, ERROR_INVALID_HANDLE, 3, Stdcall, None),
    ROW(GDI32, GetStockObject, None, Nothing, kResult, true, 0, ERROR_INVALID_PARAMETER, 1, Stdcall, None),
    ROW(GDI32, BitBlt, None, Nothing, kResult, true, 0, ERROR_INVALID_HANDLE, 9, Stdcall, None),
    ROW(USER32, GetDC, Dc, Acquires, kResult, true, 0, ERROR_INVALID_WINDOW_HANDLE, 1, Stdcall, None),
    ROW(USER32, ReleaseDC, Dc, Releases, 1, false, 0, 0, 2, Stdcall, None),
    // Windows.
    ROW(USER32, CreateWindowExA, Window, Acquires, kResult, true, 0, ERROR_NOT_ENOUGH_MEMORY, 12, Stdcall, None),
    ROW(USER32, CreateWindowExW, Window, Acquires, kResult, true, 0, ERROR_NOT_ENOUGH_MEMORY, 12, Stdcall, None),
    ROW(USER32, DestroyWindow, Window, Releases, 0, false, 0, 0, 1, Stdcall, None),
    ROW(USER32, GetWindowLongA, None, Nothing, kResult, true, 0, ERROR_INVALID_WINDOW_HANDLE, 2, Stdcall, None),
    ROW(USER32, SetWindowLongA, None, Nothing, kResult, true, 0, ERROR_INVALID_WINDOW_HANDLE, 3, Stdcall, None),
    ROW(USER32, SetWindowPos, None, Nothing, kResult, true, 0, ERROR_INVALID_WINDOW_HANDLE, 7, Stdcall, None),
    ROW(USER32, GetMenu, None, Nothing, kResult, true, 0, ERROR_INVALID_WINDOW_HANDLE, 1, Stdcall, None),
    ROW(USER32, SetMenu, None, Nothing, kResult, true, 0, ERROR_INVALID_WINDOW_HANDLE, 2, Stdcall, None),
    ROW(USER32, SetLayeredWindowAttributes, None, Nothing, kResult, true, 0, ERROR_INVALID_WINDOW_HANDLE, 4, Stdcall, None),
    ROW(USER32, GetLayeredWindowAttributes, None, Nothing, kResult, true, 0, ERROR_INVALID_WINDOW_HANDLE, 4, Stdcall, None),
    // Timers.
    ROW(USER32, SetTimer, Timer, Acquires, kResult, true, 0, ERROR_NOT_ENOUGH_MEMORY, 4, Stdcall, Timer),
    ROW(USER32, KillTimer, Timer, Releases, 0, false, 0, 0, 2, Stdcall, KillTimer),
    ROW(KERNEL32, CreateTimerQueueTimer, Timer, Acquires, 0, true, 0, ERROR_NOT_ENOUGH_MEMORY, 7, Stdcall, QueueTimer),
    ROW(KERNEL32, DeleteTimerQueueTimer, Timer, Releases, 1, false, 0, 0, 3, Stdcall, DeleteQueueTimer),
    // Kernel handles, threads and synchronisation.
    ROW(KERNEL32, CreateThread, Kernel, Acquires, kResult, true, 0, ERROR_NOT_ENOUGH_MEMORY, 6, Stdcall, Thread),
    ROW(msvcrt, _beginthreadex, Kernel, Acquires, kResult, true, 0, kNoLastError, 6, Cdecl, Thread),
    ROW(KERNEL32, OpenProcess, Kernel, Acquires, kResult, true, 0, ERROR_ACCESS_DENIED, 3, Stdcall, None),
    ROW(KERNEL32, DuplicateHandle, Kernel, Acquires, 3, true, 0, ERROR_NOT_ENOUGH_MEMORY, 7, Stdcall, OutHandle),
    ROW(KERNEL32, ReleaseSemaphore, None, Nothing, kResult, true, 0, ERROR_INVALID_HANDLE, 3, Stdcall, None),
    ROW(KERNEL32, CreateEventA, Kernel, Acquires, kResult, true, 0, ERROR_NOT_ENOUGH_MEMORY, 4, Stdcall, None),
    ROW(KERNEL32, CreateEventW, Kernel, Acquires, kResult, true, 0, ERROR_NOT_ENOUGH_MEMORY, 4, Stdcall, None),
    ROW(KERNEL32, CreateMutexA, Kernel, Acquires, kResult, true, 0, ERROR_NOT_ENOUGH_MEMORY, 3, Stdcall, None),
    ROW(KERNEL32, CreateSemaphoreA, Kernel, Acquires, kResult, true, 0, ERROR_NOT_ENOUGH_MEMORY, 4, Stdcall, None),
    ROW(KERNEL32, CreateFileA, Kernel, Acquires, kResult, true, kInvalid, ERROR_ACCESS_DENIED, 7, Stdcall, None),
    ROW(KERNEL32, CreateFileW, Kernel, Acquires, kResult, true, kInvalid, ERROR_ACCESS_DENIED, 7, Stdcall, None),
    ROW(KERNEL32, CloseHandle, Kernel, Releases, 0, false, 0, 0, 1, Stdcall, None),
    ROW(KERNEL32, SetEvent, None, Nothing, kResult, true, 0, ERROR_INVALID_HANDLE, 1, Stdcall, None),
    ROW(KERNEL32, ResetEvent, None, Nothing, kResult, true, 0, ERROR_INVALID_HANDLE, 1, Stdcall, None),
    ROW(KERNEL32, ReleaseMutex, None, Nothing, kResult, true, 0, ERROR_INVALID_HANDLE, 1, Stdcall, None),
    ROW(KERNEL32, WaitForSingleObject, None, Nothing, kResult, true, WAIT_FAILED, ERROR_INVALID_HANDLE, 2, Stdcall, None),
    ROW(KERNEL32, WaitForMultipleObjects, None, Nothing, kResult, true, WAIT_FAILED, ERROR_INVALID_HANDLE, 4, Stdcall, None),
    ROW(KERNEL32, GetExitCodeThread, None, Nothing, kResult, true, 0, ERROR_INVALID_HANDLE, 2, Stdcall, None),
    // Libraries and what is found in them.
    ROW(KERNEL32, LoadLibraryA, Library, Acquires, kResult, true, 0, ERROR_MOD_NOT_FOUND, 1, Stdcall, None),
    ROW(KERNEL32, LoadLibraryW, Library, Acquires, kResult, true, 0, ERROR_MOD_NOT_FOUND, 1, Stdcall, None),
    ROW(KERNEL32, LoadLibraryExA, Library, Acquires, kResult, true, 0, ERROR_MOD_NOT_FOUND, 3, Stdcall, None),
    ROW(KERNEL32, FreeLibrary, Library, Releases, 0, false, 0, 0, 1, Stdcall, None),
    ROW(KERNEL32, GetModuleHandleA, None, Nothing, kResult, true, 0, ERROR_MOD_NOT_FOUND, 1, Stdcall, None),
    ROW(KERNEL32, GetModuleHandleW, None, Nothing, kResult, true, 0, ERROR_MOD_NOT_FOUND, 1, Stdcall, None),
    ROW(KERNEL32, GetProcAddress, None, Nothing, kResult, true, 0, ERROR_PROC_NOT_FOUND, 2, Stdcall, ProcAddress),
    // The run time giving up: what a C++ exception that leaves plug-in code ends in.
    ROW(msvcrt, abort, None, Nothing, kResult, false, 0, 0, 0, Cdecl, Abort),
    ROW(msvcrt, _amsg_exit, None, Nothing, kResult, false, 0, 0, 1, Cdecl, Abort),
    // Registry keys.
    ROW(ADVAPI32, RegOpenKeyExA, Registry, Acquires, 4, true, ERROR_ACCESS_DENIED, kNoLastError, 5, Stdcall, OutKey),
    ROW(ADVAPI32, RegOpenKeyExW, Registry, Acquires, 4, true, ERROR_ACCESS_DENIED, kNoLastError, 5, Stdcall, OutKey),
    ROW(ADVAPI32, RegCloseKey, Registry, Releases, 0, false, 0, 0, 1, Stdcall, None),
    ROW(ADVAPI32, RegQueryValueExA, None, Nothing, kResult, true, ERROR_ACCESS_DENIED, kNoLastError, 6, Stdcall, None),
    // What the system is and who uses it.
    ROW(KERNEL32, GetVersionExA, None, Nothing, kResult, true, 0, ERROR_INVALID_PARAMETER, 1, Stdcall, None),
    ROW(KERNEL32, GlobalMemoryStatusEx, None, Nothing, kResult, true, 0, ERROR_INVALID_PARAMETER, 1, Stdcall, None),
    ROW(KERNEL32, GetComputerNameA, None, Nothing, kResult, true, 0, ERROR_ACCESS_DENIED, 2, Stdcall, None),
    ROW(KERNEL32, GetComputerNameW, None, Nothing, kResult, true, 0, ERROR_ACCESS_DENIED, 2, Stdcall, None),
    ROW(KERNEL32, GetSystemDirectoryA, None, Nothing, kResult, true, 0, ERROR_ACCESS_DENIED, 2, Stdcall, None),
    ROW(KERNEL32, GetEnvironmentVariableA, None, Nothing, kResult, true, 0, ERROR_ENVVAR_NOT_FOUND, 3, Stdcall, None),
    ROW(KERNEL32, IsWow64Process, None, Nothing, kResult, true, 0, ERROR_ACCESS_DENIED, 2, Stdcall, None),
    ROW(ADVAPI32, GetUserNameA, None, Nothing, kResult, true, 0, ERROR_ACCESS_DENIED, 2, Stdcall, None),
    ROW(ADVAPI32, GetUserNameW, None, Nothing, kResult, true, 0, ERROR_ACCESS_DENIED, 2, Stdcall, None),
    ROW(IPHLPAPI, GetAdaptersInfo, None, Nothing, kResult, true, ERROR_NOT_SUPPORTED, kNoLastError, 2, Stdcall, None),
    ROW(NTDLL, RtlGetVersion, None, Nothing, kResult, true, 0xC0000001u, kNoLastError, 1, Stdcall, None),
    // Text.
    ROW(KERNEL32, MultiByteToWideChar, None, Nothing, kResult, true, 0, ERROR_INSUFFICIENT_BUFFER, 6, Stdcall, None),
    ROW(KERNEL32, WideCharToMultiByte, None, Nothing, kResult, true, 0, ERROR_INSUFFICIENT_BUFFER, 8, Stdcall, None),
    // Counted only: they acquire nothing and cannot fail.
    PLAIN(KERNEL32, GetSystemInfo), PLAIN(KERNEL32, GlobalMemoryStatus), PLAIN(KERNEL32, GetCurrentProcess), PLAIN(KERNEL32, TerminateProcess),
    PLAIN(KERNEL32, GetCurrentThreadId), PLAIN(KERNEL32, GetCurrentProcessId), PLAIN(KERNEL32, GetLastError),
    PLAIN(KERNEL32, SetLastError), PLAIN(KERNEL32, Sleep), PLAIN(KERNEL32, GetTickCount),
    PLAIN(KERNEL32, QueryPerformanceCounter), PLAIN(KERNEL32, QueryPerformanceFrequency),
    PLAIN(KERNEL32, InitializeCriticalSection), PLAIN(KERNEL32, DeleteCriticalSection),
    PLAIN(KERNEL32, EnterCriticalSection), PLAIN(KERNEL32, LeaveCriticalSection), PLAIN(KERNEL32, TlsAlloc),
    PLAIN(KERNEL32, TlsGetValue), PLAIN(KERNEL32, TlsSetValue), PLAIN(KERNEL32, VirtualProtect),
    PLAIN(KERNEL32, VirtualQuery), PLAIN(KERNEL32, GetModuleFileNameA), PLAIN(USER32, ShowWindow),
    PLAIN(USER32, IsIconic), PLAIN(USER32, IsZoomed), PLAIN(USER32, IsWindow), PLAIN(msvcrt, memcpy),
    PLAIN(msvcrt, memmove), PLAIN(msvcrt, memset), PLAIN(msvcrt, memcmp), PLAIN(msvcrt, strlen),
    PLAIN(msvcrt, strcmp), PLAIN(msvcrt, strncmp), PLAIN(msvcrt, strstr), PLAIN(msvcrt, strchr),
    PLAIN(msvcrt, fwrite), PLAIN(msvcrt, fprintf), PLAIN(msvcrt, vfprintf), 
    PLAIN(msvcrt, _initterm), PLAIN(msvcrt, _lock), PLAIN(msvcrt, _unlock),
    PLAIN(msvcrt, _errno), PLAIN(msvcrt, sin), PLAIN(msvcrt, cos), PLAIN(msvcrt, tan), PLAIN(msvcrt, atan2),
    PLAIN(msvcrt, sqrt), PLAIN(msvcrt, floor), PLAIN(msvcrt, ceil), PLAIN(msvcrt, fmod),
    PLAIN(msvcrt, __setusermatherr), PLAIN(msvcrt, atoi), PLAIN(msvcrt, fputc), PLAIN(msvcrt, wcslen),
    PLAIN(msvcrt, strerror), PLAIN(msvcrt, localeconv), PLAIN(msvcrt, setlocale),
    PLAIN(KERNEL32, IsDBCSLeadByteEx), PLAIN(KERNEL32, GetCurrentThread), PLAIN(KERNEL32, GetTickCount64),
    PLAIN(KERNEL32, GetSystemTimeAsFileTime), PLAIN(KERNEL32, GetHandleInformation),
    PLAIN(KERNEL32, GetProcessAffinityMask), PLAIN(KERNEL32, SetProcessAffinityMask),
    PLAIN(KERNEL32, GetThreadPriority), PLAIN(KERNEL32, SetThreadPriority), PLAIN(KERNEL32, SuspendThread),
    PLAIN(KERNEL32, ResumeThread), PLAIN(KERNEL32, GetThreadContext), PLAIN(KERNEL32, SetThreadContext),
    PLAIN(KERNEL32, TryEnterCriticalSection), PLAIN(KERNEL32, IsDebuggerPresent),
    PLAIN(KERNEL32, OutputDebugStringA), PLAIN(KERNEL32, RaiseException),
    PLAIN(KERNEL32, AddVectoredExceptionHandler), PLAIN(KERNEL32, RemoveVectoredExceptionHandler),
    PLAIN(msvcrt, _endthreadex), PLAIN(msvcrt, _setjmp3), PLAIN(msvcrt, longjmp), PLAIN(msvcrt, memchr),
    PLAIN(msvcrt, fputs), PLAIN(msvcrt, printf), PLAIN(msvcrt, _ultoa), PLAIN(msvcrt, _read),
    PLAIN(msvcrt, _close), PLAIN(msvcrt, exit),
};
#undef ROW
#undef PLAIN
constexpr int kRows = sizeof g_rows / sizeof g_rows[0];
static_assert(kRows == __COUNTER__ - kFirstRow, "one counter step a row");

// A counting stub: `lock inc dword [count]; jmp dword [real]`.
struct Stub {
  uint8_t code[16];
  void* real;
  volatile LONG count;
};

// A resource the plug-in holds: what it is and who acquired it when.
struct Held {
  Resource kind;
  const char* function;
  unsigned long serial;  // the call (BeginWindowsCall) it was acquired in
};

// A thread the plug-in started, watched until it ends.
struct Thread {
  HANDLE handle;  // the check's own, for waiting
  const std::string* owner;
  unsigned long serial;
  const char* function;  // that started it
};

// The thread's member: set on threads and in timer callbacks the plug-in
// started, so that a host call there is named after the member that started it.
DWORD g_ownerSlot = TLS_OUT_OF_INDEXES;

// As many calls of one call as the host's own log keeps of a load.
constexpr size_t kMostFallibleLogged = 1u << 20;

struct Watch {
  CRITICAL_SECTION lock;
  DWORD mainThread = 0;
  HMODULE module = nullptr;
  void* real[kRows] = {};
  std::map<std::string, int> rowNamed;
  std::map<std::string, Stub*> stubs;  // counting stubs by function name
  std::set<std::string> unwatched;
  uint8_t* stubSpace = nullptr;
  size_t stubsUsed = 0;
  std::multimap<std::pair<int, uint64_t>, Held> held;  // (kind, handle)
  std::vector<Thread> threads;
  std::map<uint64_t, std::pair<TIMERPROC, const std::string*>> timerProcs;  // (window, id)
  // The fallible calls since the call began, in order, at most
  // kMostFallibleLogged: enough to tell one call shape from another, and no
  // more memory however many calls one member makes.
  std::vector<std::string> fallible;
  std::map<std::string, std::vector<int>> faults;
  unsigned long serial = 0;
  const std::string* member = nullptr;  // the member of the call under way or last made
  bool hostCallsExpected = true;        // a call is under way (or none began yet)
  std::vector<StrayHostCall> strays;
  std::set<std::pair<std::string, std::string>> straysSeen;
};

Watch* g_watch = nullptr;

class Locked {
 public:
  Locked() { EnterCriticalSection(&g_watch->lock); }
  ~Locked() { LeaveCriticalSection(&g_watch->lock); }
};

const std::string* Owner() {
  auto* owner = static_cast<const std::string*>(TlsGetValue(g_ownerSlot));
  return owner != nullptr ? owner : g_watch->member;
}

uint64_t TimerKey(uintptr_t window, uintptr_t id) { return (uint64_t(window) << 32) | id; }

void Book(Resource kind, uint64_t handle, const char* function) {
  g_watch->held.emplace(std::make_pair(int(kind), handle), Held{kind, function, g_watch->serial});
}
void Unbook(Resource kind, uint64_t handle) {
  auto it = g_watch->held.find(std::make_pair(int(kind), handle));
  if (it != g_watch->held.end()) g_watch->held.erase(it);
}

// Whether this call of the row is one to fail.
bool Failing(const Row& r) {
  auto it = g_watch->faults.find(r.name);
  return it != g_watch->faults.end() && ref::CountDownToFault(&it->second);
}

// Runs a callback of the plug-in's as the member that set it up.
template <typename F>
void AsOwner(const std::string* owner, F callback) {
  void* was = TlsGetValue(g_ownerSlot);
  TlsSetValue(g_ownerSlot, const_cast<std::string*>(owner));
  callback();
  TlsSetValue(g_ownerSlot, was);
}

struct Started {
  LPTHREAD_START_ROUTINE start;
  void* argument;
  const std::string* owner;
};

DWORD WINAPI StartThread(void* p) {
  Started s = *static_cast<Started*>(p);
  delete static_cast<Started*>(p);
  TlsSetValue(g_ownerSlot, const_cast<std::string*>(s.owner));
  return s.start(s.argument);
}

void CALLBACK TimerFired(HWND window, UINT message, UINT_PTR id, DWORD time) {
  std::pair<TIMERPROC, const std::string*> proc{nullptr, nullptr};
  {
    Locked locked;
    auto it = g_watch->timerProcs.find(TimerKey(reinterpret_cast<uintptr_t>(window), id));
    if (it != g_watch->timerProcs.end()) proc = it->second;
  }
  if (proc.first != nullptr) AsOwner(proc.second, [&] { proc.first(window, message, id, time); });
}

struct Queued {
  WAITORTIMERCALLBACK callback;
  void* argument;
  const std::string* owner;
};

void CALLBACK QueueTimerFired(void* p, BOOLEAN fired) {
  const Queued* q = static_cast<const Queued*>(p);
  AsOwner(q->owner, [&] { q->callback(q->argument, fired); });
}

void* ThunkFor(const std::string& name, void* real);

// The member cannot go on: said in the plug-in watch's words (a fault of the
// member, where it was called from), and the worker ends as after a fault.
std::string ModuleName(HMODULE module) {
  wchar_t path[MAX_PATH + 1] = {};
  DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
  return ref::FileName(ref::Utf8FromWide(std::wstring(path, n)));
}

[[noreturn]] void Aborted(const Row& r, void* caller) {
  std::string place = "an address in no module";
  HMODULE module = nullptr;
  if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         static_cast<LPCWSTR>(caller), &module)) {
    char offset[16];
    std::snprintf(offset, sizeof offset, "+0x%x",
                  static_cast<unsigned>(static_cast<uint8_t*>(caller) - reinterpret_cast<uint8_t*>(module)));
    place = ModuleName(module) + offset;
  }
  const std::string* member = g_watch->member;
  std::string line = "plughost: " + ModuleName(g_watch->module) + " faulted in \"" +
                     (member != nullptr ? *member : std::string("REALPluginMain")) + "\": " + r.name +
                     " called at " + place + " (an exception left plug-in code, or its run time gave up)\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  TerminateProcess(GetCurrentProcess(), kExitPlugin);
  for (;;) Sleep(INFINITE);
}

uintptr_t Dispatch(int index, uintptr_t* a, void* caller) {
  const Row& r = g_rows[index];
  if (r.special == Special::Abort) Aborted(r, caller);
  void* real = g_watch->real[index];
  {
    Locked locked;
    if (r.fallible && g_watch->fallible.size() < kMostFallibleLogged) g_watch->fallible.push_back(r.name);
    if (r.fallible && Failing(r)) {
      if (r.lastError != kNoLastError) SetLastError(r.lastError);
      else if (r.convention == Convention::Cdecl) errno = ENOMEM;
      return r.failure;
    }
    // Given back before the call: another thread may be handed the same
    // handle as soon as it is free.
    if (r.does == Does::Releases) {
      if (r.special == Special::KillTimer) {
        Unbook(Resource::Timer, TimerKey(a[0], a[1]));
        g_watch->timerProcs.erase(TimerKey(a[0], a[1]));
      } else {
        Unbook(r.resource, a[r.handle]);
      }
    }
  }
  Started* started = nullptr;
  Queued* queued = nullptr;
  if (r.special == Special::Thread && a[2] != 0) {
    started = new Started{reinterpret_cast<LPTHREAD_START_ROUTINE>(a[2]), reinterpret_cast<void*>(a[3]), Owner()};
    a[2] = reinterpret_cast<uintptr_t>(&StartThread);
    a[3] = reinterpret_cast<uintptr_t>(started);
  }
  TIMERPROC timerProc = nullptr;
  if (r.special == Special::Timer && a[3] != 0) {
    timerProc = reinterpret_cast<TIMERPROC>(a[3]);
    a[3] = reinterpret_cast<uintptr_t>(&TimerFired);
  }
  if (r.special == Special::QueueTimer && a[2] != 0) {
    // Kept for as long as the process: a callback may still be on its way
    // after the timer is deleted.
    queued = new Queued{reinterpret_cast<WAITORTIMERCALLBACK>(a[2]), reinterpret_cast<void*>(a[3]), Owner()};
    a[2] = reinterpret_cast<uintptr_t>(&QueueTimerFired);
    a[3] = reinterpret_cast<uintptr_t>(queued);
  }
  uintptr_t result = CheckCallWords(real, r.words, a);
  DWORD error = GetLastError();
  int savedErrno = errno;
  {
    Locked locked;
    const bool succeeded = r.special == Special::OutKey ? result == ERROR_SUCCESS
                                                  : result != 0 && result != kInvalid;
    if (r.does == Does::Reallocates && result != 0) {
      Unbook(Resource::Memory, a[0]);
      Book(Resource::Memory, result, r.name);
    } else if (r.does == Does::Acquires && succeeded) {
      switch (r.special) {
        case Special::OutKey:
        case Special::OutHandle:
        case Special::QueueTimer:
          // The handle went to the out-pointer.
          if (a[r.handle] != 0)
            Book(r.resource, reinterpret_cast<uintptr_t>(*reinterpret_cast<HANDLE*>(a[r.handle])), r.name);
          break;
        case Special::Timer: {
          uint64_t key = TimerKey(a[0], a[0] != 0 ? a[1] : result);
          Unbook(Resource::Timer, key);  // set again: the same timer
          Book(Resource::Timer, key, r.name);
          if (timerProc != nullptr) g_watch->timerProcs[key] = {timerProc, Owner()};
          break;
        }
        default: Book(r.resource, result, r.name);
      }
    }
    if (r.special == Special::Thread) {
      if (result == 0) {
        delete started;
      } else {
        HANDLE mine = nullptr;
        if (DuplicateHandle(GetCurrentProcess(), reinterpret_cast<HANDLE>(result), GetCurrentProcess(), &mine,
                            SYNCHRONIZE, FALSE, 0))
          g_watch->threads.push_back(Thread{mine, started->owner, g_watch->serial, r.name});
      }
    }
    if (r.special == Special::QueueTimer && !succeeded) delete queued;
  }
  if (r.special == Special::ProcAddress && result != 0 && HIWORD(a[1]) != 0) {
    result = reinterpret_cast<uintptr_t>(ThunkFor(reinterpret_cast<const char*>(a[1]), reinterpret_cast<void*>(result)));
  }
  errno = savedErrno;
  SetLastError(error);
  return result;
}

// What the plug-in is to call in place of a function: its hook, or a
// counting stub, made once a name.
void* ThunkFor(const std::string& name, void* real) {
  Locked locked;
  Watch& w = *g_watch;
  auto row = w.rowNamed.find(name);
  if (row != w.rowNamed.end() && g_rows[row->second].hook != nullptr) {
    if (w.real[row->second] == nullptr) w.real[row->second] = real;
    // The same name found elsewhere (another library's function of that
    // name) is not this row's: passed through.
    if (w.real[row->second] == real) return g_rows[row->second].hook;
  }
  if (row == w.rowNamed.end()) w.unwatched.insert(name);
  auto it = w.stubs.find(name);
  if (it != w.stubs.end() && it->second->real == real) return it->second;
  if (w.stubSpace == nullptr || w.stubsUsed + sizeof(Stub) > 65536) {
    w.stubSpace = static_cast<uint8_t*>(VirtualAlloc(nullptr, 65536, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE));
    w.stubsUsed = 0;
    if (w.stubSpace == nullptr) return real;
  }
  Stub* s = reinterpret_cast<Stub*>(w.stubSpace + w.stubsUsed);
  w.stubsUsed += sizeof(Stub);
  s->real = real;
  s->count = 0;
  const uint32_t count = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&s->count));
  const uint32_t target = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&s->real));
  uint8_t code[16] = {0xF0, 0xFF, 0x05, 0, 0, 0, 0, 0xFF, 0x25, 0, 0, 0, 0, 0xCC, 0xCC, 0xCC};
  std::memcpy(code + 3, &count, 4);
  std::memcpy(code + 9, &target, 4);
  std::memcpy(s->code, code, sizeof code);
  FlushInstructionCache(GetCurrentProcess(), s, sizeof(Stub));
  w.stubs[name] = s;
  return s;
}

bool IsCode(const void* address) {
  MEMORY_BASIC_INFORMATION info{};
  if (VirtualQuery(address, &info, sizeof info) == 0 || info.State != MEM_COMMIT) return false;
  return (info.Protect & (PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY)) != 0;
}

// Points every import of the module that is code at its thunk.
void PatchImports(HMODULE module) {
  auto* base = reinterpret_cast<uint8_t*>(module);
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (dir.VirtualAddress == 0) return;
  for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name != 0; ++d) {
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + (d->OriginalFirstThunk ? d->OriginalFirstThunk : d->FirstThunk));
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      void* real = reinterpret_cast<void*>(slots->u1.Function);
      if (!IsCode(real)) continue;  // a variable the library exports
      std::string name;
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) {
        name = std::string(reinterpret_cast<const char*>(base + d->Name)) + " ordinal " +
               std::to_string(IMAGE_ORDINAL(names->u1.Ordinal));
      } else {
        name = reinterpret_cast<const char*>(reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData)->Name);
      }
      void* thunk = ThunkFor(name, real);
      DWORD was = 0;
      if (!VirtualProtect(&slots->u1.Function, sizeof(void*), PAGE_READWRITE, &was)) continue;
      slots->u1.Function = reinterpret_cast<uintptr_t>(thunk);
      VirtualProtect(&slots->u1.Function, sizeof(void*), was, &was);
    }
  }
}

void OnHostEntry(const char* entry) {
  if (g_watch == nullptr) return;
  Locked locked;
  Watch& w = *g_watch;
  const bool otherThread = GetCurrentThreadId() != w.mainThread;
  if (!otherThread && w.hostCallsExpected) return;
  const std::string* owner = Owner();
  if (owner == nullptr) return;
  std::string finding = std::string("called the host's ") + entry +
                        (otherThread ? " from another thread" : " after the member returned");
  if (w.straysSeen.insert({*owner, finding}).second) w.strays.push_back(StrayHostCall{*owner, finding});
}

bool Alive(const Thread& t) { return WaitForSingleObject(t.handle, 0) == WAIT_TIMEOUT; }

// Whether a thread or timer of this call is still alive.
bool StillGoing() {
  Locked locked;
  for (const Thread& t : g_watch->threads)
    if (t.serial == g_watch->serial && Alive(t)) return true;
  for (const auto& h : g_watch->held)
    if (h.second.kind == Resource::Timer && h.second.serial == g_watch->serial) return true;
  return false;
}

void Pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// How long a call's threads and timers are given to show what they do.
constexpr DWORD kLateMs = 100;

}  // namespace

bool WatchWindowsCalls(const std::string& path, std::string* why) {
  if (g_watch == nullptr) {
    g_watch = new Watch;
    InitializeCriticalSection(&g_watch->lock);
    g_watch->mainThread = GetCurrentThreadId();
    g_ownerSlot = TlsAlloc();
    for (int i = 0; i < kRows; ++i) g_watch->rowNamed[g_rows[i].name] = i;
    ref::ObserveEntries(&OnHostEntry);
  }
  HMODULE module = LoadLibraryW(ref::WidePath(path).c_str());
  if (module == nullptr) {
    if (why) *why = ref::WindowsReason(GetLastError());
    return false;
  }
  g_watch->module = module;
  PatchImports(module);
  return true;
}

void BeginWindowsCall(const std::string& member) {
  if (g_watch == nullptr) return;
  Locked locked;
  Watch& w = *g_watch;
  ++w.serial;
  if (w.member == nullptr || *w.member != member) w.member = new std::string(member);  // kept: threads name it
  w.fallible.clear();
  w.hostCallsExpected = true;
}

std::vector<std::string> EndWindowsCall() {
  std::vector<std::string> left;
  if (g_watch == nullptr) return left;
  {
    Locked locked;
    g_watch->hostCallsExpected = false;
  }
  Pump();
  for (const ULONGLONG until = GetTickCount64() + kLateMs; StillGoing() && GetTickCount64() < until;) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    Pump();
  }
  Locked locked;
  Watch& w = *g_watch;
  std::map<std::pair<Resource, std::string>, int> counts;
  for (const auto& h : w.held)
    if (h.second.serial == w.serial) ++counts[{h.second.kind, h.second.function}];
  for (const auto& c : counts)
    left.push_back("left " + std::to_string(c.second) + " " + KindName(c.first.first, c.second > 1) + " (" +
                   c.first.second + ")");
  // A timer left armed is stopped once found, so that it does not call
  // into the calls that follow (the host serves one thread).
  for (auto it = w.held.begin(); it != w.held.end();) {
    const Held& h = it->second;
    if (h.kind != Resource::Timer || h.serial != w.serial) {
      ++it;
      continue;
    }
    const uint64_t key = it->first.second;
    if (std::strcmp(h.function, "SetTimer") == 0) {
      KillTimer(reinterpret_cast<HWND>(static_cast<uintptr_t>(key >> 32)), static_cast<UINT_PTR>(key & 0xFFFFFFFFu));
      w.timerProcs.erase(key);
    } else {
      DeleteTimerQueueTimer(nullptr, reinterpret_cast<HANDLE>(static_cast<uintptr_t>(key)), nullptr);
    }
    it = w.held.erase(it);
  }
  std::map<std::string, int> running;  // by the function that started them
  for (const Thread& t : w.threads)
    if (t.serial == w.serial && Alive(t)) ++running[t.function];
  for (const auto& [function, n] : running)
    left.push_back("left " + std::to_string(n) + (n > 1 ? " threads" : " thread") + " running (" +
                   function + ")");
  // Threads that have ended are forgotten.
  w.threads.erase(std::remove_if(w.threads.begin(), w.threads.end(),
                                 [](const Thread& t) {
                                   if (Alive(t)) return false;
                                   CloseHandle(t.handle);
                                   return true;
                                 }),
                  w.threads.end());
  return left;
}

std::vector<std::string> FallibleWindowsCalls() {
  if (g_watch == nullptr) return {};
  Locked locked;
  return g_watch->fallible;
}

void FailWindowsCall(const std::string& function, int nth) {
  if (g_watch == nullptr || nth <= 0) return;
  Locked locked;
  g_watch->faults[function].push_back(nth);
}

void ClearWindowsFaults() {
  if (g_watch == nullptr) return;
  Locked locked;
  g_watch->faults.clear();
}

std::vector<StrayHostCall> TakeStrayHostCalls() {
  if (g_watch == nullptr) return {};
  Locked locked;
  std::vector<StrayHostCall> taken;
  taken.swap(g_watch->strays);
  return taken;
}

std::vector<std::string> UnwatchedWindowsFunctions() {
  if (g_watch == nullptr) return {};
  Locked locked;
  return std::vector<std::string>(g_watch->unwatched.begin(), g_watch->unwatched.end());
}

}  // namespace plughost
