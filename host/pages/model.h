// The records, as a page groups them: owners (a class, an extension of a host
// class, a module, or all global methods together) and their members, each
// under the key that descriptions name it by.
#pragma once
#include <string>
#include <vector>

#include "host/host.h"
#include "host/members.h"

namespace ref::pages {

enum class OwnerKind { Class, Extension, Module, Globals };

struct Owner {
  OwnerKind kind;
  std::string name;                      // kGlobals for the globals
  const Registration* record = nullptr;  // nullptr for the globals
  std::vector<Member> members;
};

extern const char kGlobals[];  // "Global methods"

// What `plugin` registered: its classes, then extensions, then modules, then
// the global methods, each in the order received.
std::vector<Owner> OwnersOf(const std::vector<Registration>& registrations,
                            const std::string& plugin);

// The key descriptions name a member by: its declaration, "Name as Type"
// for a property, "shared ..." for a shared method, "event ..." for an event.
std::string KeyOf(const Member& m);
// What the records say of a member beyond its declaration: "property,
// read-only", "assignable", "shared", or "".
std::string Facts(const Member& m);
// The member's declaration as the page shows it.
std::string MemberText(const Member& m);

// What the loaded DLL's version resource says of it; "" where it has none.
struct PluginFile {
  std::string version;      // "1.0.0"
  std::string description;  // "Picture clones, mirrors and rotations"
};
PluginFile PluginFileOf(const std::string& plugin);

}  // namespace ref::pages
