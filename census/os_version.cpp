// Operating system name and version text.
#include <cstring>

#include "census.h"
#include "frame/values.h"
#include "platform/windows_api.h"

namespace {

// What the name and the text are made of, from whichever record Windows filled.
struct VersionFacts {
  uint32_t platform = 0;
  uint32_t major = 0;
  uint32_t minor = 0;
  int32_t build = 0;
  char servicePack[128] = {};
  uint8_t productType = 0;  // 1 workstation; 0 when only the older record was filled
};

const uint8_t kWorkstation = 1;

// RtlGetVersion is preferred: GetVersionExA tells a program without a manifest
// naming Windows 8.1 and later that it runs on 6.2, and the host's manifest
// is not ours.
bool ReadFromRtlGetVersion(VersionFacts* facts) {
  RTL_OSVERSIONINFOEXW info;
  std::memset(&info, 0, sizeof info);
  info.dwOSVersionInfoSize = sizeof info;
  if (Windows().RtlGetVersion(reinterpret_cast<RTL_OSVERSIONINFOW*>(&info)) != 0) return false;
  facts->platform = info.dwPlatformId;
  facts->major = info.dwMajorVersion;
  facts->minor = info.dwMinorVersion;
  facts->build = static_cast<int32_t>(info.dwBuildNumber);
  facts->productType = info.wProductType;
  // The text goes out tagged ASCII; a unit beyond it becomes '?'.
  for (size_t i = 0; i + 1 < sizeof facts->servicePack && info.szCSDVersion[i] != 0; ++i)
    facts->servicePack[i] = info.szCSDVersion[i] < 0x80 ? static_cast<char>(info.szCSDVersion[i]) : '?';
  return true;
}

// Systems before NT 4 SP6 only know the 148-byte record; after that fallback
// the extended fields stay 0, so the product type reads 0.
bool ReadFromGetVersionExA(VersionFacts* facts) {
  OSVERSIONINFOEXA info;
  std::memset(&info, 0, sizeof info);
  info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXA);
  auto* record = reinterpret_cast<OSVERSIONINFOA*>(&info);
  if (!Windows().GetVersionExA(record)) {
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    if (!Windows().GetVersionExA(record)) return false;
  }
  facts->platform = info.dwPlatformId;
  facts->major = info.dwMajorVersion;
  facts->minor = info.dwMinorVersion;
  facts->build = static_cast<int32_t>(info.dwBuildNumber);
  facts->productType = info.wProductType;
  std::memcpy(facts->servicePack, info.szCSDVersion, sizeof facts->servicePack);
  facts->servicePack[sizeof facts->servicePack - 1] = 0;
  return true;
}

bool IsRunningUnderWow64() {
  BOOL wow64 = 0;
  Windows().IsWow64Process(Windows().GetCurrentProcess(), &wow64);
  return (wow64 & 0xFF) != 0;
}

// Platform first, then major, then minor version, then the further test.
const char* NameOf(const VersionFacts& v) {
  bool workstation = v.productType == kWorkstation;
  switch (v.platform) {
    case 0:
      return "Win32s";
    case 1:
      if (v.major != 4) return nullptr;
      if (v.minor == 0) return "Windows 95";
      if (v.minor == 10) return "Windows 98";
      if (v.minor == 90) return "Windows ME";
      return nullptr;
    case 2:
      if (v.major == 3 || v.major == 4) return "Windows NT";
      if (v.major == 5) {
        if (v.minor == 0) return "Windows 2000";
        if (v.minor == 1) return "Windows XP";
        if (v.minor == 2)
          return IsRunningUnderWow64() ? "Windows XP Professional x64 Edition"
                                       : "Windows Server 2003";
        return nullptr;
      }
      if (v.major == 6) {
        if (v.minor == 0) return workstation ? "Windows Vista" : "Windows Server 2008";
        if (v.minor == 1) return workstation ? "Windows 7" : "Windows Server 2008 R2";
        if (v.minor == 2) return workstation ? "Windows 8" : "Windows Server 2012";
        if (v.minor == 3) return workstation ? "Windows 8.1" : "Windows Server 2012 R2";
        return nullptr;
      }
      if (v.major == 10 && v.minor == 0) {
        if (workstation) return v.build >= 22000 ? "Windows 11" : "Windows 10";
        if (v.build < 17763) return "Windows Server 2016";
        if (v.build < 20348) return "Windows Server 2019";
        if (v.build < 26100) return "Windows Server 2022";
        return "Windows Server 2025";
      }
      return nullptr;
    default:
      return nullptr;
  }
}

// Appends the whole 32-bit value as a signed decimal number.
char* AppendDecimal(char* out, int32_t value) {
  static const char kDigits[] = "0123456789ABCDEF";
  uint32_t magnitude = static_cast<uint32_t>(value);
  if (value < 0) {
    *out++ = '-';
    magnitude = 0u - magnitude;
  }
  bool started = false;
  for (uint32_t power = 1000000000u; power != 0; power /= 10) {
    uint32_t digit = magnitude / power;
    magnitude %= power;
    if (digit != 0 || started || power == 1) {
      *out++ = kDigits[digit];
      started = true;
    }
  }
  return out;
}

char* Append(char* out, const char* text) {
  size_t length = std::strlen(text);
  std::memcpy(out, text, length);
  return out + length;
}

HostString DescribeOS(bool nameOnly) {
  VersionFacts facts;
  if (!ReadFromRtlGetVersion(&facts) && !ReadFromGetVersionExA(&facts)) return nullptr;
  const char* name = NameOf(facts);
  if (nameOnly) {
    if (name == nullptr) return nullptr;
    return BuildHostString(name, static_cast<int32_t>(std::strlen(name)), kEncodingASCII);
  }
  // Longest: a 35-character name, 128 of service pack, 8 + 11 + 1 of build.
  char text[300];
  char* end = text;
  if (name != nullptr) end = Append(end, name);
  if (facts.servicePack[0] != 0) {
    end = Append(end, " ");
    end = Append(end, facts.servicePack);
  }
  end = Append(end, " (Build ");
  end = AppendDecimal(end, facts.build);
  end = Append(end, ")");
  return BuildHostString(text, static_cast<int32_t>(end - text), kEncodingASCII);
}

}  // namespace

HostString OSName() { return DescribeOS(true); }
HostString OSVersionString() { return DescribeOS(false); }
