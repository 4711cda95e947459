// The four utility classes: alias contents, window-server session, file
// permissions and folder change notifications. On Windows their properties are
// plain storage; the alias dates, the releases on destruction and the
// notification's Lasterror are all that run.
#include <cstddef>

#include "frame/bindings.h"
#include "frame/stubs.h"
#include "frame/values.h"
#include "orchard.h"

namespace {

// Property records carry flags 6, method records flags 4.
const uint32_t kPropertyFlags = 6;
const uint32_t kMethodFlags = 4;

// A Boolean field is its first byte; the other three bytes of the slot are
// never read or written.
struct BooleanSlot {
  bool value;
  uint8_t unused[3];
};

// A string or object field holds one reference of its own (the host's setter
// takes it); the host never drops it when the object dies, so the destructor
// gives it back and leaves nil behind (ReleaseHeld).

// --- AliasInfoXKZ -----------------------------------------------------------

struct AliasInfoData {
  BooleanSlot volumeIsBootVolume;  // 0
  uint32_t reserved1;              // 4
  double volumeCreateDate;         // 8
  double targetCreateDate;         // 16
  BooleanSlot volumeIsAutomounted;  // 24
  HostString fileType;             // 28
  HostString fileCreator;          // 32
  int32_t parentDirID;             // 36
  BooleanSlot volumeHasPersistentFileIDs;  // 40
  int32_t nodeID;                  // 44
  BooleanSlot isDirectory;         // 48
  int32_t filesystemID;            // 52
  BooleanSlot volumeIsEjectable;   // 56
  int32_t signature;               // 60
  HostString targetName;           // 64
  HostString volumeName;           // 68
  HostString pathString;           // 72
  int32_t flags;                   // 76
  uint32_t reserved2[2];           // 80
};
static_assert(offsetof(AliasInfoData, volumeCreateDate) == 8, "alias layout");
static_assert(offsetof(AliasInfoData, targetCreateDate) == 16, "alias layout");
static_assert(offsetof(AliasInfoData, fileType) == 28, "alias layout");
static_assert(offsetof(AliasInfoData, fileCreator) == 32, "alias layout");
static_assert(offsetof(AliasInfoData, targetName) == 64, "alias layout");
static_assert(offsetof(AliasInfoData, volumeName) == 68, "alias layout");
static_assert(offsetof(AliasInfoData, pathString) == 72, "alias layout");
static_assert(offsetof(AliasInfoData, flags) == 76, "alias layout");
static_assert(sizeof(AliasInfoData) == 88, "alias layout");

AliasInfoData* AliasInfo(HostObject alias) {
  return InstanceData<AliasInfoData>(aliasInfoClass, alias);
}

// The date routines are registered with param 0 and ignore it: the field is
// fixed per routine.
double GetTargetCreateDate(HostObject alias, int32_t) { return AliasInfo(alias)->targetCreateDate; }
void SetTargetCreateDate(HostObject alias, int32_t, double value) {
  AliasInfo(alias)->targetCreateDate = value;
}
double GetVolumeCreateDate(HostObject alias, int32_t) { return AliasInfo(alias)->volumeCreateDate; }
void SetVolumeCreateDate(HostObject alias, int32_t, double value) {
  AliasInfo(alias)->volumeCreateDate = value;
}

void DestroyAliasInfo(HostObject alias) {
  AliasInfoData* data = AliasInfo(alias);
  ReleaseHeld(&data->pathString);
  ReleaseHeld(&data->volumeName);
  ReleaseHeld(&data->targetName);
  ReleaseHeld(&data->fileCreator);
  ReleaseHeld(&data->fileType);
}

// A property the host reads and writes itself, at param within the data.
#define FIELD_PROPERTY(name, type, param) \
  PROPERTY(nullptr, name, type, kPropertyFlags, kDirectField, kDirectField, param)
PropertyDefinition aliasInfoProperties[] = {
    FIELD_PROPERTY("Flags", "Integer", 76),
    FIELD_PROPERTY("PathString", "String", 72),
    FIELD_PROPERTY("VolumeName", "String", 68),
    FIELD_PROPERTY("TargetName", "String", 64),
    FIELD_PROPERTY("Signature", "Integer", 60),
    FIELD_PROPERTY("VolumeIsEjectable", "Boolean", 56),
    FIELD_PROPERTY("FilesystemID", "Integer", 52),
    FIELD_PROPERTY("IsDirectory", "Boolean", 48),
    FIELD_PROPERTY("NodeID", "Integer", 44),
    FIELD_PROPERTY("VolumeHasPersistentFileIDs", "Boolean", 40),
    FIELD_PROPERTY("ParentDirID", "Integer", 36),
    FIELD_PROPERTY("FileCreator", "String", 32),
    FIELD_PROPERTY("FileType", "String", 28),
    FIELD_PROPERTY("VolumeIsAutomounted", "Boolean", 24),
    PROPERTY(nullptr, "TargetCreateDate", "Double", kPropertyFlags,
             ROUTINE(GetTargetCreateDate), ROUTINE(SetTargetCreateDate), 0),
    PROPERTY(nullptr, "VolumeCreateDate", "Double", kPropertyFlags,
             ROUTINE(GetVolumeCreateDate), ROUTINE(SetVolumeCreateDate), 0),
    FIELD_PROPERTY("VolumeIsBootVolume", "Boolean", 0),
};

// The alias handle is not read: there are no aliases to decode here.
MethodDefinition aliasInfoMethods[] = {
    METHOD(DoesNothing, nullptr, "Constructor(AliasHandle as integer)", kMethodFlags),
    METHOD(DoesNothing, nullptr, "Constructor", kMethodFlags),
};

// --- CGSessionXKZ -----------------------------------------------------------

struct CGSessionData {
  int32_t userID;         // 0
  BooleanSlot onConsole;  // 4
  HostString userName;    // 8
  BooleanSlot loginDone;  // 12
  int32_t consoleSet;     // 16
};
static_assert(offsetof(CGSessionData, userName) == 8, "session layout");
static_assert(sizeof(CGSessionData) == 20, "session layout");

void DestroyCGSession(HostObject session) {
  ReleaseHeld(&InstanceData<CGSessionData>(cgSessionClass, session)->userName);
}

PropertyDefinition cgSessionProperties[] = {
    FIELD_PROPERTY("UserID", "Integer", 0),
    FIELD_PROPERTY("UserName", "String", 8),
    FIELD_PROPERTY("ConsoleSet", "Integer", 16),
    FIELD_PROPERTY("OnConsole", "Boolean", 4),
    FIELD_PROPERTY("LoginDone", "Boolean", 12),
};

// --- PermissionsXKZ ---------------------------------------------------------

struct PermissionsData {
  HostObject hidden;  // 0: no property exposes it and nothing here sets it
  int32_t userID;     // 4
  int32_t groupID;    // 8
  int32_t access;     // 12
};
static_assert(sizeof(PermissionsData) == 16, "permissions layout");

void DestroyPermissions(HostObject permissions) {
  ReleaseHeld(&InstanceData<PermissionsData>(permissionsClass, permissions)->hidden);
}

PropertyDefinition permissionsProperties[] = {
    FIELD_PROPERTY("UserID", "Integer", 4),
    FIELD_PROPERTY("GroupID", "Integer", 8),
    FIELD_PROPERTY("Access", "Integer", 12),
};

MethodDefinition permissionsMethods[] = {
    METHOD(ReturnsMinusOne, nullptr, "SetPermissions as integer", kMethodFlags),
};

// --- FolderChangedNotificationXKZ -------------------------------------------

struct FolderChangedNotificationData {
  int32_t handle;     // 0
  int32_t lastError;  // 4
};
static_assert(sizeof(FolderChangedNotificationData) == 8, "notification layout");

// Every member reports the missing facility in Lasterror and touches nothing
// else; extra arguments are left to the cdecl caller.
void ReportUnavailable(HostObject notification) {
  InstanceData<FolderChangedNotificationData>(folderChangedNotificationClass, notification)
      ->lastError = -1;
}

HostFolderItem Directory(HostObject notification) {
  ReportUnavailable(notification);
  return nullptr;
}

void SubscribeByPathWithFlags(HostObject notification, HostString, int32_t) {
  ReportUnavailable(notification);
}
void SubscribeWithFlags(HostObject notification, HostFolderItem, int32_t) {
  ReportUnavailable(notification);
}
void SubscribeByPath(HostObject notification, HostString path) {
  SubscribeByPathWithFlags(notification, path, 0);
}
void Subscribe(HostObject notification, HostFolderItem dir) {
  SubscribeWithFlags(notification, dir, 0);
}

PropertyDefinition folderChangedNotificationProperties[] = {
    FIELD_PROPERTY("Lasterror", "Integer", 4),
    FIELD_PROPERTY("Handle", "Integer", 0),
};
#undef FIELD_PROPERTY

MethodDefinition folderChangedNotificationMethods[] = {
    METHOD(ReportUnavailable, nullptr, "Unsubscribe", kMethodFlags),
    METHOD(Directory, nullptr, "Directory as folderitem", kMethodFlags),
    METHOD(SubscribeByPath, nullptr, "SubscribeByPath(path as string)", kMethodFlags),
    METHOD(Subscribe, nullptr, "Subscribe(dir as folderitem)", kMethodFlags),
    METHOD(SubscribeByPathWithFlags, nullptr, "SubscribeByPath(path as string, flags as integer)",
           kMethodFlags),
    METHOD(SubscribeWithFlags, nullptr, "Subscribe(dir as folderitem, flags as integer)",
           kMethodFlags),
    METHOD(ReportUnavailable, nullptr, "Notify(dir as folderitem)", kMethodFlags),
    METHOD(ReportUnavailable, nullptr, "NotifyByPath(path as string)", kMethodFlags),
    METHOD(ReportUnavailable, nullptr, "NotifyAll", kMethodFlags),
};

EventDefinition folderChangedNotificationEvents[] = {
    {"DirectoryChanged(message as integer, flags as integer)", 0},
};

}  // namespace

