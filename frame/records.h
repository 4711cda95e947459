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

// A routine of any signature, as a record's routine word holds it.
#define ROUTINE(fn) (reinterpret_cast<void*>(&(fn)))
#define COUNT_OF(table) (static_cast<uint32_t>(sizeof(table) / sizeof((table)[0])))

// Table rows. Each names its member first, as the host language writes it: a
// method or event by its declaration, a property by its name and type. The
// flags word is an optional last argument, 0 when left out.

// A method: the host calls fn.
#define METHOD(decl, fn, ...)                                                      \
  MethodDefinition {                                                               \
    .function = ROUTINE(fn), .declaration = (decl), .flags = uint32_t{__VA_ARGS__} \
  }

// A method that can also be assigned to: reading it calls get, assigning to
// it calls set with the object and the new value.
#define ASSIGNABLE(decl, get, set, ...)                                      \
  MethodDefinition {                                                         \
    .function = ROUTINE(get), .setter = ROUTINE(set), .declaration = (decl), \
    .flags = uint32_t{__VA_ARGS__}                                           \
  }

#define EVENT(decl) \
  EventDefinition { .declaration = (decl) }

// A property the host reads and writes itself: the field `member` of the
// instance data `Data`, as wide as the property's type.
#define FIELD(propName, typeName, Data, member, ...)                                \
  PropertyDefinition {                                                              \
    .name = (propName), .type = (typeName), .flags = uint32_t{__VA_ARGS__},         \
    .getter = kDirectField, .setter = kDirectField, .param = offsetof(Data, member) \
  }

// The same, read only: the host reads the field, and nothing assigns it.
#define READ_ONLY_FIELD(propName, typeName, Data, member, ...)              \
  PropertyDefinition {                                                      \
    .name = (propName), .type = (typeName), .flags = uint32_t{__VA_ARGS__}, \
    .getter = kDirectField, .param = offsetof(Data, member)                 \
  }

// A property of routines, called as get(object, param) and
// set(object, param, value) with param 0.
#define PROPERTY(propName, typeName, get, set, ...)                         \
  PropertyDefinition {                                                      \
    .name = (propName), .type = (typeName), .flags = uint32_t{__VA_ARGS__}, \
    .getter = ROUTINE(get), .setter = ROUTINE(set)                          \
  }

// The same, read only.
#define READ_ONLY_PROPERTY(propName, typeName, get, ...)                    \
  PropertyDefinition {                                                      \
    .name = (propName), .type = (typeName), .flags = uint32_t{__VA_ARGS__}, \
    .getter = ROUTINE(get)                                                  \
  }

// A property row in the named group; the rows of the forms above have none (0).
inline constexpr PropertyDefinition InGroup(const char* group, PropertyDefinition row) {
  row.group = group;
  return row;
}

// Rows no form above fits (a param of its own, a field read by the host but
// assigned through a routine) are written out with designated initialisers.

// A record's lists, each with its count, for the designated initialisers of
// class and module records:
//   ClassDefinition fooClass{.name = "FooXKZ", .dataSize = sizeof(FooData),
//                            METHOD_LIST(fooMethods), .flags = 4};
#define PROPERTY_LIST(table) .properties = (table), .propertyCount = COUNT_OF(table)
#define METHOD_LIST(table) .methods = (table), .methodCount = COUNT_OF(table)
#define EVENT_LIST(table) .events = (table), .eventCount = COUNT_OF(table)
#define SHARED_METHOD_LIST(table) .sharedMethods = (table), .sharedMethodCount = COUNT_OF(table)

// Instance data of an object: at the object's address plus the offset the host
// wrote into word 4 of the record of the class that declares the data.
template <typename T>
inline T* InstanceData(const ClassDefinition& cls, void* object) {
  return reinterpret_cast<T*>(static_cast<char*>(object) + cls.dataOffset);
}
