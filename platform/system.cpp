#include "system.h"

#include <windows.h>

void* LookUpSystemFunction(const char* library, const char* function) {
  HMODULE module = LoadLibraryA(library);
  if (module == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(module, function));
}
