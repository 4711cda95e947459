// The records Carbon events carry: the scrap handed to the service events and
// the two tablet reports the listeners hold.
#include <cstdint>

#include "frame/stubs.h"
#include "tidings.h"

namespace {

// Both fields are plain storage behind the properties. No method below reads them, so setting
// Handle or Release changes nothing but what the property reads back.
struct ScrapData {
  int32_t handle;
  bool release;
};
// Four bytes of handle, one of release and three of padding make 8.
static_assert(sizeof(ScrapData) == 8, "scrap data");

// Integers only, with no reference among them, which is why the class record further down has no
// destructor.
struct TabletPointData {
  int32_t absX;
  int32_t absY;
  int32_t absZ;
  int32_t buttons;
  int32_t pressure;
  int32_t tiltX;
  int32_t tiltY;
  int32_t rotation;
  int32_t tangentialPressure;
  int32_t deviceID;
  int32_t vendor1;
  int32_t vendor2;
  int32_t vendor3;
};
// Thirteen 4-byte integers with no padding: 13 * 4 = 52. A field added or dropped stops the build
// here.
static_assert(sizeof(TabletPointData) == 52, "tablet point data");

struct TabletProximityData {
  int32_t vendorID;
  int32_t tabletID;
  int32_t pointerID;
  int32_t deviceID;
  int32_t systemTabletID;
  int32_t vendorPointerType;
  int32_t pointerSerialNumber;
  // The one reference in this record. It is given back in DestroyTabletProximity.
  HostObject uniqueID;
  int32_t capabilityMask;
  int32_t pointerType;
  int32_t enterProximity;
};
// Seven integers come first, 7 * 4 = 28. Together with the next check this ties the file to a
// 32-bit build: with 8-byte pointers the field would be aligned to 32.
static_assert(offsetof(TabletProximityData, uniqueID) == 28, "UniqueID");
// 28 bytes before the reference, 4 for it and 12 for the three integers after it.
static_assert(sizeof(TabletProximityData) == 44, "tablet proximity data");

// There is no scrap to search: every variable the caller passes holding a
// reference is given back and cleared, and flags is left as it was.
bool GetFile(HostObject, HostFolderItem* file, HostString* type, HostString* creator,
             int32_t* /*flags*/) {
  // The three variables belong to the caller, who goes on using them after the call. Clearing them
  // along with the release keeps the caller from giving back the same reference a second time.
  ReleaseHeld(file);
  ReleaseHeld(type);
  ReleaseHeld(creator);
  return false;
}

// Runs for objects whose UniqueID was never assigned too, so a nil field has to be accepted.
void DestroyTabletProximity(HostObject object) {
  ReleaseHeld(&InstanceData<TabletProximityData>(tabletProximityClass, object)->uniqueID);
}

PropertyDefinition scrapProperties[] = {
    FIELD("Handle", "Integer", ScrapData, handle),
    FIELD("Release", "Boolean", ScrapData, release),
};

// GetFile alone needs a routine of its own, because it has byref variables to clear. The rest are
// wired to shared stubs chosen by return type: 0 for sizes, false for the questions, nil for
// strings. What AddText is given is dropped, so GetText still returns nil afterwards.
MethodDefinition scrapMethods[] = {
    METHOD("GetFile(byref file as folderitem, byref type as string, byref creator as string, byref flags as integer) as boolean", GetFile),
    METHOD("DataSize(FlavorType as string) as integer", ReturnsZero),
    METHOD("DataAvailable(FlavorType as string) as boolean", ReturnsFalse),
    METHOD("GetData(FlavorType as string) as string", ReturnsNil),
    METHOD("AddData(FlavorType as string,data as string)", DoesNothing),
    METHOD("TextAvailable as boolean", ReturnsFalse),
    METHOD("TextSize as integer", ReturnsZero),
    METHOD("GetText as string", ReturnsNil),
    METHOD("AddText(Text as string)", DoesNothing),
    METHOD("UnicodeTextAvailable as boolean", ReturnsFalse),
    METHOD("UnicodeTextSize as integer", ReturnsZero),
    METHOD("GetUnicodeText as string", ReturnsNil),
    METHOD("AddUnicodeText(Text as string)", DoesNothing),
    METHOD("PictAvailable as boolean", ReturnsFalse),
    METHOD("Clear", DoesNothing),
};

PropertyDefinition tabletPointProperties[] = {
    FIELD("AbsX", "Integer", TabletPointData, absX),
    FIELD("AbsY", "Integer", TabletPointData, absY),
    FIELD("AbsZ", "Integer", TabletPointData, absZ),
    FIELD("Buttons", "Integer", TabletPointData, buttons),
    FIELD("Pressure", "Integer", TabletPointData, pressure),
    FIELD("TiltX", "Integer", TabletPointData, tiltX),
    FIELD("TiltY", "Integer", TabletPointData, tiltY),
    FIELD("Rotation", "Integer", TabletPointData, rotation),
    FIELD("TangentialPressure", "Integer", TabletPointData, tangentialPressure),
    FIELD("DeviceID", "Integer", TabletPointData, deviceID),
    FIELD("Vendor1", "Integer", TabletPointData, vendor1),
    FIELD("Vendor2", "Integer", TabletPointData, vendor2),
    FIELD("Vendor3", "Integer", TabletPointData, vendor3),
};

// UniqueID is the only row that holds an object; the destructor has to follow any further row of
// that kind.
PropertyDefinition tabletProximityProperties[] = {
    FIELD("VendorID", "Integer", TabletProximityData, vendorID),
    FIELD("TabletID", "Integer", TabletProximityData, tabletID),
    FIELD("PointerID", "Integer", TabletProximityData, pointerID),
    FIELD("DeviceID", "Integer", TabletProximityData, deviceID),
    FIELD("SystemTabletID", "Integer", TabletProximityData, systemTabletID),
    FIELD("VendorPointerType", "Integer", TabletProximityData, vendorPointerType),
    FIELD("PointerSerialNumber", "Integer", TabletProximityData, pointerSerialNumber),
    FIELD("UniqueID", "Memoryblock", TabletProximityData, uniqueID),
    FIELD("CapabilityMask", "Integer", TabletProximityData, capabilityMask),
    FIELD("PointerType", "Integer", TabletProximityData, pointerType),
    FIELD("EnterProximity", "Integer", TabletProximityData, enterProximity),
};

}  // namespace

// Neither constructor nor destructor: no field needs a starting value other than zero, and none
// holds a reference.
ClassDefinition scrapClass{
    .name = "CarbonEventsScrapXKZ",
    .dataSize = sizeof(ScrapData),
    PROPERTY_LIST(scrapProperties),
    METHOD_LIST(scrapMethods),
};

ClassDefinition tabletPointClass{
    .name = "CarbonEventsTabletPointXKZ",
    .dataSize = sizeof(TabletPointData),
    PROPERTY_LIST(tabletPointProperties),
};

ClassDefinition tabletProximityClass{
    .name = "CarbonEventsTabletProximityXKZ",
    .dataSize = sizeof(TabletProximityData),
    .destructor = ROUTINE(DestroyTabletProximity),
    PROPERTY_LIST(tabletProximityProperties),
};
