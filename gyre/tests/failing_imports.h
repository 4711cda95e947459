// Windows' thread and synchronisation calls of a loaded DLL, made to fail on
// demand: its import-table entries are pointed at stand-ins that count every
// call and fail the N-th one as Windows fails it (NULL, FALSE or WAIT_FAILED,
// with a last error), passing every other through. One set of stand-ins
// serves the process, so one FailingImports lives at a time.
#pragma once
#include <windows.h>

#include <string>

namespace gyre_test {

enum class Import {
  CreateThread,
  CreateEventA,
  SetEvent,
  WaitForSingleObject,
  WaitForMultipleObjects,
  CloseHandle,
};
const int kImports = 6;
const char* ImportName(Import f);

class FailingImports {
 public:
  // Patches the module's entries for the functions above; *error says why
  // when one of them cannot be patched.
  FailingImports(HMODULE module, std::string* error);
  ~FailingImports();  // the entries as they were
  FailingImports(const FailingImports&) = delete;
  FailingImports& operator=(const FailingImports&) = delete;

  bool Imports(Import f) const { return patched_[static_cast<int>(f)] > 0; }
  // From now: the counts start again at 0, and the n-th call of f fails
  // (n = 0: none fails).
  void FailAt(Import f, int n);
  int Calls(Import f) const;
  bool Failed() const;  // whether the call chosen by FailAt has been made

 private:
  int Patch(const char* name, void* standIn, void** real);
  HMODULE module_;
  int patched_[kImports] = {};
};

}  // namespace gyre_test
