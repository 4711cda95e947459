// Registration records, laid out word for word as the host reads them in place.
#pragma once
#include <cstddef>
#include <cstdint>

enum : uint32_t { kPluginInterfaceVersion = 9 };

// In a property's getter or setter word: the host itself reads or writes the
// field at (object + instance-data offset + parameter).
#define kDirectField ((void*)0xFFFFFFFF)

// Every word a table does not name is 0, except the interface version that
// class and module records start with.
//
// A flags word belongs to the host: the plug-in hands over the value the host
// expects for the record (0, 4 = bit 2, or 6 = bits 1 and 2) and never reads
// it back. Tables write it as a plain number.

struct MethodDefinition {
  void* function = nullptr;
  void* setter = nullptr;  // makes the member assignable
  const char* declaration = nullptr;
  uint32_t flags = 0;
};

// The form hosts older than 5.9 read: the first three words of MethodDefinition.
struct LegacyMethodDefinition {
  void* function;
  void* setter;
  const char* declaration;
};

struct PropertyDefinition {
  const char* group = nullptr;
  const char* name = nullptr;
  const char* type = nullptr;
  uint32_t flags = 0;
  void* getter = nullptr;
  void* setter = nullptr;  // nullptr: read only
  uint32_t param = 0;      // a direct field's offset; otherwise passed to the routines
  uint32_t reserved[3] = {};
};

struct EventDefinition {
  const char* declaration = nullptr;
  uint32_t reserved = 0;
};

struct ClassDefinition {
  uint32_t version = kPluginInterfaceVersion;
  const char* name = nullptr;  // for an extension, the host class it extends
  const char* superName = nullptr;
  uint32_t dataSize = 0;
  uint32_t dataOffset = 0;  // written by the host at registration
  void* constructor = nullptr;
  void* destructor = nullptr;
  PropertyDefinition* properties = nullptr;
  uint32_t propertyCount = 0;
  MethodDefinition* methods = nullptr;
  uint32_t methodCount = 0;
  EventDefinition* events = nullptr;
  uint32_t eventCount = 0;
  uint32_t reserved1[7] = {};
  uint32_t flags = 0;
  uint32_t reserved2[2] = {};
  MethodDefinition* sharedMethods = nullptr;
  uint32_t sharedMethodCount = 0;
};

struct ModuleDefinition {
  uint32_t version = kPluginInterfaceVersion;
  const char* name = nullptr;
  MethodDefinition* methods = nullptr;
  uint32_t methodCount = 0;
  uint32_t reserved[9] = {};
};

static_assert(sizeof(void*) == 4, "records are 32-bit words");
static_assert(sizeof(MethodDefinition) == 16, "method record");
static_assert(sizeof(LegacyMethodDefinition) == 12, "older method record");
static_assert(sizeof(PropertyDefinition) == 40, "property record");
static_assert(sizeof(EventDefinition) == 8, "event record");
static_assert(sizeof(ClassDefinition) == 100, "class record");
static_assert(offsetof(ClassDefinition, dataOffset) == 16, "word 4");
static_assert(offsetof(ClassDefinition, flags) == 80, "word 20");
static_assert(offsetof(ClassDefinition, sharedMethods) == 92, "word 23");
static_assert(sizeof(ModuleDefinition) == 52, "module record");

// Table helpers: a routine of any signature goes into a record's routine word.
#define ROUTINE(fn) (reinterpret_cast<void*>(&(fn)))
#define COUNT_OF(table) (static_cast<uint32_t>(sizeof(table) / sizeof((table)[0])))

// One method row: routine, setter (or nullptr), declaration, flags.
#define METHOD(fn, setter, decl, flags) \
  MethodDefinition { ROUTINE(fn), (setter), (decl), (flags) }
#define SETTER(fn) ROUTINE(fn)

// One property row. Getter and setter are ROUTINE(...), kDirectField or nullptr.
#define PROPERTY(group, name, type, flags, getter, setter, param) \
  PropertyDefinition { (group), (name), (type), (flags), (getter), (setter), (param), {0, 0, 0} }

// A class of the plug-in's own.
inline constexpr ClassDefinition ClassRecord(const char* name, const char* superName,
                                             uint32_t dataSize, void* constructor,
                                             void* destructor, PropertyDefinition* props,
                                             uint32_t propCount, MethodDefinition* methods,
                                             uint32_t methodCount, EventDefinition* events,
                                             uint32_t eventCount, uint32_t flags) {
  return ClassDefinition{kPluginInterfaceVersion, name, superName, dataSize, 0,
                         constructor, destructor, props, propCount, methods, methodCount,
                         events, eventCount, {0, 0, 0, 0, 0, 0, 0}, flags, {0, 0},
                         nullptr, 0};
}

// An extension of a host class: methods only.
inline constexpr ClassDefinition ExtensionRecord(const char* hostClass, MethodDefinition* methods,
                                                 uint32_t methodCount, uint32_t flags = 0) {
  return ClassRecord(hostClass, nullptr, 0, nullptr, nullptr, nullptr, 0, methods, methodCount,
                     nullptr, 0, flags);
}

inline constexpr ModuleDefinition ModuleRecord(const char* name, MethodDefinition* methods,
                                               uint32_t methodCount) {
  return ModuleDefinition{kPluginInterfaceVersion, name, methods, methodCount,
                          {0, 0, 0, 0, 0, 0, 0, 0, 0}};
}

// Instance data of an object: at the object's address plus the offset the host
// wrote into word 4 of the record of the class that declares the data.
template <typename T>
inline T* InstanceData(const ClassDefinition& cls, void* object) {
  return reinterpret_cast<T*>(static_cast<char*>(object) + cls.dataOffset);
}
