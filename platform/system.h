// Windows functions that older systems lack, found at run time.
#pragma once

// LoadLibraryA of the library by its full path in the system folder
// (GetSystemDirectoryA), then GetProcAddress(handle, function); null when
// either fails. The library is never released. Library names are passed in
// capitals without extension ("USER32").
void* LookUpSystemFunction(const char* library, const char* function);
