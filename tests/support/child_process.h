// What the tests that drive plughost as a process share: a seeded random
// source that gives the same cases with any compiler and library, and a run
// of a command line with its standard output and error caught and its peak
// private bytes read while it runs (link psapi).
#pragma once
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "host/files.h"

namespace test_support {

// splitmix64: the same cases from a seed with any compiler and library.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  size_t Below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(Next() % n); }
  bool Percent(int p) { return static_cast<int>(Below(100)) < p; }
  template <typename T>
  const T& Pick(const std::vector<T>& v) { return v[Below(v.size())]; }

 private:
  uint64_t state_;
};

struct Outcome {
  DWORD exit = 0;
  bool hung = false;
  std::string out, err;
  SIZE_T peakBytes = 0;  // the most private bytes the process had, as far as was seen
};

inline SIZE_T PeakPrivateBytes(HANDLE process) {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  return GetProcessMemoryInfo(process, &counters, sizeof counters) ? counters.PeakPagefileUsage : 0;
}

inline std::string ReadAll(const std::wstring& path) {
  std::string text;
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return text;
  char buffer[65536];
  DWORD n = 0;
  while (ReadFile(h, buffer, sizeof buffer, &n, nullptr) && n > 0) text.append(buffer, n);
  CloseHandle(h);
  return text;
}

inline HANDLE Inheritable(const std::wstring& path) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     &sa, CREATE_ALWAYS, 0, nullptr);
}

// The output files are new for each run: a process Wine starts on the side
// may keep what it inherited open.
inline Outcome Run(const std::wstring& commandLine, const std::wstring& folder, long run) {
  Outcome o;
  std::wstring outPath = folder + L"\\stdout-" + std::to_wstring(run) + L".txt",
               errPath = folder + L"\\stderr-" + std::to_wstring(run) + L".txt";
  HANDLE out = Inheritable(outPath), err = Inheritable(errPath);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = out;
  si.hStdError = err;
  PROCESS_INFORMATION pi{};
  std::wstring line = commandLine;
  if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(), &si,
                      &pi)) {
    o.hung = true;
    o.err = "cannot start plughost (" + ref::WindowsReason(GetLastError()) + ")";
  } else {
    // The peak is read while the process runs: an ended one may have none.
    DWORD waited = 0;
    for (;; waited += 10) {
      DWORD r = WaitForSingleObject(pi.hProcess, 10);
      o.peakBytes = std::max(o.peakBytes, PeakPrivateBytes(pi.hProcess));
      if (r != WAIT_TIMEOUT) break;
      if (waited >= 120000) {
        o.hung = true;
        TerminateProcess(pi.hProcess, 99);
        WaitForSingleObject(pi.hProcess, 10000);
        break;
      }
    }
    GetExitCodeProcess(pi.hProcess, &o.exit);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  CloseHandle(out);
  CloseHandle(err);
  if (!o.hung || o.err.empty()) o.err = ReadAll(errPath);
  o.out = ReadAll(outPath);
  DeleteFileW(outPath.c_str());
  DeleteFileW(errPath.c_str());
  return o;
}

inline bool WriteFileText(const std::wstring& path, const std::string& text) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD n = 0;
  bool ok = WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &n, nullptr) && n == text.size();
  CloseHandle(h);
  return ok;
}

}  // namespace test_support
