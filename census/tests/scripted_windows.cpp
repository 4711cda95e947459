/*
 * Answers the Windows calls from the Script last given to UseScript, and logs in that same Script
 * what each caller asked. Code under test reaches these functions through the table ScriptedApi()
 * returns, so UseScript must run before the first call: most of them dereference g_script without
 * a check. Some answers use the script up as they go, counting failures down or growing the
 * adapter list, so a Script run twice may answer differently the second time.
 */
#include "scripted_windows.h"

#include <algorithm>
#include <cstring>

#include "host/host.h"

namespace {

Script* g_script = nullptr;

BOOL WINAPI ScriptedGetVersionExA(OSVERSIONINFOA* info) {
  g_script->versionExSizes.push_back(info->dwOSVersionInfoSize);
  // Without a current host nothing is pushed, so this log can be shorter than versionExSizes.
  if (ref::Host::Current() != nullptr)
    g_script->messagesAtVersionCall.push_back(ref::Host::Current()->Messages().size());
  // The size is already logged here, so failed attempts count too: with versionExFailures at 1,
  // the first call fails and the second answers, leaving two sizes in the log.
  if (g_script->versionExFailures > 0) {
    --g_script->versionExFailures;
    return FALSE;
  }
  DWORD size = info->dwOSVersionInfoSize;
  if (size != sizeof(OSVERSIONINFOA) && size != sizeof(OSVERSIONINFOEXA)) return FALSE;
  // Skips the leading size word, so the caller's own value survives. A caller passing the shorter
  // record gets just the prefix, without the fields the EX form adds.
  std::memcpy(reinterpret_cast<char*>(info) + sizeof(DWORD),
              reinterpret_cast<const char*>(&g_script->versionEx) + sizeof(DWORD),
              size - sizeof(DWORD));
  return TRUE;
}

LONG WINAPI ScriptedRtlGetVersion(RTL_OSVERSIONINFOW* info) {
  ++g_script->rtlCalls;
  if (ref::Host::Current() != nullptr)
    g_script->messagesAtVersionCall.push_back(ref::Host::Current()->Messages().size());
  // Counted in rtlCalls even when absent. Both error codes are negative as a LONG, which marks an
  // NTSTATUS failure.
  if (!g_script->hasRtlGetVersion) return static_cast<LONG>(0xC0000002);
  DWORD size = info->dwOSVersionInfoSize;
  if (size != sizeof(RTL_OSVERSIONINFOW) && size != sizeof(RTL_OSVERSIONINFOEXW))
    return static_cast<LONG>(0xC000000D);
  std::memcpy(reinterpret_cast<char*>(info) + sizeof(DWORD),
              reinterpret_cast<const char*>(&g_script->rtl) + sizeof(DWORD),
              size - sizeof(DWORD));
  return 0;
}

HANDLE WINAPI ScriptedGetCurrentProcess() { return reinterpret_cast<HANDLE>(-1); }

BOOL WINAPI ScriptedIsWow64Process(HANDLE process, BOOL* wow64) {
  ++g_script->wow64Calls;
  // Accepts just the pseudo-handle ScriptedGetCurrentProcess returns; on failure *wow64 is left
  // untouched.
  if (!g_script->hasIsWow64Process || process != reinterpret_cast<HANDLE>(-1)) return FALSE;
  *wow64 = g_script->wow64;
  return TRUE;
}

BOOL WINAPI ScriptedGlobalMemoryStatusEx(MEMORYSTATUSEX* status) {
  g_script->memoryExLengths.push_back(status->dwLength);
  // On success the whole record is copied, so dwLength too becomes the script's value.
  if (!g_script->hasMemoryStatusEx || status->dwLength != sizeof(MEMORYSTATUSEX)) return FALSE;
  *status = g_script->memoryEx;
  return TRUE;
}

void WINAPI ScriptedGlobalMemoryStatus(MEMORYSTATUS* status) { *status = g_script->memory; }

template <typename Char>
BOOL Answer(const std::optional<std::basic_string<Char>>& name, Char* buffer, DWORD* size) {
  g_script->nameSizes.push_back(*size);
  // The extra 1 is the terminator: a four-letter name needs a size of 5. On failure neither buffer
  // nor size is changed.
  if (!name || name->size() + 1 > *size) return FALSE;
  std::copy(name->begin(), name->end(), buffer);
  buffer[name->size()] = 0;
  *size = static_cast<DWORD>(name->size());
  return TRUE;
}

BOOL WINAPI ScriptedGetUserNameW(wchar_t* b, DWORD* s) { return Answer(g_script->userW, b, s); }
BOOL WINAPI ScriptedGetUserNameA(char* b, DWORD* s) { return Answer(g_script->userA, b, s); }
BOOL WINAPI ScriptedGetComputerNameW(wchar_t* b, DWORD* s) {
  return Answer(g_script->computerW, b, s);
}
BOOL WINAPI ScriptedGetComputerNameA(char* b, DWORD* s) {
  return Answer(g_script->computerA, b, s);
}

const HGDIOBJ kSystemFontHandle = reinterpret_cast<HGDIOBJ>(0x5F00);

HGDIOBJ WINAPI ScriptedGetStockObject(int object) {
  return object == SYSTEM_FONT ? kSystemFontHandle : nullptr;
}

int WINAPI ScriptedGetObjectA(HANDLE object, int size, void* description) {
  if (object != kSystemFontHandle || size != sizeof(LOGFONTA) || !g_script->fontFace) return 0;
  LOGFONTA font{};
  font.lfHeight = 16;
  // The zeroed record keeps the last byte 0, so a longer face name is cut but still terminated.
  std::strncpy(font.lfFaceName, g_script->fontFace->c_str(), LF_FACESIZE - 1);
  std::memcpy(description, &font, sizeof font);
  return sizeof font;
}

void WINAPI ScriptedGetSystemInfo(SYSTEM_INFO* info) {
  std::memset(info, 0, sizeof *info);
  info->dwNumberOfProcessors = g_script->processors;
}

DWORD WINAPI ScriptedGetAdaptersInfo(IP_ADAPTER_INFO* list, ULONG* size) {
  g_script->adapterSizes.push_back(*size);
  if (g_script->adaptersResult != 0) return g_script->adaptersResult;
  // Taken before the growth, so this call is judged by the old size. With listSize 640 and
  // listGrowth 640, a probe with size 0 is told 640, and a retry with 640 bytes overflows again
  // and is told 1280.
  ULONG needed = g_script->listSize;
  g_script->listSize += g_script->listGrowth;
  if (*size < needed) {
    *size = needed;
    return ERROR_BUFFER_OVERFLOW;
  }
  // The record's fields past Address stay as they were: only the first
  // record is read. The bytes after it are filled to show a read past it.
  std::memset(list, 0xEE, needed);
  list->Next = nullptr;
  // Set apart from the address bytes, so a script can report a length that differs from the bytes
  // it supplies.
  list->AddressLength = g_script->addressLength;
  std::memset(list->Address, 0, sizeof list->Address);
  std::copy(g_script->address.begin(), g_script->address.end(), list->Address);
  return 0;
}

// Filled by position, so the order must follow the members of WindowsApi. The two wide name
// functions share a signature: swapping them would still compile.
const WindowsApi kScripted = {
    ScriptedGetVersionExA,   ScriptedGetCurrentProcess, ScriptedIsWow64Process,
    ScriptedGlobalMemoryStatusEx, ScriptedGlobalMemoryStatus, ScriptedGetComputerNameW,
    ScriptedGetComputerNameA, ScriptedGetSystemInfo,    ScriptedGetUserNameW,
    ScriptedGetUserNameA,    ScriptedGetStockObject,    ScriptedGetObjectA,
    ScriptedGetAdaptersInfo, ScriptedRtlGetVersion,
};

}  // namespace

