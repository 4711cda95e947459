// What the host received: the records a plug-in registered, as the host
// read them. (The records as the plug-in writes them are frame/records.h.)
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frame/records.h"
#include "host/declaration.h"

namespace ref {

struct MethodRecord {
  std::string declaration;
  std::optional<uint32_t> flags;  // absent when the host read 12-byte records
  void* function = nullptr;
  void* setter = nullptr;
  Declaration parsed;
  // The record in place (a MethodDefinition, or the 12-byte form when flags
  // is absent). Before each call the host checks that its routine words still
  // say what was registered: the host keeps reading the records it was given.
  const void* record = nullptr;
};

struct PropertyRecord {
  std::optional<std::string> group;  // absent group vs empty ""
  std::string name;
  std::string type;
  uint32_t flags = 0;
  void* getter = nullptr;  // kDirectField for the direct-field marker
  void* setter = nullptr;
  uint32_t param = 0;
  const PropertyDefinition* record = nullptr;  // in place, checked like a method's
};

struct EventRecord {
  std::string declaration;
  Declaration parsed;
};

// What a registration is, by the host entry that received it.
enum class RegistrationKind {
  Class,      // PluginRegisterClass
  Extension,  // PluginRegisterClassExtension: members added to a host class
  Module,     // PluginRegisterModule
  Method,     // PluginRegisterMethod: one global method
};
// The name of the host entry that receives a registration of the kind.
const char* EntryName(RegistrationKind kind);

struct Registration {
  RegistrationKind kind = RegistrationKind::Class;  // set once, where it is received
  // Class, extended host class or module name; for a global method the
  // method's name. The fields below name and up to sharedMethods are those of
  // classes and extensions.
  std::string name;
  std::optional<std::string> super;
  uint32_t flags = 0;
  uint32_t dataSize = 0;
  uint32_t dataOffset = 0;  // what the host wrote into word 4
  void* constructor = nullptr;
  void* destructor = nullptr;
  std::vector<PropertyRecord> properties;
  std::vector<MethodRecord> methods;  // also a module's methods, or the one global method
  std::vector<EventRecord> events;
  std::vector<MethodRecord> sharedMethods;  // read from hosts of 2006.04 on
  const void* record = nullptr;  // the record as handed over
  std::string plugin;            // file name of the plug-in that registered it
  int load = 0;                  // which Load call (1, 2, ...) registered it

  // A class or an extension: what has instances, properties and events.
  bool IsClassLike() const {
    return kind == RegistrationKind::Class || kind == RegistrationKind::Extension;
  }
};

}  // namespace ref
