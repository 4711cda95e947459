// URLs, bundles and the preferences store. Only the preferences class has
// working code: its two typed reads report the key as not found.
#include "classes.h"
#include "frame/stubs.h"

namespace lattice {

namespace {

// The one field, read and written by the host itself as a direct field.
struct PreferencesData {
  bool keyExistsAndHasValidFormat;
};
static_assert(sizeof(PreferencesData) == 1, "CFPreferencesXKZ data");

// Every typed read finds no key: the found-flag goes false whatever it held.
void ReportKeyNotFound(HostObject preferences) {
  InstanceData<PreferencesData>(preferencesClass, preferences)->keyExistsAndHasValidFormat = false;
}

bool CopyAppBooleanValue(HostObject preferences, HostObject, HostObject) {
  ReportKeyNotFound(preferences);
  return false;
}

int32_t CopyAppIntegerValue(HostObject preferences, HostObject, HostObject) {
  ReportKeyNotFound(preferences);
  return 0;
}

MethodDefinition urlMethods[] = {
    METHOD(ReturnsNil, nullptr, "file as folderitem", kFlags4),
    METHOD(ReturnsNil, nullptr, "Data(encoding as integer, escapeWhitespace as boolean) as CFBinaryDataXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "Path(resolveAgainstBase as boolean) as string", kFlags4),
    METHOD(ReturnsNil, nullptr, "AbsoluteURL as CFURLXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "BaseURL as CFURLXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "Str as CFStringXKZ", kFlags4),
    METHOD(ReturnsFalse, nullptr, "CanBeDecomposed as Boolean", kFlags4),
    METHOD(ReturnsNil, nullptr, "Scheme as CFStringXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "DisplayName as CFStringXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "Kind as CFStringXKZ", kFlags4),
    METHOD(ReturnsMinusOne, nullptr, "Launch as integer", kFlags4),
    METHOD(ReturnsNil, nullptr, "NetLocation as CFStringXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "Path as CFStringXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "StrictPath as CFStringXKZ", kFlags4),
    METHOD(ReturnsFalse, nullptr, "isAbsolutePath as Boolean", kFlags4),
    METHOD(ReturnsFalse, nullptr, "HasDirectoryPath as Boolean", kFlags4),
    METHOD(ReturnsNil, nullptr, "PosixFileSystemPath as CFStringXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "HFSFileSystemPath as CFStringXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "WindowsFileSystemPath as CFStringXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "ResourceSpecifier as CFStringXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "HostName as CFStringXKZ", kFlags4),
    METHOD(ReturnsN<-2>, nullptr, "PortNumber as integer", kFlags4),
    METHOD(ReturnsNil, nullptr, "UserName as CFStringXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "Password as CFStringXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "ParameterString(charactersToLeaveEscaped as CFStringXKZ) as CFStringXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "QueryString(charactersToLeaveEscaped as CFStringXKZ) as CFStringXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "Fragment(charactersToLeaveEscaped as CFStringXKZ) as CFStringXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "PathExtension as CFStringXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "LastPathComponent as CFStringXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "AppendPathComponent(pathcomponent as CFStringXKZ,isDirectory as boolean) as CFURLXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "AppendPathExtension(extension as CFStringXKZ) as CFURLXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "DeleteLastPathComponent as CFURLXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "DeletePathExtension as CFURLXKZ", kFlags4),
};

MethodDefinition bundleMethods[] = {
    METHOD(ReturnsNil, nullptr, "kCFBundleInfoDictionaryVersionKey as CFStringXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "kCFBundleExecutableKey as CFStringXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "kCFBundleIdentifierKey as CFStringXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "kCFBundleVersionKey as CFStringXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "kCFBundleDevelopmentRegionKey as CFStringXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "kCFBundleNameKey as CFStringXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "URL as CFURLXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "Identifier as CFStringXKZ", kFlags4),
    METHOD(ReturnsZero, nullptr, "Version as Integer", kFlags4),
    METHOD(ReturnsNil, nullptr, "DevelopmentRegion as CFStringXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "ResourceDirectory as CFURLXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "PrivateFrameworksDirectory as CFURLXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "SharedFrameworksDirectory as CFURLXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "SupportFilesDirectory as CFURLXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "BuiltInPlugInsDirectory as CFURLXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "ExecutableFile as CFURLXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "SharedSupportURL as CFURLXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "LocalizedString(key as CFStringXKZ) as CFStringXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "LocalizedString(key as CFStringXKZ, value as CFStringXKZ) as CFStringXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "LocalizedString(key as CFStringXKZ, value as CFStringXKZ, TableName as CFStringXKZ) as CFStringXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "GetInfoDictionary as CFDictionaryXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "GetLocalInfoDictionary as CFDictionaryXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "GetValueForInfoDictionaryKey(key as CFStringXKZ) as CFObjectXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "PackageMacCreator as string", kFlags4),
    METHOD(ReturnsNil, nullptr, "PackageMacType as string", kFlags4),
    METHOD(ReturnsNil, nullptr, "ResourceURLForLocalization(resourceName as CFStringXKZ, resourceType as CFStringXKZ, subDirName as CFStringXKZ, localizationName as CFStringXKZ) as CFURLXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "ResourceURLsOfTypeForLocalization(resourceType as CFStringXKZ, subDirName as CFStringXKZ, localizationName as CFStringXKZ) as CFArrayXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "ResourceURL(resourceName as CFStringXKZ, resourceType as CFStringXKZ, subDirName as CFStringXKZ) as CFURLXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "ResourceURLsOfType(resourceType as CFStringXKZ, subDirName as CFStringXKZ) as CFArrayXKZ", kFlags4),
};

PropertyDefinition preferencesProperties[] = {
    PROPERTY(nullptr, "KeyExistsAndHasValidFormat", "Boolean", kFlags6, kDirectField,
             kDirectField, offsetof(PreferencesData, keyExistsAndHasValidFormat)),
};

MethodDefinition preferencesMethods[] = {
    METHOD(ReturnsNil, nullptr, "kCFPreferencesAnyApplication as CFStringXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "kCFPreferencesCurrentApplication as CFStringXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "kCFPreferencesCurrentHost as CFStringXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "kCFPreferencesAnyHost as CFStringXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "kCFPreferencesAnyUser as CFStringXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "kCFPreferencesCurrentUser as CFStringXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "CopyAppValue(Key as CFStringXKZ, ApplicationID as CFStringXKZ) as CFObjectXKZ", kFlags4),
    METHOD(CopyAppBooleanValue, nullptr, "CopyAppBooleanValue(Key as CFStringXKZ, ApplicationID as CFStringXKZ) as boolean", kFlags4),
    METHOD(CopyAppIntegerValue, nullptr, "CopyAppIntegerValue(Key as CFStringXKZ, ApplicationID as CFStringXKZ) as integer", kFlags4),
    METHOD(DoesNothing, nullptr, "SetAppValue(Key as CFStringXKZ, value as CFObjectXKZ, ApplicationID as CFStringXKZ)", kFlags4),
    METHOD(DoesNothing, nullptr, "AddSuitePreferencesToApp(ApplicationID as CFStringXKZ, SuiteID as CFStringXKZ)", kFlags4),
    METHOD(DoesNothing, nullptr, "RemoveSuitePreferencesFromApp(ApplicationID as CFStringXKZ, SuiteID as CFStringXKZ)", kFlags4),
    METHOD(ReturnsFalse, nullptr, "AppSynchronize(ApplicationID as CFStringXKZ) as boolean", kFlags4),
    METHOD(ReturnsNil, nullptr, "CopyValue(Key as CFStringXKZ, ApplicationID as CFStringXKZ, userName as CFStringXKZ, hostName as CFStringXKZ) as CFObjectXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "CopyMultiple(Key as CFArrayXKZ, ApplicationID as CFStringXKZ, userName as CFStringXKZ, hostName as CFStringXKZ) as CFDictionaryXKZ", kFlags4),
    METHOD(DoesNothing, nullptr, "SetValue(Key as CFStringXKZ, Value as CFObjectXKZ, ApplicationID as CFStringXKZ, userName as CFStringXKZ, hostName as CFStringXKZ)", kFlags4),
    METHOD(DoesNothing, nullptr, "SetMultiple(KeysToSet as CFDictionaryXKZ, KeysToRemove as CFArrayXKZ, ApplicationID as CFStringXKZ, userName as CFStringXKZ, hostName as CFStringXKZ)", kFlags4),
    METHOD(ReturnsFalse, nullptr, "Synchronize(ApplicationID as CFStringXKZ, userName as CFStringXKZ, hostName as CFStringXKZ) as boolean", kFlags4),
    METHOD(ReturnsNil, nullptr, "CopyApplicationList(userName as CFStringXKZ, hostName as CFStringXKZ) as CFArrayXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "CopyKeyList(ApplicationID as CFStringXKZ, userName as CFStringXKZ, hostName as CFStringXKZ) as CFArrayXKZ", kFlags4),
};

}  // namespace

ClassDefinition urlClass =
    ClassRecord("CFURLXKZ", "CFObjectXKZ", 0, nullptr, nullptr, nullptr, 0, urlMethods,
                COUNT_OF(urlMethods), nullptr, 0, kFlags4);

ClassDefinition bundleClass =
    ClassRecord("CFBundleXKZ", "CFObjectXKZ", 0, nullptr, nullptr, nullptr, 0, bundleMethods,
                COUNT_OF(bundleMethods), nullptr, 0, kFlags4);

ClassDefinition preferencesClass =
    ClassRecord("CFPreferencesXKZ", nullptr, sizeof(PreferencesData), nullptr, nullptr,
                preferencesProperties, COUNT_OF(preferencesProperties), preferencesMethods,
                COUNT_OF(preferencesMethods), nullptr, 0, kFlags4);

}  // namespace lattice
