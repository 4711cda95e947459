// The members a registration holds, as every tool that goes through them
// sees them: one walk over a registration's members, and what each is
// called by.
#pragma once
#include <string>
#include <vector>

#include "host/received.h"

namespace ref {

// What a member's owner is called by: the registration's name, or "" for a
// global method (a registration of its own, named by the method).
std::string OwnerName(const Registration& r);

struct Member {
  const Registration* owner = nullptr;       // the registration that holds it
  const MethodRecord* method = nullptr;      // a method (of any kind), or
  const PropertyRecord* property = nullptr;  // a property, or
  const EventRecord* event = nullptr;        // an event
  bool shared = false;                       // a shared method of a class

  // Called on an object: the members of classes and extensions, but for
  // shared methods and events.
  bool HasReceiver() const;
  // The member within its owner: a property's name, a method's declaration,
  // "event DECLARATION".
  std::string Label() const;
  // "OWNER.LABEL", or the label alone for a global method.
  std::string Where() const;
  // The member's name alone: "RotateXKZ", "Period", "Action".
  std::string Name() const;
};

// A registration's members: its properties, methods, shared methods and
// events, each in the order received.
std::vector<Member> MembersOf(const Registration& r);
// What can be called of the registrations that one Load received (load: its
// number), registration by registration in the order received: every
// member but events.
std::vector<Member> CallableMembersOf(const std::vector<Registration>& registrations, int load);

}  // namespace ref
