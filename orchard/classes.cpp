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

// Flags, as the host expects them of these records: 6 on every property
// record, 4 on every method record; the class flags are in the class records
// at the end.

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

PropertyDefinition aliasInfoProperties[] = {
    FIELD("Flags", "Integer", AliasInfoData, flags, 6),
    FIELD("PathString", "String", AliasInfoData, pathString, 6),
    FIELD("VolumeName", "String", AliasInfoData, volumeName, 6),
    FIELD("TargetName", "String", AliasInfoData, targetName, 6),
    FIELD("Signature", "Integer", AliasInfoData, signature, 6),
    FIELD("VolumeIsEjectable", "Boolean", AliasInfoData, volumeIsEjectable, 6),
    FIELD("FilesystemID", "Integer", AliasInfoData, filesystemID, 6),
    FIELD("IsDirectory", "Boolean", AliasInfoData, isDirectory, 6),
    FIELD("NodeID", "Integer", AliasInfoData, nodeID, 6),
    FIELD("VolumeHasPersistentFileIDs", "Boolean", AliasInfoData, volumeHasPersistentFileIDs, 6),
    FIELD("ParentDirID", "Integer", AliasInfoData, parentDirID, 6),
    FIELD("FileCreator", "String", AliasInfoData, fileCreator, 6),
    FIELD("FileType", "String", AliasInfoData, fileType, 6),
    FIELD("VolumeIsAutomounted", "Boolean", AliasInfoData, volumeIsAutomounted, 6),
    PROPERTY("TargetCreateDate", "Double", GetTargetCreateDate, SetTargetCreateDate, 6),
    PROPERTY("VolumeCreateDate", "Double", GetVolumeCreateDate, SetVolumeCreateDate, 6),
    FIELD("VolumeIsBootVolume", "Boolean", AliasInfoData, volumeIsBootVolume, 6),
};

// The alias handle is not read: there are no aliases to decode here.
MethodDefinition aliasInfoMethods[] = {
    METHOD("Constructor(AliasHandle as integer)", DoesNothing, 4),
    METHOD("Constructor", DoesNothing, 4),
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
    FIELD("UserID", "Integer", CGSessionData, userID, 6),
    FIELD("UserName", "String", CGSessionData, userName, 6),
    FIELD("ConsoleSet", "Integer", CGSessionData, consoleSet, 6),
    FIELD("OnConsole", "Boolean", CGSessionData, onConsole, 6),
    FIELD("LoginDone", "Boolean", CGSessionData, loginDone, 6),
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
    FIELD("UserID", "Integer", PermissionsData, userID, 6),
    FIELD("GroupID", "Integer", PermissionsData, groupID, 6),
    FIELD("Access", "Integer", PermissionsData, access, 6),
};

MethodDefinition permissionsMethods[] = {
    METHOD("SetPermissions as integer", ReturnsMinusOne, 4),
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
    FIELD("Lasterror", "Integer", FolderChangedNotificationData, lastError, 6),
    FIELD("Handle", "Integer", FolderChangedNotificationData, handle, 6),
};

MethodDefinition folderChangedNotificationMethods[] = {
    METHOD("Unsubscribe", ReportUnavailable, 4),
    METHOD("Directory as folderitem", Directory, 4),
    METHOD("SubscribeByPath(path as string)", SubscribeByPath, 4),
    METHOD("Subscribe(dir as folderitem)", Subscribe, 4),
    METHOD("SubscribeByPath(path as string, flags as integer)", SubscribeByPathWithFlags, 4),
    METHOD("Subscribe(dir as folderitem, flags as integer)", SubscribeWithFlags, 4),
    METHOD("Notify(dir as folderitem)", ReportUnavailable, 4),
    METHOD("NotifyByPath(path as string)", ReportUnavailable, 4),
    METHOD("NotifyAll", ReportUnavailable, 4),
};

EventDefinition folderChangedNotificationEvents[] = {
    EVENT("DirectoryChanged(message as integer, flags as integer)"),
};

}  // namespace

// Class flags 0 on AliasInfoXKZ, 4 on the other three.
ClassDefinition aliasInfoClass{
    .name = "AliasInfoXKZ",
    .dataSize = sizeof(AliasInfoData),
    .destructor = ROUTINE(DestroyAliasInfo),
    PROPERTY_LIST(aliasInfoProperties),
    METHOD_LIST(aliasInfoMethods),
};

ClassDefinition cgSessionClass{
    .name = "CGSessionXKZ",
    .dataSize = sizeof(CGSessionData),
    .destructor = ROUTINE(DestroyCGSession),
    PROPERTY_LIST(cgSessionProperties),
    .flags = 4,
};

ClassDefinition permissionsClass{
    .name = "PermissionsXKZ",
    .dataSize = sizeof(PermissionsData),
    .destructor = ROUTINE(DestroyPermissions),
    PROPERTY_LIST(permissionsProperties),
    METHOD_LIST(permissionsMethods),
    .flags = 4,
};

ClassDefinition folderChangedNotificationClass{
    .name = "FolderChangedNotificationXKZ",
    .dataSize = sizeof(FolderChangedNotificationData),
    .constructor = ROUTINE(DoesNothing),
    .destructor = ROUTINE(DoesNothing),
    PROPERTY_LIST(folderChangedNotificationProperties),
    METHOD_LIST(folderChangedNotificationMethods),
    EVENT_LIST(folderChangedNotificationEvents),
    .flags = 4,
};
