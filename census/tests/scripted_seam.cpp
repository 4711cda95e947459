// Built only into census_scripted.dll, the test build: lets a test install
// a table of scripted Windows answers in place of the real calls (null puts
// the real ones back). The shipped census.dll has no such export.
#include "platform/windows_api.h"

extern "C" __declspec(dllexport) void UseScriptedWindows(const WindowsApi* api) {
  UseWindowsApi(api);
}
