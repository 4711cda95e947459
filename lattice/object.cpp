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
    FIELD("Release", "Boolean", ObjectData, release, 4),
    FIELD("Handle", "Integer", ObjectData, handle, 4),
    FIELD("Lasterror", "Integer", ObjectData, lastError, 4),
};

// "Close" and the destructor are one routine.
MethodDefinition objectMethods[] = {
    METHOD("Close", DoesNothing, 4),
    METHOD("Type as integer", ReturnsZero, 4),
    METHOD("RetainObject", DoesNothing, 4),
    METHOD("ReleaseObject", DoesNothing, 4),
    METHOD("RetainCount as integer", ReturnsZero, 4),
    METHOD("TypeDescription as CFStringXKZ", ReturnsNil, 4),
    METHOD("Equal(o as CFObjectXKZ) as boolean", ReturnsFalse, 4),
    METHOD("Hash as integer", ReturnsZero, 4),
    METHOD("XML as CFBinaryDataXKZ", ReturnsNil, 4),
    METHOD("DeepCopy as CFObjectXKZ", ReturnsNil, 4),
};

MethodDefinition applicationMethods[] = {
    METHOD("MainBundleXKZ as CFBundleXKZ", ReturnsNil, 4),
};

}  // namespace

ClassDefinition objectClass{
    .name = "CFObjectXKZ",
    .dataSize = sizeof(ObjectData),
    .constructor = ROUTINE(ConstructObject),
    .destructor = ROUTINE(DoesNothing),
    PROPERTY_LIST(objectProperties),
    METHOD_LIST(objectMethods),
    .flags = 4,
};

ClassDefinition applicationExtension{
    .name = "application", METHOD_LIST(applicationMethods), .flags = 4};

}  // namespace lattice
