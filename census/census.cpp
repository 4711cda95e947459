// Census: system information as the SystemInformationXKZ module, and the
// same answers under the older global names, which announce in debug mode
// that they are deprecated.
#include <cstring>

#include "census.h"
#include "frame/plugin.h"
#include "frame/stubs.h"
#include "frame/values.h"

namespace {

MethodDefinition moduleMethods[] = {
    METHOD(PhysicalRAM, nullptr, "PhysicalRAM as double", 4),
    METHOD(AvailableRAM, nullptr, "AvailableRAM as double", 4),
    METHOD(LogicalRAM, nullptr, "LogicalRAM as double", 4),
    METHOD(Username, nullptr, "ShortUsername as string", 4),
    METHOD(Username, nullptr, "Username as string", 4),
    METHOD(Computername, nullptr, "Computername as string", 4),
    METHOD(OSVersionString, nullptr, "OSVersionString as string", 4),
    METHOD(OSName, nullptr, "OSName as string", 4),
    METHOD(ReturnsNil, nullptr, "MacSerialNumber as string", 0),
    METHOD(ReturnsNil, nullptr, "MacModel as string", 0),
    METHOD(ReturnsNil, nullptr, "MacUUID as string", 0),
    METHOD(SystemFont, nullptr, "SystemFont as string", 0),
    METHOD(ReturnsZero, nullptr, "MacVRAMSize as integer", 0),
    METHOD(ReturnsFalse, nullptr, "MacHasHardwareAcceleratedCoreImage as boolean", 0),
    METHOD(MACAddress, nullptr, "MACAddress as string", 0),
    METHOD(MACAddressString, nullptr, "MACAddressString as string", 0),
    METHOD(ProcessorCount, nullptr, "ProcessorCount as integer", 0),
};

ModuleDefinition systemInformation =
    ModuleRecord("SystemInformationXKZ", moduleMethods, COUNT_OF(moduleMethods));

const char kDeprecationSuffix[] =
    ": This function is deprecated and will be removed in a future plugin version. "
    "Please use the function in the SystemInformationXKZ module.";

// Shows "<name><suffix>" in the host's debugger; nothing outside it. No
// memory of earlier notices: every call shows it again.
void ReportDeprecatedCall(const char* name, size_t nameLength) {
  if (!host::REALInDebugMode()) return;
  char notice[256];
  if (nameLength + sizeof kDeprecationSuffix > sizeof notice) return;
  std::memcpy(notice, name, nameLength);
  std::memcpy(notice + nameLength, kDeprecationSuffix, sizeof kDeprecationSuffix);
  size_t length = nameLength + sizeof kDeprecationSuffix - 1;
  HostString text = BuildHostString(notice, static_cast<int32_t>(length), kEncodingASCII);
  if (text == nullptr) return;
  host::RuntimeMsgBox(text);
  host::REALUnlockString(text);
}

template <auto Routine>
auto Deprecated() -> decltype(Routine());

// Older names, each answering exactly what its module member answers.
MethodDefinition olderFunctions[] = {
    METHOD(Deprecated<SystemFont>, nullptr, "SystemFontXKZ as string", 0),
    METHOD(Deprecated<ReturnsZero>, nullptr, "MacVRAMSizeXKZ as integer", 4),
    METHOD(Deprecated<ReturnsFalse>, nullptr, "MacHasHardwareAcceleratedCoreImageXKZ as boolean", 4),
    METHOD(Deprecated<PhysicalRAM>, nullptr, "PhysicalRAMXKZ as double", 4),
    METHOD(Deprecated<LogicalRAM>, nullptr, "LogicalRAMXKZ as double", 4),
    METHOD(Deprecated<Username>, nullptr, "UsernameXKZ as string", 4),
    METHOD(Deprecated<Computername>, nullptr, "ComputernameXKZ as string", 4),
    METHOD(Deprecated<OSVersionString>, nullptr, "OSVersionStrXKZ as string", 4),
    METHOD(Deprecated<OSName>, nullptr, "OSNameXKZ as string", 4),
    METHOD(Deprecated<MACAddress>, nullptr, "MACAddressXKZ as string", 4),
    METHOD(Deprecated<MACAddressString>, nullptr, "MACAddressStringXKZ as string", 4),
    METHOD(Deprecated<ReturnsNil>, nullptr, "SerialNumberXKZ as string", 0),
};

// The notice names an older function by its declared name, the text before
// " as "; each wrapper finds its own row by its address.
template <auto Routine>
auto Deprecated() -> decltype(Routine()) {
  void* self = ROUTINE(Deprecated<Routine>);
  for (const MethodDefinition& row : olderFunctions) {
    if (row.function != self) continue;
    const char* end = std::strstr(row.declaration, " as ");
    size_t length = end != nullptr ? static_cast<size_t>(end - row.declaration)
                                   : std::strlen(row.declaration);
    ReportDeprecatedCall(row.declaration, length);
    break;
  }
  return Routine();
}

}  // namespace

void PluginEntry() {
  PluginRegisterModule(&systemInformation);
  RegisterGlobalMethods(olderFunctions);
}
