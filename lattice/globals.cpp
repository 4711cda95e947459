// The global methods, in the five tables that PluginEntry registers at its
// fixed steps, one record at a time. Apart from the two time constructors
// and the twelve character-set identifiers, each gives a neutral result.
#include "classes.h"
#include "frame/stubs.h"

namespace lattice {

// Character sets. The identifiers number CoreFoundation's predefined sets 1
// to 12, in this order, for GetPredefinedCFCharacterSetXKZ.
MethodDefinition characterSetGlobals[16] = {
    METHOD("kCFCharacterSetControl as integer", ReturnsN<1>, 4),
    METHOD("kCFCharacterSetWhitespace as integer", ReturnsN<2>, 4),
    METHOD("kCFCharacterSetWhitespaceAndNewline as integer", ReturnsN<3>, 4),
    METHOD("kCFCharacterSetDecimalDigit as integer", ReturnsN<4>, 4),
    METHOD("kCFCharacterSetLetter as integer", ReturnsN<5>, 4),
    METHOD("kCFCharacterSetLowercaseLetter as integer", ReturnsN<6>, 4),
    METHOD("kCFCharacterSetUppercaseLetter as integer", ReturnsN<7>, 4),
    METHOD("kCFCharacterSetNonBase as integer", ReturnsN<8>, 4),
    METHOD("kCFCharacterSetDecomposable as integer", ReturnsN<9>, 4),
    METHOD("kCFCharacterSetAlphaNumeric as integer", ReturnsN<10>, 4),
    METHOD("kCFCharacterSetPunctuation as integer", ReturnsN<11>, 4),
    METHOD("kCFCharacterSetIllegal as integer", ReturnsN<12>, 4),
    METHOD("GetPredefinedCFCharacterSetXKZ(id as integer) as CFCharacterSetXKZ", ReturnsNil, 4),
    METHOD("NewCFCharacterSetXKZRange(min as integer,max as integer) as CFCharacterSetXKZ", ReturnsNil, 4),
    METHOD("NewCFCharacterSetXKZCFStringXKZ(str as CFStringXKZ) as CFCharacterSetXKZ", ReturnsNil, 4),
    METHOD("NewCFCharacterSetXKZCFBinaryDataXKZ(str as CFBinaryDataXKZ) as CFCharacterSetXKZ", ReturnsNil, 4),
};

// URLs and percent escapes.
MethodDefinition urlGlobals[9] = {
    METHOD("NewCFURLXKZMem(mem as memoryblock,len as integer,encoding as integer,baseurl as CFURLXKZ) as CFURLXKZ", ReturnsNil, 4),
    METHOD("NewCFURLXKZStr(str as string, baseurl as CFURLXKZ) as CFURLXKZ", ReturnsNil, 4),
    METHOD("NewCFURLXKZFile(f as folderitem) as CFURLXKZ", ReturnsNil, 4),
    METHOD("NewCFURLXKZCFStringXKZ(cfstr as CFStringXKZ, baseurl as CFURLXKZ) as CFURLXKZ", ReturnsNil, 4),
    METHOD("NewCFURLXKZPosixPath(cfstr as CFStringXKZ,directory as boolean) as CFURLXKZ", ReturnsNil, 4),
    METHOD("NewCFURLXKZHFSPath(cfstr as CFStringXKZ,directory as boolean) as CFURLXKZ", ReturnsNil, 4),
    METHOD("NewCFURLXKZWindowsPath(cfstr as CFStringXKZ,directory as boolean) as CFURLXKZ", ReturnsNil, 4),
    METHOD("CreateStringByReplacingPercentEscapesXKZ(original as CFStringXKZ,charactersToLeaveEscaped as CFStringXKZ) as CFStringXKZ", ReturnsNil, 4),
    METHOD("CreateStringByAddingPercentEscapesXKZ(original as CFStringXKZ,charactersToLeaveEscaped as CFStringXKZ,legalURLCharactersToBeEscaped as CFStringXKZ,encoding as integer) as CFStringXKZ", ReturnsNil, 4),
};

// Constructors, constants and type identifiers.
MethodDefinition constructorGlobals[26] = {
    METHOD("NewCFStringXKZ(s as string) as CFStringXKZ", ReturnsNil, 4),
    METHOD("NewCFBooleanXKZ(bool as boolean) as CFBooleanXKZ", ReturnsNil, 4),
    METHOD("NewCFNumberXKZInteger(integerValue as integer) as CFNumberXKZ", ReturnsNil, 4),
    METHOD("NewCFNumberXKZDouble(doubleValue as double) as CFNumberXKZ", ReturnsNil, 4),
    METHOD("NewCFNumberXKZSingle(singleValue as single) as CFNumberXKZ", ReturnsNil, 4),
    METHOD("NewCFMutableArrayXKZ as CFMutableArrayXKZ", ReturnsNil, 4),
    METHOD("NewCFMutableBinaryDataXKZMem(len as integer) as CFMutableBinaryDataXKZ", ReturnsNil, 4),
    METHOD("NewCFBinaryDataXKZStr(s as string) as CFBinaryDataXKZ", ReturnsNil, 4),
    METHOD("NewCFBinaryDataXKZMem(mem as memoryblock,len as integer) as CFBinaryDataXKZ", ReturnsNil, 4),
    METHOD("NewCFMutableBagXKZ as CFMutableBagXKZ", ReturnsNil, 4),
    METHOD("NewCFMutableSetXKZ as CFMutableSetXKZ", ReturnsNil, 4),
    METHOD("NewCFMutableDictionaryXKZ as CFMutableDictionaryXKZ", ReturnsNil, 4),
    METHOD("kCFNumberXKZPositiveInfinity as CFNumberXKZ", ReturnsNil, 4),
    METHOD("kCFNumberXKZNegativeInfinity as CFNumberXKZ", ReturnsNil, 4),
    METHOD("kCFNumberXKZNaN as CFNumberXKZ", ReturnsNil, 4),
    METHOD("kCFArrayXKZTypeID as integer", ReturnsZero, 4),
    METHOD("kCFBinaryDataXKZTypeID as integer", ReturnsZero, 4),
    METHOD("kCFBooleanXKZTypeID as integer", ReturnsZero, 4),
    METHOD("kCFNumberXKZTypeID as integer", ReturnsZero, 4),
    METHOD("kCFStringXKZTypeID as integer", ReturnsZero, 4),
    METHOD("kCFSetXKZTypeID as integer", ReturnsZero, 4),
    METHOD("kCFBagXKZTypeID as integer", ReturnsZero, 4),
    METHOD("kCFDictionaryXKZTypeID as integer", ReturnsZero, 4),
    METHOD("kCFCharacterSetXKZTypeID as integer", ReturnsZero, 4),
    METHOD("kCFURLXKZTypeID as integer", ReturnsZero, 4),
    METHOD("TypeIDDescriptionXKZ(TypeID as integer) as CFStringXKZ", ReturnsNil, 4),
};

// General.
MethodDefinition generalGlobals[5] = {
    METHOD("UseLattice", DoesNothing, 4),
    METHOD("CFShowCFStringXKZ(cfstring as CFStringXKZ)", DoesNothing, 4),
    METHOD("CFShowXKZ(cfobject as CFObjectXKZ)", DoesNothing, 4),
    METHOD("NewCFObjectXKZFromXML(XMLdata as CFBinaryDataXKZ) as CFObjectXKZ", ReturnsNil, 4),
    METHOD("NewCFObjectXKZ(handle as integer,release as boolean) as CFObjectXKZ", ReturnsNil, 4),
};

// Dates, time zones and bundles, registered last.
MethodDefinition dateGlobals[20] = {
    METHOD("kCFDateXKZTypeID as integer", ReturnsZero, 4),
    METHOD("kCFBundleXKZTypeID as integer", ReturnsZero, 4),
    METHOD("kCFTimeZoneXKZTypeID as integer", ReturnsZero, 4),
    METHOD("CreateBundleXKZ(url as CFURLXKZ) as CFBundleXKZ", ReturnsNil, 4),
    METHOD("GetBundleWithIdentifierXKZ(id as CFStringXKZ) as CFBundleXKZ", ReturnsNil, 4),
    METHOD("GetAllBundlesXKZ as CFArrayXKZ", ReturnsNil, 4),
    METHOD("CreateBundlesFromDirectoryXKZ(url as CFURLXKZ, type as CFStringXKZ) as CFArrayXKZ", ReturnsNil, 4),
    METHOD("NewCFDateXKZ as CFDateXKZ", ReturnsNil, 4),
    METHOD("CurrentCFAbsoluteTimeXKZ as CFAbsoluteTimeXKZ", ReturnsNil, 4),
    METHOD("NewCFAbsoluteTimeXKZ(time as double) as CFAbsoluteTimeXKZ", NewAbsoluteTime, 4),
    METHOD("NewCFTimeIntervalXKZ(time as double) as CFTimeIntervalXKZ", NewTimeInterval, 4),
    METHOD("CreateCFTimeZoneXKZ(name as CFStringXKZ, data as CFBinaryDataXKZ) as CFTimeZoneXKZ", ReturnsNil, 4),
    METHOD("CreateCFTimeZoneXKZwithTimeIntervalFromGMT(time as CFTimeIntervalXKZ) as CFTimeZoneXKZ", ReturnsNil, 4),
    METHOD("CreateCFTimeZoneXKZwithName(name as CFStringXKZ, TryAbbrev as boolean) as CFTimeZoneXKZ", ReturnsNil, 4),
    METHOD("KnownTimeZoneNamesAsCFArrayXKZ as CFArrayXKZ", ReturnsNil, 4),
    METHOD("GetDefaultCFTimeZoneXKZ as CFTimeZoneXKZ", ReturnsNil, 4),
    METHOD("SetDefaultCFTimeZoneXKZ(timezone as CFTimeZoneXKZ)", DoesNothing, 4),
    METHOD("SystemCFTimeZoneXKZ as CFTimeZoneXKZ", ReturnsNil, 4),
    METHOD("GetAbbreviationCFDictionaryXKZ as CFDictionaryXKZ", ReturnsNil, 4),
    METHOD("SetAbbreviationCFDictionaryXKZ(dic as CFDictionaryXKZ)", DoesNothing, 4),
};

}  // namespace lattice
