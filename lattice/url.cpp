// URLs, bundles and the preferences store. Only the preferences class has
// working code: its two typed reads report the key as not found.
#include "classes.h"
#include "frame/stubs.h"

namespace lattice {

namespace {

// The one field, read and written by the host itself as a direct field.
struct PreferencesData {
  // Nothing in this class sets the flag to true, but the host can, because the property is
  // writable. A value written that way stays until the next typed read clears it.
  bool keyExistsAndHasValidFormat;
};
// The same size goes into the class record as dataSize, so a field added here stops the build
// until this check is revised along with it.
static_assert(sizeof(PreferencesData) == 1, "CFPreferencesXKZ data");

// Every typed read finds no key: the found-flag goes false whatever it held.
void ReportKeyNotFound(HostObject preferences) {
  // The data is located through the record of CFPreferencesXKZ, so the object must be of that
  // class: with another class's object the offset would point at unrelated bytes. Neither the
  // object nor the resulting pointer is tested for null.
  InstanceData<PreferencesData>(preferencesClass, preferences)->keyExistsAndHasValidFormat = false;
}

// The two unnamed parameters stand for Key and ApplicationID in the declaration string below. They
// must stay in the signature, in that order, to match it, although neither is read: a nil key gets
// the same answer as a real one.
bool CopyAppBooleanValue(HostObject preferences, HostObject, HostObject) {
  // The flag has to be cleared as well as false returned, since false alone could also be a stored
  // setting. A caller tells the two apart by reading KeyExistsAndHasValidFormat after the call.
  ReportKeyNotFound(preferences);
  return false;
}

// Integer counterpart of CopyAppBooleanValue, with the same unread arguments.
int32_t CopyAppIntegerValue(HostObject preferences, HostObject, HostObject) {
  // Zero is a possible stored number too, so the flag is what marks this result as "no value".
  ReportKeyNotFound(preferences);
  return 0;
}

// One stub serves string and object results alike, so a caller must expect nil from every member
// that returns either. The numeric results differ: Launch gives -1 and PortNumber gives -2, and
// the two must not be merged into one stub. Path appears twice on purpose: the form with
// resolveAgainstBase returns a string, the form without arguments a CFStringXKZ.
MethodDefinition urlMethods[] = {
    METHOD("file as folderitem", ReturnsNil, 4),
    METHOD("Data(encoding as integer, escapeWhitespace as boolean) as CFBinaryDataXKZ", ReturnsNil, 4),
    METHOD("Path(resolveAgainstBase as boolean) as string", ReturnsNil, 4),
    METHOD("AbsoluteURL as CFURLXKZ", ReturnsNil, 4),
    METHOD("BaseURL as CFURLXKZ", ReturnsNil, 4),
    METHOD("Str as CFStringXKZ", ReturnsNil, 4),
    METHOD("CanBeDecomposed as Boolean", ReturnsFalse, 4),
    METHOD("Scheme as CFStringXKZ", ReturnsNil, 4),
    METHOD("DisplayName as CFStringXKZ", ReturnsNil, 4),
    METHOD("Kind as CFStringXKZ", ReturnsNil, 4),
    METHOD("Launch as integer", ReturnsMinusOne, 4),
    METHOD("NetLocation as CFStringXKZ", ReturnsNil, 4),
    METHOD("Path as CFStringXKZ", ReturnsNil, 4),
    METHOD("StrictPath as CFStringXKZ", ReturnsNil, 4),
    METHOD("isAbsolutePath as Boolean", ReturnsFalse, 4),
    METHOD("HasDirectoryPath as Boolean", ReturnsFalse, 4),
    METHOD("PosixFileSystemPath as CFStringXKZ", ReturnsNil, 4),
    METHOD("HFSFileSystemPath as CFStringXKZ", ReturnsNil, 4),
    METHOD("WindowsFileSystemPath as CFStringXKZ", ReturnsNil, 4),
    METHOD("ResourceSpecifier as CFStringXKZ", ReturnsNil, 4),
    METHOD("HostName as CFStringXKZ", ReturnsNil, 4),
    METHOD("PortNumber as integer", ReturnsN<-2>, 4),
    METHOD("UserName as CFStringXKZ", ReturnsNil, 4),
    METHOD("Password as CFStringXKZ", ReturnsNil, 4),
    METHOD("ParameterString(charactersToLeaveEscaped as CFStringXKZ) as CFStringXKZ", ReturnsNil, 4),
    METHOD("QueryString(charactersToLeaveEscaped as CFStringXKZ) as CFStringXKZ", ReturnsNil, 4),
    METHOD("Fragment(charactersToLeaveEscaped as CFStringXKZ) as CFStringXKZ", ReturnsNil, 4),
    METHOD("PathExtension as CFStringXKZ", ReturnsNil, 4),
    METHOD("LastPathComponent as CFStringXKZ", ReturnsNil, 4),
    METHOD("AppendPathComponent(pathcomponent as CFStringXKZ,isDirectory as boolean) as CFURLXKZ", ReturnsNil, 4),
    METHOD("AppendPathExtension(extension as CFStringXKZ) as CFURLXKZ", ReturnsNil, 4),
    METHOD("DeleteLastPathComponent as CFURLXKZ", ReturnsNil, 4),
    METHOD("DeletePathExtension as CFURLXKZ", ReturnsNil, 4),
};

// Version gives 0 and every other member gives nil, the key constants included. The
// LocalizedString forms that take a value do not fall back to it: they return nil as well. Members
// declared to return an array give nil rather than an empty array, so callers must test the result
// before counting its elements.
MethodDefinition bundleMethods[] = {
    METHOD("kCFBundleInfoDictionaryVersionKey as CFStringXKZ", ReturnsNil, 4),
    METHOD("kCFBundleExecutableKey as CFStringXKZ", ReturnsNil, 4),
    METHOD("kCFBundleIdentifierKey as CFStringXKZ", ReturnsNil, 4),
    METHOD("kCFBundleVersionKey as CFStringXKZ", ReturnsNil, 4),
    METHOD("kCFBundleDevelopmentRegionKey as CFStringXKZ", ReturnsNil, 4),
    METHOD("kCFBundleNameKey as CFStringXKZ", ReturnsNil, 4),
    METHOD("URL as CFURLXKZ", ReturnsNil, 4),
    METHOD("Identifier as CFStringXKZ", ReturnsNil, 4),
    METHOD("Version as Integer", ReturnsZero, 4),
    METHOD("DevelopmentRegion as CFStringXKZ", ReturnsNil, 4),
    METHOD("ResourceDirectory as CFURLXKZ", ReturnsNil, 4),
    METHOD("PrivateFrameworksDirectory as CFURLXKZ", ReturnsNil, 4),
    METHOD("SharedFrameworksDirectory as CFURLXKZ", ReturnsNil, 4),
    METHOD("SupportFilesDirectory as CFURLXKZ", ReturnsNil, 4),
    METHOD("BuiltInPlugInsDirectory as CFURLXKZ", ReturnsNil, 4),
    METHOD("ExecutableFile as CFURLXKZ", ReturnsNil, 4),
    METHOD("SharedSupportURL as CFURLXKZ", ReturnsNil, 4),
    METHOD("LocalizedString(key as CFStringXKZ) as CFStringXKZ", ReturnsNil, 4),
    METHOD("LocalizedString(key as CFStringXKZ, value as CFStringXKZ) as CFStringXKZ", ReturnsNil, 4),
    METHOD("LocalizedString(key as CFStringXKZ, value as CFStringXKZ, TableName as CFStringXKZ) as CFStringXKZ", ReturnsNil, 4),
    METHOD("GetInfoDictionary as CFDictionaryXKZ", ReturnsNil, 4),
    METHOD("GetLocalInfoDictionary as CFDictionaryXKZ", ReturnsNil, 4),
    METHOD("GetValueForInfoDictionaryKey(key as CFStringXKZ) as CFObjectXKZ", ReturnsNil, 4),
    METHOD("PackageMacCreator as string", ReturnsNil, 4),
    METHOD("PackageMacType as string", ReturnsNil, 4),
    METHOD("ResourceURLForLocalization(resourceName as CFStringXKZ, resourceType as CFStringXKZ, subDirName as CFStringXKZ, localizationName as CFStringXKZ) as CFURLXKZ", ReturnsNil, 4),
    METHOD("ResourceURLsOfTypeForLocalization(resourceType as CFStringXKZ, subDirName as CFStringXKZ, localizationName as CFStringXKZ) as CFArrayXKZ", ReturnsNil, 4),
    METHOD("ResourceURL(resourceName as CFStringXKZ, resourceType as CFStringXKZ, subDirName as CFStringXKZ) as CFURLXKZ", ReturnsNil, 4),
    METHOD("ResourceURLsOfType(resourceType as CFStringXKZ, subDirName as CFStringXKZ) as CFArrayXKZ", ReturnsNil, 4),
};

// FIELD names the struct member instead of a getter and setter, so no routine here runs when the
// property is read or assigned.
PropertyDefinition preferencesProperties[] = {
    FIELD("KeyExistsAndHasValidFormat", "Boolean", PreferencesData, keyExistsAndHasValidFormat, 6),
};

// Only the two typed reads touch the object. The setters drop their values, so SetAppValue
// followed by CopyAppIntegerValue for the same key still yields 0 with the flag false.
// CopyAppValue and CopyValue return nil but leave the flag as it was, so after them it says
// nothing about the key. Both synchronize members answer false.
MethodDefinition preferencesMethods[] = {
    METHOD("kCFPreferencesAnyApplication as CFStringXKZ", ReturnsNil, 4),
    METHOD("kCFPreferencesCurrentApplication as CFStringXKZ", ReturnsNil, 4),
    METHOD("kCFPreferencesCurrentHost as CFStringXKZ", ReturnsNil, 4),
    METHOD("kCFPreferencesAnyHost as CFStringXKZ", ReturnsNil, 4),
    METHOD("kCFPreferencesAnyUser as CFStringXKZ", ReturnsNil, 4),
    METHOD("kCFPreferencesCurrentUser as CFStringXKZ", ReturnsNil, 4),
    METHOD("CopyAppValue(Key as CFStringXKZ, ApplicationID as CFStringXKZ) as CFObjectXKZ", ReturnsNil, 4),
    METHOD("CopyAppBooleanValue(Key as CFStringXKZ, ApplicationID as CFStringXKZ) as boolean", CopyAppBooleanValue, 4),
    METHOD("CopyAppIntegerValue(Key as CFStringXKZ, ApplicationID as CFStringXKZ) as integer", CopyAppIntegerValue, 4),
    METHOD("SetAppValue(Key as CFStringXKZ, value as CFObjectXKZ, ApplicationID as CFStringXKZ)", DoesNothing, 4),
    METHOD("AddSuitePreferencesToApp(ApplicationID as CFStringXKZ, SuiteID as CFStringXKZ)", DoesNothing, 4),
    METHOD("RemoveSuitePreferencesFromApp(ApplicationID as CFStringXKZ, SuiteID as CFStringXKZ)", DoesNothing, 4),
    METHOD("AppSynchronize(ApplicationID as CFStringXKZ) as boolean", ReturnsFalse, 4),
    METHOD("CopyValue(Key as CFStringXKZ, ApplicationID as CFStringXKZ, userName as CFStringXKZ, hostName as CFStringXKZ) as CFObjectXKZ", ReturnsNil, 4),
    METHOD("CopyMultiple(Key as CFArrayXKZ, ApplicationID as CFStringXKZ, userName as CFStringXKZ, hostName as CFStringXKZ) as CFDictionaryXKZ", ReturnsNil, 4),
    METHOD("SetValue(Key as CFStringXKZ, Value as CFObjectXKZ, ApplicationID as CFStringXKZ, userName as CFStringXKZ, hostName as CFStringXKZ)", DoesNothing, 4),
    METHOD("SetMultiple(KeysToSet as CFDictionaryXKZ, KeysToRemove as CFArrayXKZ, ApplicationID as CFStringXKZ, userName as CFStringXKZ, hostName as CFStringXKZ)", DoesNothing, 4),
    METHOD("Synchronize(ApplicationID as CFStringXKZ, userName as CFStringXKZ, hostName as CFStringXKZ) as boolean", ReturnsFalse, 4),
    METHOD("CopyApplicationList(userName as CFStringXKZ, hostName as CFStringXKZ) as CFArrayXKZ", ReturnsNil, 4),
    METHOD("CopyKeyList(ApplicationID as CFStringXKZ, userName as CFStringXKZ, hostName as CFStringXKZ) as CFArrayXKZ", ReturnsNil, 4),
};

}  // namespace

// No dataSize is given because a URL object adds no fields of its own to those of CFObjectXKZ.
ClassDefinition urlClass{
    .name = "CFURLXKZ", .superName = "CFObjectXKZ", METHOD_LIST(urlMethods), .flags = 4};

// As with the URL class, there is no data here, and so no constructor or destructor to set it up
// or release it.
ClassDefinition bundleClass{
    .name = "CFBundleXKZ", .superName = "CFObjectXKZ", METHOD_LIST(bundleMethods), .flags = 4};

// Unlike the two classes above, this one names no superclass and has data of its own. It needs no
// destructor, since a bool holds no reference to give back. ReportKeyNotFound uses this same
// record to find the flag, so the record must keep describing PreferencesData.
ClassDefinition preferencesClass{
    .name = "CFPreferencesXKZ",
    .dataSize = sizeof(PreferencesData),
    PROPERTY_LIST(preferencesProperties),
    METHOD_LIST(preferencesMethods),
    .flags = 4,
};

}  // namespace lattice
