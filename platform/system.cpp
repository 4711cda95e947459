#include "system.h"

#include <windows.h>

#include <cstring>

void* LookUpSystemFunction(const char* library, const char* function) {
  // By its full path in the system folder: a bare name is looked for in the
  // host program's own folder first, where any file of that name would be
  // loaded in its place.
  char path[MAX_PATH + 1];
  UINT n = GetSystemDirectoryA(path, MAX_PATH);
  size_t name = std::strlen(library);
  if (n == 0 || n + 1 + name + 4 > MAX_PATH) return nullptr;
  path[n] = '\\';
  std::memcpy(path + n + 1, library, name);
  std::memcpy(path + n + 1 + name, ".DLL", 5);
  HMODULE module = LoadLibraryA(path);
  if (module == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(module, function));
}
