// Census: system information as the SystemInformationXKZ module, and the
// same answers under the older global names, which announce in debug mode
// that they are deprecated.
#include <cstring>

#include "census.h"
#include "frame/plugin.h"
#include "frame/stubs.h"
#include "frame/values.h"

namespace {

// Flags 4 or 0 per member, as the host expects each; a member and its older
// function below need not agree (MACAddress 0, MACAddressXKZ 4).
MethodDefinition moduleMethods[] = {
    METHOD("PhysicalRAM as double", PhysicalRAM, 4),
    METHOD("AvailableRAM as double", AvailableRAM, 4),
    METHOD("LogicalRAM as double", LogicalRAM, 4),
    METHOD("ShortUsername as string", Username, 4),
    METHOD("Username as string", Username, 4),
    METHOD("Computername as string", Computername, 4),
    METHOD("OSVersionString as string", OSVersionString, 4),
    METHOD("OSName as string", OSName, 4),
    METHOD("MacSerialNumber as string", ReturnsNil),
    METHOD("MacModel as string", ReturnsNil),
    METHOD("MacUUID as string", ReturnsNil),
    METHOD("SystemFont as string", SystemFont),
    METHOD("MacVRAMSize as integer", ReturnsZero),
    METHOD("MacHasHardwareAcceleratedCoreImage as boolean", ReturnsFalse),
    METHOD("MACAddress as string", MACAddress),
    METHOD("MACAddressString as string", MACAddressString),
    METHOD("ProcessorCount as integer", ProcessorCount),
};

ModuleDefinition systemInformation{.name = "SystemInformationXKZ", METHOD_LIST(moduleMethods)};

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
    METHOD("SystemFontXKZ as string", Deprecated<SystemFont>),
    METHOD("MacVRAMSizeXKZ as integer", Deprecated<ReturnsZero>, 4),
    METHOD("MacHasHardwareAcceleratedCoreImageXKZ as boolean", Deprecated<ReturnsFalse>, 4),
    METHOD("PhysicalRAMXKZ as double", Deprecated<PhysicalRAM>, 4),
    METHOD("LogicalRAMXKZ as double", Deprecated<LogicalRAM>, 4),
    METHOD("UsernameXKZ as string", Deprecated<Username>, 4),
    METHOD("ComputernameXKZ as string", Deprecated<Computername>, 4),
    METHOD("OSVersionStrXKZ as string", Deprecated<OSVersionString>, 4),
    METHOD("OSNameXKZ as string", Deprecated<OSName>, 4),
    METHOD("MACAddressXKZ as string", Deprecated<MACAddress>, 4),
    METHOD("MACAddressStringXKZ as string", Deprecated<MACAddressString>, 4),
    METHOD("SerialNumberXKZ as string", Deprecated<ReturnsNil>),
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
