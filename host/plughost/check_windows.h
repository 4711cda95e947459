// plughost check's watch over a plug-in's own Windows calls. Before the
// plug-in's REALPluginMain runs, every entry of its import table is pointed
// at a thunk, and what it finds through GetProcAddress is handed back through
// one too, so each call it makes to Windows passes here. One table names the
// functions watched: what each acquires or releases, and how it answers a
// failure. A function without a row is passed through and counted.
//
// Around each call of a member the check asks what the call left behind (a
// block, a GDI object, a thread still running, a timer still armed), and it
// can make the nth call of a watched function fail. Host entries called from
// a thread or timer the plug-in started, after the member that started it has
// returned, are kept for the check to report under that member's name.
#pragma once
#include <string>
#include <vector>

namespace plughost {

// Loads the DLL (the host's own Load then finds it loaded) and points its
// imports at the thunks. False, with why, when it cannot be loaded; the host's
// Load then says so in its own words.
bool WatchWindowsCalls(const std::string& path, std::string* why);

// A call of a member begins: what it acquires from now on is its own.
void BeginWindowsCall(const std::string& member);

// The call and the giving back of everything the check handed over are done.
// Pumps the thread's messages (and waits a little while a thread or timer the
// call started is still alive), then answers what the call left: "left 1 GDI
// object (CreateDIBSection)", "left 1 thread running (CreateThread)", ...
std::vector<std::string> EndWindowsCall();

// The watched functions that can fail, one a call made since the last
// BeginWindowsCall, in the order called (on any thread).
std::vector<std::string> FallibleWindowsCalls();

// The nth call (1 = the next) of the function from now on fails, without
// being made: it answers the row's failure value and last-error code.
void FailWindowsCall(const std::string& function, int nth);
void ClearWindowsFaults();

// A host entry called from a thread the plug-in started, or from a timer,
// after the member that started it had returned (or from another thread at
// any time): the member, and what was seen.
struct StrayHostCall {
  std::string member;
  std::string finding;
};
// What was seen since the last call; each (member, finding) once.
std::vector<StrayHostCall> TakeStrayHostCalls();

// The functions the plug-in imports or looked up that have no row, sorted.
std::vector<std::string> UnwatchedWindowsFunctions();

}  // namespace plughost
