// How many threads Gyre's pixel work may use: the one rule, read by the
// plug-in at every call and by plughost bench to report it.
//
// Gyre's one published header: the only file of gyre/ that code outside the
// folder may include. It is header-only and depends on Windows alone, so
// including it links nothing of the plug-in.
//
// GYRE_THREADS, when it holds a whole number of 1 or more (at most
// kMostThreads is taken), else the processor count, at most
// kDefaultMostThreads.
#pragma once
#include <windows.h>

#include <cstdint>

namespace gyre {

// Beyond 8 threads the turns and shears measured no faster on a 15-core
// machine: first touches of fresh picture memory, which dominate, stop
// spreading over more threads.
const int32_t kDefaultMostThreads = 8;
// WaitForMultipleObjects waits for at most 64 handles.
const int32_t kMostThreads = 64;

// The count a setting names: a whole number of 1 or more, else 0.
inline int32_t ThreadSetting(const char* text) {
  if (text == nullptr || *text == '\0') return 0;
  int32_t count = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return 0;
    count = count * 10 + (*c - '0');
    if (count > kMostThreads) count = kMostThreads;
  }
  return count;
}

inline int32_t ThreadCount() {
  char text[16];
  DWORD length = GetEnvironmentVariableA("GYRE_THREADS", text, sizeof text);
  if (length > 0 && length < sizeof text) {
    int32_t setting = ThreadSetting(text);
    if (setting >= 1) return setting;
  }
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  int32_t processors = static_cast<int32_t>(info.dwNumberOfProcessors);
  if (processors < 1) return 1;
  return processors < kDefaultMostThreads ? processors : kDefaultMostThreads;
}

}  // namespace gyre
