/*
 * Defines a forwarding function for each row of host_entries.def, which finds its host routine by
 * name on first use and keeps the address. SetResolver supplies the lookup; until then each call
 * returns its neutral value or does nothing.
 */
#include "bindings.h"

namespace host {
namespace {

HostResolver g_resolver = nullptr;

// Looks the entry up while its cache word is still 0; a missing entry is asked
// for again next time.
void* Bind(void*& cache, const char* name) {
  // Once filled, the cache is never cleared, so a later SetResolver affects just the entries not
  // yet found.
  if (cache == nullptr && g_resolver != nullptr) cache = g_resolver(name);
  return cache;
}

}  // namespace

void SetResolver(HostResolver resolver) { g_resolver = resolver; }
HostResolver Resolver() { return g_resolver; }

// #name makes the function's own name the lookup key, so renaming a row changes what the host is
// asked for. The arguments are not forwarded when the entry is missing.
#define HOST_ENTRY(result, name, params, args, neutral)                 \
  namespace {                                                           \
  void* cache_##name = nullptr;                                         \
  }                                                                     \
  result name params {                                                  \
    typedef result(*Entry) params;                                      \
    Entry entry = reinterpret_cast<Entry>(Bind(cache_##name, #name));   \
    if (entry == nullptr) return neutral;                               \
    return entry args;                                                  \
  }
// Separate from HOST_ENTRY because a void function has no neutral value to return.
#define HOST_VOID_ENTRY(name, params, args)                             \
  namespace {                                                           \
  void* cache_##name = nullptr;                                         \
  }                                                                     \
  void name params {                                                    \
    typedef void(*Entry) params;                                        \
    Entry entry = reinterpret_cast<Entry>(Bind(cache_##name, #name));   \
    if (entry != nullptr) entry args;                                   \
  }
#include "host_entries.def"
#undef HOST_ENTRY
#undef HOST_VOID_ENTRY

}  // namespace host
