// The global methods, in the five tables that PluginEntry registers at its
// fixed steps, one record at a time. Apart from the two time constructors
// and the twelve character-set identifiers, each gives a neutral result.
#include "classes.h"
#include "frame/stubs.h"

namespace lattice {

// Character sets. The identifiers number CoreFoundation's predefined sets 1
// to 12, in this order, for GetPredefinedCFCharacterSetXKZ.
MethodDefinition characterSetGlobals[16] = {
    METHOD(ReturnsN<1>, nullptr, "kCFCharacterSetControl as integer", kFlags4),
    METHOD(ReturnsN<2>, nullptr, "kCFCharacterSetWhitespace as integer", kFlags4),
    METHOD(ReturnsN<3>, nullptr, "kCFCharacterSetWhitespaceAndNewline as integer", kFlags4),
    METHOD(ReturnsN<4>, nullptr, "kCFCharacterSetDecimalDigit as integer", kFlags4),
    METHOD(ReturnsN<5>, nullptr, "kCFCharacterSetLetter as integer", kFlags4),
    METHOD(ReturnsN<6>, nullptr, "kCFCharacterSetLowercaseLetter as integer", kFlags4),
    METHOD(ReturnsN<7>, nullptr, "kCFCharacterSetUppercaseLetter as integer", kFlags4),
    METHOD(ReturnsN<8>, nullptr, "kCFCharacterSetNonBase as integer", kFlags4),
    METHOD(ReturnsN<9>, nullptr, "kCFCharacterSetDecomposable as integer", kFlags4),
    METHOD(ReturnsN<10>, nullptr, "kCFCharacterSetAlphaNumeric as integer", kFlags4),
    METHOD(ReturnsN<11>, nullptr, "kCFCharacterSetPunctuation as integer", kFlags4),
    METHOD(ReturnsN<12>, nullptr, "kCFCharacterSetIllegal as integer", kFlags4),
    METHOD(ReturnsNil, nullptr, "GetPredefinedCFCharacterSetXKZ(id as integer) as CFCharacterSetXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "NewCFCharacterSetXKZRange(min as integer,max as integer) as CFCharacterSetXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "NewCFCharacterSetXKZCFStringXKZ(str as CFStringXKZ) as CFCharacterSetXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "NewCFCharacterSetXKZCFBinaryDataXKZ(str as CFBinaryDataXKZ) as CFCharacterSetXKZ", kFlags4),
};

// URLs and percent escapes.
MethodDefinition urlGlobals[9] = {
    METHOD(ReturnsNil, nullptr, "NewCFURLXKZMem(mem as memoryblock,len as integer,encoding as integer,baseurl as CFURLXKZ) as CFURLXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "NewCFURLXKZStr(str as string, baseurl as CFURLXKZ) as CFURLXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "NewCFURLXKZFile(f as folderitem) as CFURLXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "NewCFURLXKZCFStringXKZ(cfstr as CFStringXKZ, baseurl as CFURLXKZ) as CFURLXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "NewCFURLXKZPosixPath(cfstr as CFStringXKZ,directory as boolean) as CFURLXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "NewCFURLXKZHFSPath(cfstr as CFStringXKZ,directory as boolean) as CFURLXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "NewCFURLXKZWindowsPath(cfstr as CFStringXKZ,directory as boolean) as CFURLXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "CreateStringByReplacingPercentEscapesXKZ(original as CFStringXKZ,charactersToLeaveEscaped as CFStringXKZ) as CFStringXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "CreateStringByAddingPercentEscapesXKZ(original as CFStringXKZ,charactersToLeaveEscaped as CFStringXKZ,legalURLCharactersToBeEscaped as CFStringXKZ,encoding as integer) as CFStringXKZ", kFlags4),
};

// Constructors, constants and type identifiers.
MethodDefinition constructorGlobals[26] = {
    METHOD(ReturnsNil, nullptr, "NewCFStringXKZ(s as string) as CFStringXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "NewCFBooleanXKZ(bool as boolean) as CFBooleanXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "NewCFNumberXKZInteger(integerValue as integer) as CFNumberXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "NewCFNumberXKZDouble(doubleValue as double) as CFNumberXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "NewCFNumberXKZSingle(singleValue as single) as CFNumberXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "NewCFMutableArrayXKZ as CFMutableArrayXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "NewCFMutableBinaryDataXKZMem(len as integer) as CFMutableBinaryDataXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "NewCFBinaryDataXKZStr(s as string) as CFBinaryDataXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "NewCFBinaryDataXKZMem(mem as memoryblock,len as integer) as CFBinaryDataXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "NewCFMutableBagXKZ as CFMutableBagXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "NewCFMutableSetXKZ as CFMutableSetXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "NewCFMutableDictionaryXKZ as CFMutableDictionaryXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "kCFNumberXKZPositiveInfinity as CFNumberXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "kCFNumberXKZNegativeInfinity as CFNumberXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "kCFNumberXKZNaN as CFNumberXKZ", kFlags4),
    METHOD(ReturnsZero, nullptr, "kCFArrayXKZTypeID as integer", kFlags4),
    METHOD(ReturnsZero, nullptr, "kCFBinaryDataXKZTypeID as integer", kFlags4),
    METHOD(ReturnsZero, nullptr, "kCFBooleanXKZTypeID as integer", kFlags4),
    METHOD(ReturnsZero, nullptr, "kCFNumberXKZTypeID as integer", kFlags4),
    METHOD(ReturnsZero, nullptr, "kCFStringXKZTypeID as integer", kFlags4),
    METHOD(ReturnsZero, nullptr, "kCFSetXKZTypeID as integer", kFlags4),
    METHOD(ReturnsZero, nullptr, "kCFBagXKZTypeID as integer", kFlags4),
    METHOD(ReturnsZero, nullptr, "kCFDictionaryXKZTypeID as integer", kFlags4),
    METHOD(ReturnsZero, nullptr, "kCFCharacterSetXKZTypeID as integer", kFlags4),
    METHOD(ReturnsZero, nullptr, "kCFURLXKZTypeID as integer", kFlags4),
    METHOD(ReturnsNil, nullptr, "TypeIDDescriptionXKZ(TypeID as integer) as CFStringXKZ", kFlags4),
};

// General.
MethodDefinition generalGlobals[5] = {
    METHOD(DoesNothing, nullptr, "UseLattice", kFlags4),
    METHOD(DoesNothing, nullptr, "CFShowCFStringXKZ(cfstring as CFStringXKZ)", kFlags4),
    METHOD(DoesNothing, nullptr, "CFShowXKZ(cfobject as CFObjectXKZ)", kFlags4),
    METHOD(ReturnsNil, nullptr, "NewCFObjectXKZFromXML(XMLdata as CFBinaryDataXKZ) as CFObjectXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "NewCFObjectXKZ(handle as integer,release as boolean) as CFObjectXKZ", kFlags4),
};

// Dates, time zones and bundles, registered last.
MethodDefinition dateGlobals[20] = {
    METHOD(ReturnsZero, nullptr, "kCFDateXKZTypeID as integer", kFlags4),
    METHOD(ReturnsZero, nullptr, "kCFBundleXKZTypeID as integer", kFlags4),
    METHOD(ReturnsZero, nullptr, "kCFTimeZoneXKZTypeID as integer", kFlags4),
    METHOD(ReturnsNil, nullptr, "CreateBundleXKZ(url as CFURLXKZ) as CFBundleXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "GetBundleWithIdentifierXKZ(id as CFStringXKZ) as CFBundleXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "GetAllBundlesXKZ as CFArrayXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "CreateBundlesFromDirectoryXKZ(url as CFURLXKZ, type as CFStringXKZ) as CFArrayXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "NewCFDateXKZ as CFDateXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "CurrentCFAbsoluteTimeXKZ as CFAbsoluteTimeXKZ", kFlags4),
    METHOD(NewAbsoluteTime, nullptr, "NewCFAbsoluteTimeXKZ(time as double) as CFAbsoluteTimeXKZ", kFlags4),
    METHOD(NewTimeInterval, nullptr, "NewCFTimeIntervalXKZ(time as double) as CFTimeIntervalXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "CreateCFTimeZoneXKZ(name as CFStringXKZ, data as CFBinaryDataXKZ) as CFTimeZoneXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "CreateCFTimeZoneXKZwithTimeIntervalFromGMT(time as CFTimeIntervalXKZ) as CFTimeZoneXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "CreateCFTimeZoneXKZwithName(name as CFStringXKZ, TryAbbrev as boolean) as CFTimeZoneXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "KnownTimeZoneNamesAsCFArrayXKZ as CFArrayXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "GetDefaultCFTimeZoneXKZ as CFTimeZoneXKZ", kFlags4),
    METHOD(DoesNothing, nullptr, "SetDefaultCFTimeZoneXKZ(timezone as CFTimeZoneXKZ)", kFlags4),
    METHOD(ReturnsNil, nullptr, "SystemCFTimeZoneXKZ as CFTimeZoneXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "GetAbbreviationCFDictionaryXKZ as CFDictionaryXKZ", kFlags4),
    METHOD(DoesNothing, nullptr, "SetAbbreviationCFDictionaryXKZ(dic as CFDictionaryXKZ)", kFlags4),
};

}  // namespace lattice
