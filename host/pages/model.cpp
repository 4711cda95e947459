#include "host/pages/model.h"

#include "host/pages/text.h"

namespace ref::pages {
namespace {

std::string PropertyKey(const PropertyRecord& p) { return p.name + " as " + p.type; }

}  // namespace

const char kGlobals[] = "Global methods";

std::vector<Owner> OwnersOf(const std::vector<Registration>& registrations,
                            const std::string& plugin) {
  std::vector<Owner> classes, extensions, modules;
  Owner globals{OwnerKind::Globals, kGlobals, nullptr, {}};
  for (const Registration& r : registrations) {
    if (r.plugin != plugin) continue;
    if (r.kind == RegistrationKind::Method) {
      for (const MethodRecord& m : r.methods)
        globals.members.push_back({m.declaration, &m, nullptr, nullptr, &r});
      continue;
    }
    Owner owner{OwnerKind::Class, r.name, &r, {}};
    if (r.kind == RegistrationKind::Extension) owner.kind = OwnerKind::Extension;
    if (r.kind == RegistrationKind::Module) owner.kind = OwnerKind::Module;
    for (const PropertyRecord& p : r.properties)
      owner.members.push_back({PropertyKey(p), nullptr, &p, nullptr, &r});
    for (const MethodRecord& m : r.methods)
      owner.members.push_back({m.declaration, &m, nullptr, nullptr, &r});
    for (const MethodRecord& m : r.sharedMethods)
      owner.members.push_back({"shared " + m.declaration, &m, nullptr, nullptr, &r, true});
    for (const EventRecord& e : r.events)
      owner.members.push_back({"event " + e.declaration, nullptr, nullptr, &e, &r});
    if (owner.kind == OwnerKind::Class) classes.push_back(owner);
    if (owner.kind == OwnerKind::Extension) extensions.push_back(owner);
    if (owner.kind == OwnerKind::Module) modules.push_back(owner);
  }
  std::vector<Owner> owners = classes;
  owners.insert(owners.end(), extensions.begin(), extensions.end());
  owners.insert(owners.end(), modules.begin(), modules.end());
  if (!globals.members.empty()) owners.push_back(globals);
  return owners;
}

std::string Facts(const Member& m) {
  if (m.property != nullptr) {
    std::string facts = m.property->setter ? "property, assignable" : "property, read-only";
    if (m.property->group) facts += ", group \"" + *m.property->group + "\"";
    return facts;
  }
  if (m.method != nullptr && m.method->setter != nullptr) return "assignable";
  if (m.shared) return "shared";
  return "";
}

std::string MemberText(const Member& m) {
  if (m.event != nullptr) return "event " + Code(m.event->declaration);
  return Code(m.method ? m.method->declaration : PropertyKey(*m.property));
}

}  // namespace ref::pages
