// The Windows calls the system-information queries make, as one table of
// entry points. The shipped plug-in uses the real table; a test build can
// install a table of scripted answers in its place (UseWindowsApi).
#pragma once

#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>

// Every entry keeps the Windows signature and calling convention, so the real
// table can point straight at the system's own functions where they are
// imported. Entries that older Windows lacks are wrappers that look the
// function up at run time and answer a failure while it is missing.
struct WindowsApi {
  // KERNEL32
  BOOL(WINAPI* GetVersionExA)(OSVERSIONINFOA* info);
  HANDLE(WINAPI* GetCurrentProcess)();
  // Run time, looked up afresh on every call; FALSE, flag untouched, when missing.
  BOOL(WINAPI* IsWow64Process)(HANDLE process, BOOL* wow64);
  // Run time; FALSE when missing.
  BOOL(WINAPI* GlobalMemoryStatusEx)(MEMORYSTATUSEX* status);
  void(WINAPI* GlobalMemoryStatus)(MEMORYSTATUS* status);
  // Run time; FALSE when missing.
  BOOL(WINAPI* GetComputerNameW)(wchar_t* buffer, DWORD* size);
  BOOL(WINAPI* GetComputerNameA)(char* buffer, DWORD* size);
  void(WINAPI* GetSystemInfo)(SYSTEM_INFO* info);
  // ADVAPI32. GetUserNameW: run time; FALSE when missing.
  BOOL(WINAPI* GetUserNameW)(wchar_t* buffer, DWORD* size);
  BOOL(WINAPI* GetUserNameA)(char* buffer, DWORD* size);
  // GDI32
  HGDIOBJ(WINAPI* GetStockObject)(int object);
  int(WINAPI* GetObjectA)(HANDLE object, int size, void* description);
  // IPHLPAPI, run time; 1 (ERROR_INVALID_FUNCTION) when missing.
  DWORD(WINAPI* GetAdaptersInfo)(IP_ADAPTER_INFO* list, ULONG* size);
  // NTDLL, run time; an NTSTATUS, STATUS_NOT_IMPLEMENTED when missing. Unlike
  // GetVersionExA it is not capped at 6.2 for programs whose manifest does
  // not name the newer Windows versions.
  LONG(WINAPI* RtlGetVersion)(RTL_OSVERSIONINFOW* info);
};

// The table in use: the real one unless another was installed.
const WindowsApi& Windows();

// The calls as Windows answers them.
const WindowsApi& RealWindowsApi();

// Installs a table in place of the real one (null restores the real one).
// The table must outlive its use.
void UseWindowsApi(const WindowsApi* api);
