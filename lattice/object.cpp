// CFObjectXKZ, the root of the wrapper classes, and the application extension.
#include "classes.h"
#include "frame/stubs.h"

namespace lattice {

namespace {

// The fields the host reads and writes itself (direct-field properties); no
// routine of Lattice touches them.
struct ObjectData {
  bool release;  // the wrapper owns the wrapped reference
  uint8_t reserved1[3];
  int32_t handle;  // the wrapped CoreFoundation reference
  int32_t lastError;
  uint8_t reserved2[8];
};
static_assert(sizeof(ObjectData) == 20, "CFObjectXKZ data");
static_assert(offsetof(ObjectData, handle) == 4 && offsetof(ObjectData, lastError) == 8,
              "field offsets are the property parameters below");

// The constructor is a routine of its own, not the shared DoesNothing that
// "Close" and the destructor are.
void ConstructObject(HostObject) {}

PropertyDefinition objectProperties[] = {
    PROPERTY(nullptr, "Release", "Boolean", kFlags4, kDirectField, kDirectField,
             offsetof(ObjectData, release)),
    PROPERTY(nullptr, "Handle", "Integer", kFlags4, kDirectField, kDirectField,
             offsetof(ObjectData, handle)),
    PROPERTY(nullptr, "Lasterror", "Integer", kFlags4, kDirectField, kDirectField,
             offsetof(ObjectData, lastError)),
};

// "Close" and the destructor are one routine.
MethodDefinition objectMethods[] = {
    METHOD(DoesNothing, nullptr, "Close", kFlags4),
    METHOD(ReturnsZero, nullptr, "Type as integer", kFlags4),
    METHOD(DoesNothing, nullptr, "RetainObject", kFlags4),
    METHOD(DoesNothing, nullptr, "ReleaseObject", kFlags4),
    METHOD(ReturnsZero, nullptr, "RetainCount as integer", kFlags4),
    METHOD(ReturnsNil, nullptr, "TypeDescription as CFStringXKZ", kFlags4),
    METHOD(ReturnsFalse, nullptr, "Equal(o as CFObjectXKZ) as boolean", kFlags4),
    METHOD(ReturnsZero, nullptr, "Hash as integer", kFlags4),
    METHOD(ReturnsNil, nullptr, "XML as CFBinaryDataXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "DeepCopy as CFObjectXKZ", kFlags4),
};

MethodDefinition applicationMethods[] = {
    METHOD(ReturnsNil, nullptr, "MainBundleXKZ as CFBundleXKZ", kFlags4),
};

}  // namespace

ClassDefinition objectClass =
    ClassRecord("CFObjectXKZ", nullptr, sizeof(ObjectData), ROUTINE(ConstructObject),
                ROUTINE(DoesNothing), objectProperties, COUNT_OF(objectProperties), objectMethods,
                COUNT_OF(objectMethods), nullptr, 0, kFlags4);

ClassDefinition applicationExtension =
    ExtensionRecord("application", applicationMethods, COUNT_OF(applicationMethods), kFlags4);

}  // namespace lattice