ClassDefinition aliasInfoClass = ClassRecord(
    "AliasInfoXKZ", nullptr, sizeof(AliasInfoData), nullptr, ROUTINE(DestroyAliasInfo),
    aliasInfoProperties, COUNT_OF(aliasInfoProperties), aliasInfoMethods,
    COUNT_OF(aliasInfoMethods), nullptr, 0, 0);

ClassDefinition cgSessionClass = ClassRecord(
    "CGSessionXKZ", nullptr, sizeof(CGSessionData), nullptr, ROUTINE(DestroyCGSession),
    cgSessionProperties, COUNT_OF(cgSessionProperties), nullptr, 0, nullptr, 0, 4);

ClassDefinition permissionsClass = ClassRecord(
    "PermissionsXKZ", nullptr, sizeof(PermissionsData), nullptr, ROUTINE(DestroyPermissions),
    permissionsProperties, COUNT_OF(permissionsProperties), permissionsMethods,
    COUNT_OF(permissionsMethods), nullptr, 0, 4);

ClassDefinition folderChangedNotificationClass = ClassRecord(
    "FolderChangedNotificationXKZ", nullptr, sizeof(FolderChangedNotificationData),
    ROUTINE(DoesNothing), ROUTINE(DoesNothing), folderChangedNotificationProperties,
    COUNT_OF(folderChangedNotificationProperties), folderChangedNotificationMethods,
    COUNT_OF(folderChangedNotificationMethods), folderChangedNotificationEvents,
    COUNT_OF(folderChangedNotificationEvents), 4);
