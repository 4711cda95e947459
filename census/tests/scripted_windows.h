// Scripted answers for the Windows calls Census makes: a test fills a
// Script, and the table ScriptedApi() answers from it (and notes what it was
// asked), in place of the real calls inside census_scripted.dll.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/windows_api.h"

struct Script {
  // Version. RtlGetVersion answers from `rtl` when present; GetVersionExA
  // fails its first `versionExFailures` calls, then copies as much of
  // `versionEx` as the caller's size field asks for.
  bool hasRtlGetVersion = false;
  RTL_OSVERSIONINFOEXW rtl{};
  int versionExFailures = 0;
  OSVERSIONINFOEXA versionEx{};
  bool hasIsWow64Process = true;
  BOOL wow64 = FALSE;

  // Memory.
  bool hasMemoryStatusEx = true;
  MEMORYSTATUSEX memoryEx{};
  MEMORYSTATUS memory{};

  // Names: nullopt makes the function fail (or, for the wide ones, be missing).
  std::optional<std::wstring> userW, computerW;
  std::optional<std::string> userA, computerA;

  // System font: nullopt leaves the description unread.
  std::optional<std::string> fontFace = std::string("System");
  DWORD processors = 1;

  // Adapter list: its first record's address bytes and length field, the
  // size the whole list needs, and by how much it grows after each call (an
  // adapter appearing between the two calls). adaptersResult, when nonzero,
  // is returned instead (1 is what a missing function gives).
  DWORD adaptersResult = 0;
  std::vector<uint8_t> address;
  UINT addressLength = 0;
  ULONG listSize = sizeof(IP_ADAPTER_INFO);
  ULONG listGrowth = 0;

  // What the calls were asked.
  std::vector<DWORD> versionExSizes;
  int rtlCalls = 0;
  int wow64Calls = 0;
  std::vector<DWORD> memoryExLengths;
  std::vector<DWORD> nameSizes;
  std::vector<ULONG> adapterSizes;
  std::vector<size_t> messagesAtVersionCall;  // notices already shown then
};

// The script the table answers from (one at a time).
void UseScript(Script* script);
const WindowsApi& ScriptedApi();

// Version records as the two calls fill them.
OSVERSIONINFOEXA VersionExRecord(DWORD platform, DWORD major, DWORD minor, int32_t build,
                                 const char* servicePack, BYTE productType);
RTL_OSVERSIONINFOEXW RtlRecord(DWORD platform, DWORD major, DWORD minor, int32_t build,
                               const wchar_t* servicePack, BYTE productType);
