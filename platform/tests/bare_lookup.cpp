// Loads IPHLPAPI by its bare name, as the lookup once did, and prints the
// first adapter's address: beside a planted library, the planted one's.
#include <windows.h>
#include <iphlpapi.h>

#include <cstdio>

int main() {
  HMODULE module = LoadLibraryA("IPHLPAPI");
  auto entry = module ? reinterpret_cast<DWORD(WINAPI*)(IP_ADAPTER_INFO*, ULONG*)>(
                            reinterpret_cast<void*>(GetProcAddress(module, "GetAdaptersInfo")))
                      : nullptr;
  static IP_ADAPTER_INFO list[16];
  ULONG size = sizeof list;
  if (entry == nullptr || entry(list, &size) != ERROR_SUCCESS) return 1;
  for (UINT i = 0; i < list[0].AddressLength && i < 6; ++i)
    std::printf(i ? ":%02X" : "%02X", list[0].Address[i]);
  std::printf("\n");
  return 0;
}
