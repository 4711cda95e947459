// The records Carbon events carry: the scrap handed to the service events and
// the two tablet reports the listeners hold.
#include <cstdint>

#include "frame/stubs.h"
#include "tidings.h"

namespace {

struct ScrapData {
  int32_t handle;
  bool release;
};
static_assert(sizeof(ScrapData) == 8, "scrap data");

struct TabletProximityData {
  int32_t vendorID;
  int32_t tabletID;
  int32_t pointerID;
  int32_t deviceID;
  int32_t systemTabletID;
  int32_t vendorPointerType;
  int32_t pointerSerialNumber;
  HostObject uniqueID;
  int32_t capabilityMask;
  int32_t pointerType;
  int32_t enterProximity;
};
static_assert(offsetof(TabletProximityData, uniqueID) == 28, "UniqueID");
static_assert(sizeof(TabletProximityData) == 44, "tablet proximity data");

// There is no scrap to search: every variable the caller passes holding a
// reference is given back and cleared, and flags is left as it was.
bool GetFile(HostObject, HostFolderItem* file, HostString* type, HostString* creator,
             int32_t* /*flags*/) {
  ReleaseHeld(file);
  ReleaseHeld(type);
  ReleaseHeld(creator);
  return false;
}

void DestroyTabletProximity(HostObject object) {
  ReleaseHeld(&InstanceData<TabletProximityData>(tabletProximityClass, object)->uniqueID);
}

PropertyDefinition scrapProperties[] = {
    PROPERTY(nullptr, "Handle", "Integer", 0, kDirectField, kDirectField, 0),
    PROPERTY(nullptr, "Release", "Boolean", 0, kDirectField, kDirectField, 4),
};

MethodDefinition scrapMethods[] = {
    METHOD(GetFile, nullptr, "GetFile(byref file as folderitem, byref type as string, byref creator as string, byref flags as integer) as boolean", 0),
    METHOD(ReturnsZero, nullptr, "DataSize(FlavorType as string) as integer", 0),
    METHOD(ReturnsFalse, nullptr, "DataAvailable(FlavorType as string) as boolean", 0),
    METHOD(ReturnsNil, nullptr, "GetData(FlavorType as string) as string", 0),
    METHOD(DoesNothing, nullptr, "AddData(FlavorType as string,data as string)", 0),
    METHOD(ReturnsFalse, nullptr, "TextAvailable as boolean", 0),
    METHOD(ReturnsZero, nullptr, "TextSize as integer", 0),
    METHOD(ReturnsNil, nullptr, "GetText as string", 0),
    METHOD(DoesNothing, nullptr, "AddText(Text as string)", 0),
    METHOD(ReturnsFalse, nullptr, "UnicodeTextAvailable as boolean", 0),
    METHOD(ReturnsZero, nullptr, "UnicodeTextSize as integer", 0),
    METHOD(ReturnsNil, nullptr, "GetUnicodeText as string", 0),
    METHOD(DoesNothing, nullptr, "AddUnicodeText(Text as string)", 0),
    METHOD(ReturnsFalse, nullptr, "PictAvailable as boolean", 0),
    METHOD(DoesNothing, nullptr, "Clear", 0),
};

PropertyDefinition tabletPointProperties[] = {
    PROPERTY(nullptr, "AbsX", "Integer", 0, kDirectField, kDirectField, 0),
    PROPERTY(nullptr, "AbsY", "Integer", 0, kDirectField, kDirectField, 4),
    PROPERTY(nullptr, "AbsZ", "Integer", 0, kDirectField, kDirectField, 8),
    PROPERTY(nullptr, "Buttons", "Integer", 0, kDirectField, kDirectField, 12),
    PROPERTY(nullptr, "Pressure", "Integer", 0, kDirectField, kDirectField, 16),
    PROPERTY(nullptr, "TiltX", "Integer", 0, kDirectField, kDirectField, 20),
    PROPERTY(nullptr, "TiltY", "Integer", 0, kDirectField, kDirectField, 24),
    PROPERTY(nullptr, "Rotation", "Integer", 0, kDirectField, kDirectField, 28),
    PROPERTY(nullptr, "TangentialPressure", "Integer", 0, kDirectField, kDirectField, 32),
    PROPERTY(nullptr, "DeviceID", "Integer", 0, kDirectField, kDirectField, 36),
    PROPERTY(nullptr, "Vendor1", "Integer", 0, kDirectField, kDirectField, 40),
    PROPERTY(nullptr, "Vendor2", "Integer", 0, kDirectField, kDirectField, 44),
    PROPERTY(nullptr, "Vendor3", "Integer", 0, kDirectField, kDirectField, 48),
};

PropertyDefinition tabletProximityProperties[] = {
    PROPERTY(nullptr, "VendorID", "Integer", 0, kDirectField, kDirectField, 0),
    PROPERTY(nullptr, "TabletID", "Integer", 0, kDirectField, kDirectField, 4),
    PROPERTY(nullptr, "PointerID", "Integer", 0, kDirectField, kDirectField, 8),
    PROPERTY(nullptr, "DeviceID", "Integer", 0, kDirectField, kDirectField, 12),
    PROPERTY(nullptr, "SystemTabletID", "Integer", 0, kDirectField, kDirectField, 16),
    PROPERTY(nullptr, "VendorPointerType", "Integer", 0, kDirectField, kDirectField, 20),
    PROPERTY(nullptr, "PointerSerialNumber", "Integer", 0, kDirectField, kDirectField, 24),
    PROPERTY(nullptr, "UniqueID", "Memoryblock", 0, kDirectField, kDirectField, 28),
    PROPERTY(nullptr, "CapabilityMask", "Integer", 0, kDirectField, kDirectField, 32),
    PROPERTY(nullptr, "PointerType", "Integer", 0, kDirectField, kDirectField, 36),
    PROPERTY(nullptr, "EnterProximity", "Integer", 0, kDirectField, kDirectField, 40),
};

}  // namespace

ClassDefinition scrapClass =
    ClassRecord("CarbonEventsScrapXKZ", nullptr, sizeof(ScrapData), nullptr, nullptr,
                scrapProperties, COUNT_OF(scrapProperties), scrapMethods, COUNT_OF(scrapMethods),
                nullptr, 0, 0);

ClassDefinition tabletPointClass =
    ClassRecord("CarbonEventsTabletPointXKZ", nullptr, 13 * sizeof(int32_t), nullptr, nullptr,
                tabletPointProperties, COUNT_OF(tabletPointProperties), nullptr, 0, nullptr, 0, 0);

ClassDefinition tabletProximityClass =
    ClassRecord("CarbonEventsTabletProximityXKZ", nullptr, sizeof(TabletProximityData), nullptr,
                ROUTINE(DestroyTabletProximity), tabletProximityProperties,
                COUNT_OF(tabletProximityProperties), nullptr, 0, nullptr, 0, 0);
