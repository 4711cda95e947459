#include "host/members.h"

namespace ref {

std::string OwnerName(const Registration& r) {
  return r.kind == RegistrationKind::Method ? "" : r.name;
}

bool Member::HasReceiver() const { return owner->IsClassLike() && !shared && event == nullptr; }

std::string Member::Label() const {
  if (property != nullptr) return property->name;
  if (event != nullptr) return "event " + event->declaration;
  return method->declaration;
}

std::string Member::Where() const {
  std::string name = OwnerName(*owner);
  return name.empty() ? Label() : name + "." + Label();
}

std::string Member::Name() const {
  if (property != nullptr) return property->name;
  return event ? event->parsed.name : method->parsed.name;
}

std::vector<Member> MembersOf(const Registration& r) {
  std::vector<Member> members;
  for (const PropertyRecord& p : r.properties) members.push_back({&r, nullptr, &p, nullptr, false});
  for (const MethodRecord& m : r.methods) members.push_back({&r, &m, nullptr, nullptr, false});
  for (const MethodRecord& m : r.sharedMethods) members.push_back({&r, &m, nullptr, nullptr, true});
  for (const EventRecord& e : r.events) members.push_back({&r, nullptr, nullptr, &e, false});
  return members;
}

std::vector<Member> CallableMembersOf(const std::vector<Registration>& registrations, int load) {
  std::vector<Member> members;
  for (const Registration& r : registrations) {
    if (r.load != load) continue;
    for (const Member& m : MembersOf(r))
      if (m.event == nullptr) members.push_back(m);
  }
  return members;
}

}  // namespace ref
