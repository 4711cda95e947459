/*
 * Keeps a process-wide stack of the plug-in steps now open and ends the process with a one-line
 * report when one of them faults or runs too long. PluginCode scopes push and pop steps, and an
 * unhandled-exception filter and a polling thread read them to say which step to name. All of them
 * share one Watch behind g_watch, and its lock covers the stack. Until WatchPluginCode has set
 * that pointer, scopes record nothing.
 */
#include "host/plugin_watch.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace ref {
namespace {

// Holds borrowed pointers only, so what they point to must stay alive while the step is open. A
// null declaration means the report joins step and subject instead.
struct Step {
  const void* routine;
  const char* step;
  const char* subject;
  const Declaration* declaration;
};

// Deeper steps (plug-in code calling the host calling plug-in code ...) are
// counted but not recorded: the deepest recorded one is reported.
constexpr int kMaxSteps = 64;

struct Watch {
  CRITICAL_SECTION lock;
  Step steps[kMaxSteps];
  // Counts every open step, so it can exceed kMaxSteps; only the first kMaxSteps have an entry in
  // steps.
  int depth = 0;
  ULONGLONG outerStart = 0;  // when the outermost open step began
  DWORD thread = 0;          // the thread that opened it
  WatchSettings settings;
  // The filter that was installed before ours; it gets the faults raised while no step is open.
  LPTOP_LEVEL_EXCEPTION_FILTER previous = nullptr;
};

Watch* g_watch = nullptr;

// A report line in a fixed buffer: it is written from an exception filter,
// where the heap may be what broke.
class Line {
 public:
  void Add(const char* text) {
    while (*text != 0 && n_ < kRoom) buf_[n_++] = *text++;
  }
  void Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // vsnprintf returns the length it wanted, not what it wrote, hence the clamp. With n_ at 1000
    // and 40 characters to add, 22 fit, the terminator lands at index 1022 and n_ becomes 1022,
    // not 1040.
    int n = std::vsnprintf(buf_ + n_, kRoom - n_ + 1, format, args);
    va_end(args);
    if (n > 0) n_ = std::min(kRoom, n_ + static_cast<size_t>(n));
  }
  void Write() {
    // n_ never passes kRoom, so there is always a byte left for the newline, which replaces any
    // terminator.
    buf_[n_++] = '\n';
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), buf_, static_cast<DWORD>(n_), &written, nullptr);
  }

 private:
  static constexpr size_t kRoom = 1022;  // and a newline, and vsnprintf's terminator
  char buf_[kRoom + 2];
  size_t n_ = 0;
};

// Finds the module by any address inside it. The reference count is left unchanged, so callers
// have nothing to free.
HMODULE ModuleOf(const void* address) {
  HMODULE module = nullptr;
  if (address == nullptr ||
      !GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                              GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          static_cast<LPCWSTR>(address), &module))
    return nullptr;
  return module;
}

void AddModuleName(Line& line, HMODULE module) {
  wchar_t path[MAX_PATH + 1] = {};
  DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
  const wchar_t* base = path;
  for (DWORD i = 0; i < n; ++i)
    if (path[i] == L'\\' || path[i] == L'/') base = path + i + 1;
  // A UTF-16 unit needs at most three bytes in UTF-8, so the longest base name still fits with its
  // terminator.
  char name[MAX_PATH * 3];
  if (n == 0 || WideCharToMultiByte(CP_UTF8, 0, base, -1, name, sizeof name, nullptr, nullptr) <= 0)
    line.Add("an unnamed module");
  else
    line.Add(name);
}

// "gyre.dll+0x1a2b", or the bare address outside every module.
void AddPlace(Line& line, const void* address) {
  if (HMODULE module = ModuleOf(address)) {
    AddModuleName(line, module);
    // The offset stays the same wherever the module is loaded, so it can be matched to a map file.
    line.Format("+0x%x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(address) -
                                               reinterpret_cast<uintptr_t>(module)));
  } else {
    line.Format("0x%08x (in no module)", static_cast<unsigned>(reinterpret_cast<uintptr_t>(address)));
  }
}

