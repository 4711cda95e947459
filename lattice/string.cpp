// Strings, booleans, numbers, binary data and character sets. None of them
// reaches a CoreFoundation object on Windows: every member gives its fixed
// result.
#include "classes.h"
#include "frame/stubs.h"

namespace lattice {

namespace {

// The Compare family: the three-flag form decides the result, the shorter
// forms pass their flags on to it.
int32_t CompareWithFlags(HostObject, HostObject, bool, bool) { return -2; }

int32_t Compare(HostObject self, HostObject other) {
  return CompareWithFlags(self, other, false, false);
}

int32_t CompareCaseInsensitive(HostObject self, HostObject other, bool caseInsensitive) {
  return CompareWithFlags(self, other, caseInsensitive, false);
}

// The Options form is a routine of its own.
int32_t CompareWithOptions(HostObject, HostObject, int32_t) { return -2; }

PropertyDefinition stringProperties[] = {
    PROPERTY(nullptr, "Len", "Integer", kFlags4, ROUTINE(ReturnsZero), nullptr, 0),
    PROPERTY(nullptr, "SmallestEncoding", "Integer", kFlags4, ROUTINE(ReturnsMinusOne), nullptr, 0),
    PROPERTY(nullptr, "FastestEncoding", "Integer", kFlags4, ROUTINE(ReturnsMinusOne), nullptr, 0),
};

// "Operator_Convert(v As String)" does nothing, and is the setter of the
// assignable members: an assignment leaves the object as it was.
#define ASSIGN_IGNORED SETTER(DoesNothing)

MethodDefinition stringMethods[] = {
    METHOD(ReturnsNil, ASSIGN_IGNORED, "Mid(pos as integer,len as integer) as CFStringXKZ", kFlags4),
    METHOD(ReturnsNil, ASSIGN_IGNORED, "Edit as CFMutableStringXKZ", kFlags4),
    METHOD(ReturnsNil, ASSIGN_IGNORED, "Character(index as integer) as string", kFlags4),
    METHOD(ReturnsNil, ASSIGN_IGNORED, "Characters(pos as integer,len as integer) as string", kFlags4),
    METHOD(ReturnsFalse, ASSIGN_IGNORED, "HasPrefix(s as CFStringXKZ) as boolean", kFlags4),
    METHOD(ReturnsFalse, ASSIGN_IGNORED, "HasSuffix(s as CFStringXKZ) as boolean", kFlags4),
    METHOD(ReturnsZero, ASSIGN_IGNORED, "IntegerValue as integer", kFlags4),
    METHOD(ReturnsZeroFloat, ASSIGN_IGNORED, "DoubleValue as double", kFlags4),
    METHOD(ReturnsNil, nullptr, "Normalize(NormalizationForm as integer) as CFMutableStringXKZ", kFlags4),
    METHOD(ReturnsNil, ASSIGN_IGNORED, "Str as String", kFlags4),
    METHOD(ReturnsNil, ASSIGN_IGNORED, "UStr as String", kFlags4),
    METHOD(Compare, nullptr, "Compare(other as CFStringXKZ) as integer", kFlags4),
    METHOD(CompareCaseInsensitive, nullptr, "Compare(other as CFStringXKZ, CaseInsensitive as boolean) as integer", kFlags4),
    METHOD(CompareWithFlags, nullptr, "Compare(other as CFStringXKZ, CaseInsensitive as boolean, Numerically as boolean) as integer", kFlags4),
    METHOD(CompareWithOptions, nullptr, "Compare(other as CFStringXKZ, Options as integer) as integer", kFlags4),
    METHOD(ReturnsMinusOne, nullptr, "Find(stringtofind as CFStringXKZ) as integer", kFlags4),
    METHOD(ReturnsMinusOne, nullptr, "ExactFind(stringtofind as CFStringXKZ) as integer", kFlags4),
    METHOD(ReturnsNil, nullptr, "Operator_Convert as String", kFlags4),  // the routine of "Str"
    METHOD(DoesNothing, nullptr, "Operator_Convert(v As String)", kFlags4),
};

#undef ASSIGN_IGNORED

MethodDefinition mutableStringMethods[] = {
    METHOD(DoesNothing, nullptr, "AppendCFStringXKZ(s as CFStringXKZ)", kFlags4),
    METHOD(DoesNothing, nullptr, "AppendString(s as string)", kFlags4),
    METHOD(DoesNothing, nullptr, "Insert(index as integer,s as CFStringXKZ)", kFlags4),
    METHOD(DoesNothing, nullptr, "Delete(pos as integer,len as integer)", kFlags4),
    METHOD(DoesNothing, nullptr, "Replace(pos as integer,len as integer,newstr as CFStringXKZ)", kFlags4),
    METHOD(DoesNothing, nullptr, "Replace(newstr as CFStringXKZ)", kFlags4),
    METHOD(DoesNothing, nullptr, "Pad(padstr as CFStringXKZ,len as integer,indexIntoPad as integer)", kFlags4),
    METHOD(DoesNothing, nullptr, "Trim(trimchar as CFStringXKZ)", kFlags4),
    METHOD(DoesNothing, nullptr, "Trim", kFlags4),
    METHOD(DoesNothing, nullptr, "Lowercase", kFlags4),
    METHOD(DoesNothing, nullptr, "Uppercase", kFlags4),
    METHOD(DoesNothing, nullptr, "Capitalize", kFlags4),
    METHOD(DoesNothing, nullptr, "Truncate(len as integer)", kFlags4),
    METHOD(DoesNothing, nullptr, "Normalize(NormalizationForm as integer)", kFlags4),
};

PropertyDefinition booleanProperties[] = {
    PROPERTY(nullptr, "Value", "Boolean", kFlags4, ROUTINE(ReturnsFalse), nullptr, 0),
};

MethodDefinition numberMethods[] = {
    METHOD(ReturnsZero, nullptr, "NumberType as integer", kFlags4),
    METHOD(ReturnsZero, nullptr, "ByteSize as integer", kFlags4),
    METHOD(ReturnsFalse, nullptr, "isFloat as boolean", kFlags4),
    METHOD(ReturnsZero, nullptr, "integerValue as integer", kFlags4),
    METHOD(ReturnsZeroFloat, nullptr, "doubleValue as double", kFlags4),
    METHOD(ReturnsZeroFloat, nullptr, "singleValue as single", kFlags4),
    METHOD(ReturnsZero, nullptr, "Compare(other as CFNumberXKZ) as integer", kFlags4),
};

MethodDefinition binaryDataMethods[] = {
    METHOD(ReturnsZero, nullptr, "Len as integer", kFlags4),
    METHOD(ReturnsNil, nullptr, "Str as String", kFlags4),
    METHOD(ReturnsNil, nullptr, "Mem as Memoryblock", kFlags4),
    METHOD(ReturnsNil, nullptr, "Str(pos as integer,len as integer) as String", kFlags4),
    METHOD(ReturnsNil, nullptr, "Mem(pos as integer,len as integer) as Memoryblock", kFlags4),
    METHOD(ReturnsNil, nullptr, "Clone as CFBinaryDataXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "Edit as CFMutableBinaryDataXKZ", kFlags4),
};

MethodDefinition mutableBinaryDataMethods[] = {
    METHOD(DoesNothing, nullptr, "IncreaseLength(extralen as integer)", kFlags4),
    METHOD(DoesNothing, nullptr, "Delete(pos as integer,len as integer)", kFlags4),
    METHOD(DoesNothing, nullptr, "AppendStr(s as string)", kFlags4),
    METHOD(DoesNothing, nullptr, "AppendMem(m as memoryblock)", kFlags4),
    METHOD(DoesNothing, nullptr, "AppendStr(s as string,len as integer)", kFlags4),
    METHOD(DoesNothing, nullptr, "AppendMem(m as memoryblock,len as integer)", kFlags4),
    METHOD(DoesNothing, nullptr, "AppendCFBinaryDataXKZ(m as CFBinaryDataXKZ)", kFlags4),
    METHOD(DoesNothing, nullptr, "AppendCFBinaryDataXKZ(m as CFBinaryDataXKZ,len as integer)", kFlags4),
    METHOD(DoesNothing, nullptr, "ReplaceStr(s as string,pos as integer,len as integer)", kFlags4),
    METHOD(DoesNothing, nullptr, "ReplaceMem(m as memoryblock,pos as integer,len as integer)", kFlags4),
    METHOD(DoesNothing, nullptr, "ReplaceCFBinaryDataXKZ(m as CFBinaryDataXKZ,pos as integer,len as integer)", kFlags4),
    METHOD(DoesNothing, nullptr, "ReplaceStr(s as string,pos as integer,len as integer,newlen as integer)", kFlags4),
    METHOD(DoesNothing, nullptr, "ReplaceMem(m as memoryblock,pos as integer,len as integer,newlen as integer)", kFlags4),
    METHOD(DoesNothing, nullptr, "ReplaceCFBinaryDataXKZ(m as CFBinaryDataXKZ,pos as integer,len as integer,newlen as integer)", kFlags4),
};

MethodDefinition characterSetMethods[] = {
    METHOD(ReturnsNil, nullptr, "Edit as CFMutableCharacterSetXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "Binary as CFBinaryDataXKZ", kFlags4),
    METHOD(ReturnsFalse, nullptr, "IsMember(charcode as integer) as Boolean", kFlags4),
};

MethodDefinition mutableCharacterSetMethods[] = {
    METHOD(DoesNothing, nullptr, "AddRange(min as integer,max as integer)", kFlags4),
    METHOD(DoesNothing, nullptr, "RemoveRange(min as integer,max as integer)", kFlags4),
    METHOD(DoesNothing, nullptr, "AddCFStringXKZ(s as CFStringXKZ)", kFlags4),
    METHOD(DoesNothing, nullptr, "RemoveCFStringXKZ(s as CFStringXKZ)", kFlags4),
    METHOD(DoesNothing, nullptr, "Union(value as CFCharacterSetXKZ)", kFlags4),
    METHOD(DoesNothing, nullptr, "Intersect(value as CFCharacterSetXKZ)", kFlags4),
    METHOD(DoesNothing, nullptr, "Invert", kFlags4),
};

}  // namespace

ClassDefinition stringClass =
    ClassRecord("CFStringXKZ", "CFObjectXKZ", 0, nullptr, nullptr, stringProperties,
                COUNT_OF(stringProperties), stringMethods, COUNT_OF(stringMethods), nullptr, 0,
                kFlags4);

ClassDefinition mutableStringClass =
    ClassRecord("CFMutableStringXKZ", "CFStringXKZ", 0, nullptr, nullptr, nullptr, 0,
                mutableStringMethods, COUNT_OF(mutableStringMethods), nullptr, 0, kFlags4);

ClassDefinition booleanClass =
    ClassRecord("CFBooleanXKZ", "CFObjectXKZ", 0, nullptr, nullptr, booleanProperties,
                COUNT_OF(booleanProperties), nullptr, 0, nullptr, 0, kFlags4);

ClassDefinition numberClass =
    ClassRecord("CFNumberXKZ", "CFObjectXKZ", 0, nullptr, nullptr, nullptr, 0, numberMethods,
                COUNT_OF(numberMethods), nullptr, 0, kFlags4);

ClassDefinition binaryDataClass =
    ClassRecord("CFBinaryDataXKZ", "CFObjectXKZ", 0, nullptr, nullptr, nullptr, 0,
                binaryDataMethods, COUNT_OF(binaryDataMethods), nullptr, 0, kFlags4);

ClassDefinition mutableBinaryDataClass =
    ClassRecord("CFMutableBinaryDataXKZ", "CFBinaryDataXKZ", 0, nullptr, nullptr, nullptr, 0,
                mutableBinaryDataMethods, COUNT_OF(mutableBinaryDataMethods), nullptr, 0, kFlags4);

ClassDefinition characterSetClass =
    ClassRecord("CFCharacterSetXKZ", "CFObjectXKZ", 0, nullptr, nullptr, nullptr, 0,
                characterSetMethods, COUNT_OF(characterSetMethods), nullptr, 0, kFlags4);

ClassDefinition mutableCharacterSetClass =
    ClassRecord("CFMutableCharacterSetXKZ", "CFCharacterSetXKZ", 0, nullptr, nullptr, nullptr, 0,
                mutableCharacterSetMethods, COUNT_OF(mutableCharacterSetMethods), nullptr, 0,
                kFlags4);

}  // namespace lattice
