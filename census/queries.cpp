// Memory, identity, font, processor and network adapter queries.
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "census.h"
#include "frame/bindings.h"
#include "frame/values.h"
#include "platform/windows_api.h"

namespace {

const DWORD kNameUnits = 256;
const ULONG kAdapterListBytes = 10240;
// The Address field of an adapter record holds at most this many bytes,
// whatever AddressLength claims.
const UINT kAddressFieldBytes = sizeof(static_cast<IP_ADAPTER_INFO*>(nullptr)->Address);

// Which field of the two memory records a member reports.
struct MemoryField {
  DWORDLONG MEMORYSTATUSEX::*extended;
  SIZE_T MEMORYSTATUS::*fallback;
};

double ReadMemory(const MemoryField& field) {
  MEMORYSTATUSEX extended;
  std::memset(&extended, 0, sizeof extended);
  extended.dwLength = sizeof extended;
  if (Windows().GlobalMemoryStatusEx(&extended))
    return static_cast<double>(static_cast<uint64_t>(extended.*field.extended));
  MEMORYSTATUS status;
  std::memset(&status, 0, sizeof status);
  status.dwLength = sizeof status;
  Windows().GlobalMemoryStatus(&status);
  return static_cast<double>(static_cast<uint32_t>(status.*field.fallback));
}

typedef BOOL(WINAPI* WideNameFn)(wchar_t*, DWORD*);
typedef BOOL(WINAPI* NarrowNameFn)(char*, DWORD*);

// The wide function first, its text converted from UTF-16; else the 8-bit
// one, tagged Windows Latin-1; else nil.
HostString ReadName(WideNameFn wide, NarrowNameFn narrow) {
  wchar_t wideName[kNameUnits] = {};
  DWORD size = kNameUnits;
  if (wide(wideName, &size) > 0) return HostStringFromUTF16(wideName);
  char name[kNameUnits] = {};
  size = kNameUnits;
  if (narrow(name, &size) > 0)
    return BuildHostString(name, static_cast<int32_t>(strnlen(name, kNameUnits)),
                           kEncodingWindowsLatin1);
  return nullptr;
}

}  // namespace

double PhysicalRAM() {
  return ReadMemory({&MEMORYSTATUSEX::ullTotalPhys, &MEMORYSTATUS::dwTotalPhys});
}

double AvailableRAM() {
  return ReadMemory({&MEMORYSTATUSEX::ullAvailPhys, &MEMORYSTATUS::dwAvailPhys});
}

// The calling process's virtual address space, not the page file.
double LogicalRAM() {
  return ReadMemory({&MEMORYSTATUSEX::ullTotalVirtual, &MEMORYSTATUS::dwTotalVirtual});
}

HostString Username() { return ReadName(Windows().GetUserNameW, Windows().GetUserNameA); }

HostString Computername() {
  return ReadName(Windows().GetComputerNameW, Windows().GetComputerNameA);
}

// A description that cannot be read leaves the zeroed face name empty: nil.
HostString SystemFont() {
  LOGFONTA font;
  std::memset(&font, 0, sizeof font);
  Windows().GetObjectA(Windows().GetStockObject(SYSTEM_FONT), sizeof font, &font);
  return BuildHostString(font.lfFaceName,
                         static_cast<int32_t>(strnlen(font.lfFaceName, LF_FACESIZE)),
                         kEncodingMacRoman);
}

int32_t ProcessorCount() {
  SYSTEM_INFO info;
  std::memset(&info, 0, sizeof info);
  Windows().GetSystemInfo(&info);
  return static_cast<int32_t>(info.dwNumberOfProcessors);
}

// Only the first record of the adapter list counts, whatever its kind. When
// the list does not fit, Windows names the size it needs; one retry with that.
HostString MACAddress() {
  ULONG size = kAdapterListBytes;
  auto* list = static_cast<IP_ADAPTER_INFO*>(std::calloc(size, 1));
  if (list == nullptr) return nullptr;
  DWORD result = Windows().GetAdaptersInfo(list, &size);
  if (result == ERROR_BUFFER_OVERFLOW && size >= sizeof(IP_ADAPTER_INFO)) {
    std::free(list);
    list = static_cast<IP_ADAPTER_INFO*>(std::calloc(size, 1));
    if (list == nullptr) return nullptr;
    result = Windows().GetAdaptersInfo(list, &size);
  }
  HostString address = nullptr;
  if (result == 0) {
    UINT length = list->AddressLength < kAddressFieldBytes ? list->AddressLength
                                                           : kAddressFieldBytes;
    address = BuildHostString(list->Address, static_cast<int32_t>(length), kEncodingNone);
  }
  std::free(list);
  return address;
}

HostString MACAddressString() {
  HostString raw = MACAddress();
  if (raw == nullptr) return nullptr;
  static const char kDigits[] = "0123456789ABCDEF";
  const int32_t kBytes = 6;
  int32_t count = 0;
  const char* bytes = HostStringBytes(raw, &count);
  HostString text = nullptr;
  if (count == kBytes) {
    char formatted[3 * kBytes];
    for (int32_t i = 0; i < kBytes; ++i) {
      unsigned char byte = static_cast<unsigned char>(bytes[i]);
      formatted[3 * i] = kDigits[byte >> 4];
      formatted[3 * i + 1] = kDigits[byte & 0x0F];
      formatted[3 * i + 2] = ':';
    }
    text = BuildHostString(formatted, 3 * kBytes - 1, kEncodingASCII);
  }
  host::REALUnlockString(raw);
  return text;
}