void AddDll(Line& line, const Step& s) {
  if (HMODULE module = ModuleOf(s.routine)) AddModuleName(line, module);
  else line.Format("the plug-in code at 0x%08x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(s.routine)));
}

// The step as the host language writes a declaration, or its own text.
void AddStep(Line& line, const Step& s) {
  if (s.declaration == nullptr) {
    line.Add(s.step);
    line.Add(s.subject);
    return;
  }
  // A declaration named Blend with one byref parameter and a result comes out as "Blend(byref p as
  // Picture) as Boolean", quotes included. Without parameters the parentheses are left out too.
  const Declaration& d = *s.declaration;
  line.Add("\"");
  line.Add(d.name.c_str());
  if (!d.params.empty()) {
    line.Add("(");
    for (size_t i = 0; i < d.params.size(); ++i) {
      if (i > 0) line.Add(", ");
      if (d.params[i].byref) line.Add("byref ");
      line.Add(d.params[i].name.c_str());
      line.Add(" as ");
      line.Add(d.params[i].typeName.c_str());
    }
    line.Add(")");
  }
  if (!d.resultName.empty()) {
    line.Add(" as ");
    line.Add(d.resultName.c_str());
  }
  line.Add("\"");
}

// Null for a code not listed; the report then shows the number alone.
const char* ExceptionName(DWORD code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION: return "access violation";
    case EXCEPTION_INT_DIVIDE_BY_ZERO: return "integer division by zero";
    case EXCEPTION_INT_OVERFLOW: return "integer overflow";
    case EXCEPTION_FLT_DIVIDE_BY_ZERO: return "floating-point division by zero";
    case EXCEPTION_FLT_INVALID_OPERATION: return "invalid floating-point operation";
    case EXCEPTION_FLT_OVERFLOW: return "floating-point overflow";
    case EXCEPTION_STACK_OVERFLOW: return "stack overflow";
    case EXCEPTION_ILLEGAL_INSTRUCTION: return "illegal instruction";
    case EXCEPTION_PRIV_INSTRUCTION: return "privileged instruction";
    case EXCEPTION_BREAKPOINT: return "breakpoint";
    case EXCEPTION_DATATYPE_MISALIGNMENT: return "misaligned data";
    case EXCEPTION_IN_PAGE_ERROR: return "page could not be read in";
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED: return "array bounds exceeded";
    case 0xC0000409: return "stack buffer overrun";
    default: return nullptr;
  }
}

// Needs depth of at least 1, which both callers check under the lock. At depth 70 it gives entry
// 63, the deepest one recorded.
const Step& Current(const Watch& w) { return w.steps[std::min(w.depth, kMaxSteps) - 1]; }

// "program: the DLL <what> the step": the head of either report.
void StartReport(Line& line, const Watch& w, const Step& s, const char* what) {
  line.Add(w.settings.program.c_str());
  line.Add(": ");
  AddDll(line, s);
  line.Add(what);
  AddStep(line, s);
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* e) {
  Watch* w = g_watch;
  EnterCriticalSection(&w->lock);
  if (w->depth == 0) {
    // Not in plug-in code: the host's own fault, for the system's handling.
    LeaveCriticalSection(&w->lock);
    return w->previous ? w->previous(e) : EXCEPTION_CONTINUE_SEARCH;
  }
  const EXCEPTION_RECORD& r = *e->ExceptionRecord;
  const Step& s = Current(*w);
  Line line;
  StartReport(line, *w, s, " faulted in ");
  line.Format(": exception 0x%08lx", r.ExceptionCode);
  if (const char* name = ExceptionName(r.ExceptionCode)) {
    line.Add(" (");
    line.Add(name);
    // For an access violation the first parameter is 0 for a read, 1 for a write and 8 for an
    // execute, and the second is the address touched.
    if (r.ExceptionCode == EXCEPTION_ACCESS_VIOLATION && r.NumberParameters >= 2) {
      ULONG_PTR how = r.ExceptionInformation[0];
      line.Add(how == 0 ? " reading " : how == 8 ? " executing " : " writing ");
      line.Format("0x%08x", static_cast<unsigned>(r.ExceptionInformation[1]));
    }
    line.Add(")");
  }
  line.Add(" at ");
  AddPlace(line, r.ExceptionAddress);
  line.Write();
  // The lock is still held here, so no other thread can start a second report while the process
  // ends.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(w->settings.exitCode));
  return EXCEPTION_EXECUTE_HANDLER;
}

