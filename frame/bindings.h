// Bindings to the host's entries, one per entry of host_entries.def.
// Call them as host::NAME(...). The four registration entries are raw here;
// plug-ins register through frame/plugin.h, which adapts records to the host.
#pragma once
#include <cstdint>

#include "host_types.h"
#include "records.h"

typedef void* (*HostResolver)(const char* entryName);

namespace host {

#define HOST_ENTRY(result, name, params, args, neutral) result name params;
#define HOST_VOID_ENTRY(name, params, args) void name params;
#include "host_entries.def"
#undef HOST_ENTRY
#undef HOST_VOID_ENTRY

// The resolver REALPluginMain was given (null before that).
HostResolver Resolver();

}  // namespace host