// Keeps the pointer, not a copy: the Script must outlive every call made through the table.
void UseScript(Script* script) { g_script = script; }
const WindowsApi& ScriptedApi() { return kScripted; }

OSVERSIONINFOEXA VersionExRecord(DWORD platform, DWORD major, DWORD minor, int32_t build,
                                 const char* servicePack, BYTE productType) {
  OSVERSIONINFOEXA r{};
  r.dwOSVersionInfoSize = sizeof r;
  r.dwMajorVersion = major;
  r.dwMinorVersion = minor;
  // A negative build keeps its bits: -1 is stored as 0xFFFFFFFF.
  r.dwBuildNumber = static_cast<DWORD>(build);
  r.dwPlatformId = platform;
  std::strncpy(r.szCSDVersion, servicePack, sizeof r.szCSDVersion - 1);
  r.wProductType = productType;
  return r;
}

RTL_OSVERSIONINFOEXW RtlRecord(DWORD platform, DWORD major, DWORD minor, int32_t build,
                               const wchar_t* servicePack, BYTE productType) {
  RTL_OSVERSIONINFOEXW r{};
  r.dwOSVersionInfoSize = sizeof r;
  r.dwMajorVersion = major;
  r.dwMinorVersion = minor;
  r.dwBuildNumber = static_cast<DWORD>(build);
  r.dwPlatformId = platform;
  // Stops one short of the 128-character field, leaving the final zero in place.
  wcsncpy(r.szCSDVersion, servicePack, 127);
  r.wProductType = productType;
  return r;
}
