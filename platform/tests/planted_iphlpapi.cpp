// A library planted beside a program under a system library's name: its
// GetAdaptersInfo answers one adapter with the address 02:DE:AD:BE:EF:01, so
// that a program that loaded it instead of the system's shows it.
#include <windows.h>
#include <iptypes.h>  // the records alone: the function is declared here, exported

#include <cstring>

extern "C" __declspec(dllexport) DWORD WINAPI GetAdaptersInfo(IP_ADAPTER_INFO* list, ULONG* size) {
  if (size == nullptr) return ERROR_INVALID_PARAMETER;
  if (list == nullptr || *size < sizeof(IP_ADAPTER_INFO)) {
    *size = sizeof(IP_ADAPTER_INFO);
    return ERROR_BUFFER_OVERFLOW;
  }
  std::memset(list, 0, sizeof *list);
  const BYTE planted[6] = {0x02, 0xDE, 0xAD, 0xBE, 0xEF, 0x01};
  list->AddressLength = 6;
  std::memcpy(list->Address, planted, 6);
  return ERROR_SUCCESS;
}