// Where a call that has not returned is running: a thread outside every
// module most likely returned through a return address its routine
// overwrote.
void AddWhereItRuns(Line& line, DWORD threadId) {
  HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, threadId);
  if (thread == nullptr) return;
  CONTEXT context{};
  context.ContextFlags = CONTEXT_CONTROL;
  // The thread has to be stopped for its context to be meaningful. On failure nothing is added and
  // the report goes out without this part.
  if (SuspendThread(thread) != static_cast<DWORD>(-1)) {
    if (GetThreadContext(thread, &context)) {
      const void* at = reinterpret_cast<const void*>(static_cast<uintptr_t>(context.Eip));
      if (ModuleOf(at) == nullptr)
        line.Format("; it runs at 0x%08x, outside every module: its stack was probably overwritten",
                    static_cast<unsigned>(context.Eip));
    }
    ResumeThread(thread);
  }
  CloseHandle(thread);
}

DWORD WINAPI Watchdog(void* argument) {
  Watch* w = static_cast<Watch*>(argument);
  // Capped at 1e15 ms (some 30000 years): a --timeout 1e300 would not
  // convert to a tick count.
  const double ms = std::min(w->settings.timeoutSeconds * 1000.0, 1e15);
  // Rounds up to whole milliseconds, with 1 as the minimum: 2.5 ms becomes 3.
  const ULONGLONG limit = ms < 1.0 ? 1 : static_cast<ULONGLONG>(std::ceil(ms));
  // A twentieth of the limit, kept within 10 to 200 ms: 1 s polls every 50 ms, 60 s every 200 ms.
  // A report can come about one poll late.
  const DWORD poll = static_cast<DWORD>(std::clamp<ULONGLONG>(limit / 20, 10, 200));
  for (;;) {
    Sleep(poll);
    EnterCriticalSection(&w->lock);
    // Time runs from the outermost step, while the report names the deepest. With a 60 s limit, a
    // nested step opened at 59 s is the one named a second later. Holding the lock keeps the
    // step's scope from closing while its strings are read.
    if (w->depth > 0 && GetTickCount64() - w->outerStart >= limit) {
      const Step& s = Current(*w);
      Line line;
      StartReport(line, *w, s, " did not return from ");
      line.Format(" within %g s", w->settings.timeoutSeconds);
      AddWhereItRuns(line, w->thread);
      line.Write();
      TerminateProcess(GetCurrentProcess(), static_cast<UINT>(w->settings.exitCode));
    }
    LeaveCriticalSection(&w->lock);
  }
}

void Enter(const Step& s) {
  Watch* w = g_watch;
  EnterCriticalSection(&w->lock);
  if (w->depth == 0) {
    w->outerStart = GetTickCount64();
    w->thread = GetCurrentThreadId();
  }
  if (w->depth < kMaxSteps) w->steps[w->depth] = s;
  // Counted even when not recorded, so that each destructor's decrement matches.
  ++w->depth;
  LeaveCriticalSection(&w->lock);
}

}  // namespace

void WatchPluginCode(const WatchSettings& settings) {
  if (g_watch != nullptr) return;
  // Never freed: the filter and the watchdog use it until the process ends.
  Watch* w = new Watch;
  InitializeCriticalSection(&w->lock);
  w->settings = settings;
  // Must be set before the filter is installed, since the filter uses it without a null test.
  g_watch = w;
  w->previous = SetUnhandledExceptionFilter(OnUnhandledException);
  // Zero, negative, infinite or NaN timeouts start no watchdog; faults are still reported.
  if (settings.timeoutSeconds > 0 && std::isfinite(settings.timeoutSeconds)) {
    HANDLE thread = CreateThread(nullptr, 64 * 1024, Watchdog, w, 0, nullptr);
    // Closing the handle does not stop the thread.
    if (thread != nullptr) CloseHandle(thread);
  }
}

PluginCode::PluginCode(const void* routine, const char* step, const char* subject) {
  if (g_watch == nullptr) return;
  active_ = true;
  Enter(Step{routine, step, subject, nullptr});
}

PluginCode::PluginCode(const void* routine, const Declaration& declaration) {
  if (g_watch == nullptr) return;
  active_ = true;
  Enter(Step{routine, "", "", &declaration});
}

// active_ records whether this scope was counted. One opened before WatchPluginCode ran must not
// lower depth, even though g_watch is set by the time it closes.
PluginCode::~PluginCode() {
  if (!active_) return;
  EnterCriticalSection(&g_watch->lock);
  --g_watch->depth;
  LeaveCriticalSection(&g_watch->lock);
}

}  // namespace ref
