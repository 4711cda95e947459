// The threads this process has, for tests that nothing the plug-in starts
// outlives the call that started it.
#pragma once
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

namespace gyre_test {

// -1 when the system cannot say.
inline int ThreadsOfThisProcess() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  THREADENTRY32 entry;
  entry.dwSize = sizeof entry;
  int count = 0;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
    if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
  CloseHandle(snapshot);
  return count;
}

}  // namespace gyre_test
