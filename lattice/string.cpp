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

// Case-sensitive and not numeric: Compare(a, b) becomes CompareWithFlags(a, b, false, false) and
// so gives -2. That lies outside CoreFoundation's -1, 0 and 1, so it cannot be mistaken for less,
// equal or greater.
int32_t Compare(HostObject self, HostObject other) {
  return CompareWithFlags(self, other, false, false);
}

// Passes on the caller's case flag and fixes the numeric flag at false. A new result in
// CompareWithFlags reaches this form and the one above, but not CompareWithOptions, which has to
// be changed separately.
int32_t CompareCaseInsensitive(HostObject self, HostObject other, bool caseInsensitive) {
  return CompareWithFlags(self, other, caseInsensitive, false);
}

// The Options form is a routine of its own.
int32_t CompareWithOptions(HostObject, HostObject, int32_t) { return -2; }

// Len is 0, as for an empty string. The encodings give -1, which as an unsigned 32-bit value is
// 0xFFFFFFFF, CoreFoundation's invalid encoding identifier; 0 would not do, since it is the
// identifier of MacRoman.
PropertyDefinition stringProperties[] = {
    READ_ONLY_PROPERTY("Len", "Integer", ReturnsZero, 4),
    READ_ONLY_PROPERTY("SmallestEncoding", "Integer", ReturnsMinusOne, 4),
    READ_ONLY_PROPERTY("FastestEncoding", "Integer", ReturnsMinusOne, 4),
};

// The setter of the assignable members is the routine of
// "Operator_Convert(v As String)", which does nothing: an assignment leaves
// the object as it was.
MethodDefinition stringMethods[] = {
    ASSIGNABLE("Mid(pos as integer,len as integer) as CFStringXKZ", ReturnsNil, DoesNothing, 4),
    ASSIGNABLE("Edit as CFMutableStringXKZ", ReturnsNil, DoesNothing, 4),
    ASSIGNABLE("Character(index as integer) as string", ReturnsNil, DoesNothing, 4),
    ASSIGNABLE("Characters(pos as integer,len as integer) as string", ReturnsNil, DoesNothing, 4),
    ASSIGNABLE("HasPrefix(s as CFStringXKZ) as boolean", ReturnsFalse, DoesNothing, 4),
    ASSIGNABLE("HasSuffix(s as CFStringXKZ) as boolean", ReturnsFalse, DoesNothing, 4),
    ASSIGNABLE("IntegerValue as integer", ReturnsZero, DoesNothing, 4),
    ASSIGNABLE("DoubleValue as double", ReturnsZeroFloat, DoesNothing, 4),
    METHOD("Normalize(NormalizationForm as integer) as CFMutableStringXKZ", ReturnsNil, 4),
    ASSIGNABLE("Str as String", ReturnsNil, DoesNothing, 4),
    ASSIGNABLE("UStr as String", ReturnsNil, DoesNothing, 4),
    METHOD("Compare(other as CFStringXKZ) as integer", Compare, 4),
    METHOD("Compare(other as CFStringXKZ, CaseInsensitive as boolean) as integer", CompareCaseInsensitive, 4),
    METHOD("Compare(other as CFStringXKZ, CaseInsensitive as boolean, Numerically as boolean) as integer", CompareWithFlags, 4),
    METHOD("Compare(other as CFStringXKZ, Options as integer) as integer", CompareWithOptions, 4),
    METHOD("Find(stringtofind as CFStringXKZ) as integer", ReturnsMinusOne, 4),
    METHOD("ExactFind(stringtofind as CFStringXKZ) as integer", ReturnsMinusOne, 4),
    METHOD("Operator_Convert as String", ReturnsNil, 4),  // the routine of "Str"
    METHOD("Operator_Convert(v As String)", DoesNothing, 4),
};

// Overloads such as the two Trim and two Replace rows are told apart only by their declarations.
// Normalize takes the same parameter as the one in CFStringXKZ but returns nothing, being meant to
// change the string in place. After any of these calls the inherited Len still reads 0.
MethodDefinition mutableStringMethods[] = {
    METHOD("AppendCFStringXKZ(s as CFStringXKZ)", DoesNothing, 4),
    METHOD("AppendString(s as string)", DoesNothing, 4),
    METHOD("Insert(index as integer,s as CFStringXKZ)", DoesNothing, 4),
    METHOD("Delete(pos as integer,len as integer)", DoesNothing, 4),
    METHOD("Replace(pos as integer,len as integer,newstr as CFStringXKZ)", DoesNothing, 4),
    METHOD("Replace(newstr as CFStringXKZ)", DoesNothing, 4),
    METHOD("Pad(padstr as CFStringXKZ,len as integer,indexIntoPad as integer)", DoesNothing, 4),
    METHOD("Trim(trimchar as CFStringXKZ)", DoesNothing, 4),
    METHOD("Trim", DoesNothing, 4),
    METHOD("Lowercase", DoesNothing, 4),
    METHOD("Uppercase", DoesNothing, 4),
    METHOD("Capitalize", DoesNothing, 4),
    METHOD("Truncate(len as integer)", DoesNothing, 4),
    METHOD("Normalize(NormalizationForm as integer)", DoesNothing, 4),
};

// Read-only and false for every instance, so a false here says nothing about a wrapped value.
PropertyDefinition booleanProperties[] = {
    READ_ONLY_PROPERTY("Value", "Boolean", ReturnsFalse, 4),
};

// Compare gives 0, which means equal, for any pair of numbers, unlike the -2 of the string
// comparisons. The double and single rows need ReturnsZeroFloat rather than ReturnsZero because
// Windows calling conventions return floating-point results in a different register from integers.
MethodDefinition numberMethods[] = {
    METHOD("NumberType as integer", ReturnsZero, 4),
    METHOD("ByteSize as integer", ReturnsZero, 4),
    METHOD("isFloat as boolean", ReturnsFalse, 4),
    METHOD("integerValue as integer", ReturnsZero, 4),
    METHOD("doubleValue as double", ReturnsZeroFloat, 4),
    METHOD("singleValue as single", ReturnsZeroFloat, 4),
    METHOD("Compare(other as CFNumberXKZ) as integer", ReturnsZero, 4),
};

// Str and Mem each come in two forms, whole and by range. Both forms give nil whatever the range,
// so no position or length is checked against Len, which is 0.
MethodDefinition binaryDataMethods[] = {
    METHOD("Len as integer", ReturnsZero, 4),
    METHOD("Str as String", ReturnsNil, 4),
    METHOD("Mem as Memoryblock", ReturnsNil, 4),
    METHOD("Str(pos as integer,len as integer) as String", ReturnsNil, 4),
    METHOD("Mem(pos as integer,len as integer) as Memoryblock", ReturnsNil, 4),
    METHOD("Clone as CFBinaryDataXKZ", ReturnsNil, 4),
    METHOD("Edit as CFMutableBinaryDataXKZ", ReturnsNil, 4),
};

// Append comes with and without a length. Replace comes with a range alone or with a further
// newlen for source data whose length differs from that range. The arguments are ignored in every
// form, so negative or oversized lengths have no effect, and the inherited Len stays 0 even after
// IncreaseLength(16).
MethodDefinition mutableBinaryDataMethods[] = {
    METHOD("IncreaseLength(extralen as integer)", DoesNothing, 4),
    METHOD("Delete(pos as integer,len as integer)", DoesNothing, 4),
    METHOD("AppendStr(s as string)", DoesNothing, 4),
    METHOD("AppendMem(m as memoryblock)", DoesNothing, 4),
    METHOD("AppendStr(s as string,len as integer)", DoesNothing, 4),
    METHOD("AppendMem(m as memoryblock,len as integer)", DoesNothing, 4),
    METHOD("AppendCFBinaryDataXKZ(m as CFBinaryDataXKZ)", DoesNothing, 4),
    METHOD("AppendCFBinaryDataXKZ(m as CFBinaryDataXKZ,len as integer)", DoesNothing, 4),
    METHOD("ReplaceStr(s as string,pos as integer,len as integer)", DoesNothing, 4),
    METHOD("ReplaceMem(m as memoryblock,pos as integer,len as integer)", DoesNothing, 4),
    METHOD("ReplaceCFBinaryDataXKZ(m as CFBinaryDataXKZ,pos as integer,len as integer)", DoesNothing, 4),
    METHOD("ReplaceStr(s as string,pos as integer,len as integer,newlen as integer)", DoesNothing, 4),
    METHOD("ReplaceMem(m as memoryblock,pos as integer,len as integer,newlen as integer)", DoesNothing, 4),
    METHOD("ReplaceCFBinaryDataXKZ(m as CFBinaryDataXKZ,pos as integer,len as integer,newlen as integer)", DoesNothing, 4),
};

// IsMember is false for every character code, and Binary gives nil rather than an empty bitmap, so
// a caller has to test its result before using it.
MethodDefinition characterSetMethods[] = {
    METHOD("Edit as CFMutableCharacterSetXKZ", ReturnsNil, 4),
    METHOD("Binary as CFBinaryDataXKZ", ReturnsNil, 4),
    METHOD("IsMember(charcode as integer) as Boolean", ReturnsFalse, 4),
};

// Invert also leaves the answers alone: IsMember(65) is false before it and still false after it,
// although the inverse of an empty set would hold every character. Code that builds a set by
// inversion therefore sees the same result as code that adds ranges.
MethodDefinition mutableCharacterSetMethods[] = {
    METHOD("AddRange(min as integer,max as integer)", DoesNothing, 4),
    METHOD("RemoveRange(min as integer,max as integer)", DoesNothing, 4),
    METHOD("AddCFStringXKZ(s as CFStringXKZ)", DoesNothing, 4),
    METHOD("RemoveCFStringXKZ(s as CFStringXKZ)", DoesNothing, 4),
    METHOD("Union(value as CFCharacterSetXKZ)", DoesNothing, 4),
    METHOD("Intersect(value as CFCharacterSetXKZ)", DoesNothing, 4),
    METHOD("Invert", DoesNothing, 4),
};

}  // namespace

// Sets no dataSize, constructor or destructor: the instance data, such as Handle and Lasterror, is
// what CFObjectXKZ declares. Len and the encodings are in the property table, all else in the
// method table.
ClassDefinition stringClass{
    .name = "CFStringXKZ",
    .superName = "CFObjectXKZ",
    PROPERTY_LIST(stringProperties),
    METHOD_LIST(stringMethods),
    .flags = 4,
};

// Adds only the changing methods. Comparing, finding and converting come from CFStringXKZ, so a
// change to stringMethods affects mutable strings too.
ClassDefinition mutableStringClass{
    .name = "CFMutableStringXKZ",
    .superName = "CFStringXKZ",
    METHOD_LIST(mutableStringMethods),
    .flags = 4,
};

// Has a property table but no method table; Type, Equal and the other methods come from
// CFObjectXKZ.
ClassDefinition booleanClass{
    .name = "CFBooleanXKZ",
    .superName = "CFObjectXKZ",
    PROPERTY_LIST(booleanProperties),
    .flags = 4,
};

// Value access is by methods such as integerValue, not by properties as in CFBooleanXKZ, so there
// is no property list here.
ClassDefinition numberClass{
    .name = "CFNumberXKZ", .superName = "CFObjectXKZ", METHOD_LIST(numberMethods), .flags = 4};

// The name is also the type that other declarations use, such as XML in CFObjectXKZ, and the host
// matches it as text. Renaming it means changing each of those declarations as well.
ClassDefinition binaryDataClass{
    .name = "CFBinaryDataXKZ",
    .superName = "CFObjectXKZ",
    METHOD_LIST(binaryDataMethods),
    .flags = 4,
};

// Its super-class must be registered earlier; the order in firstClasses ensures that, not the
// order of the records here.
ClassDefinition mutableBinaryDataClass{
    .name = "CFMutableBinaryDataXKZ",
    .superName = "CFBinaryDataXKZ",
    METHOD_LIST(mutableBinaryDataMethods),
    .flags = 4,
};

// The integer constants in characterSetGlobals do not refer to this record; only the functions
// there that return a character set name this class.
ClassDefinition characterSetClass{
    .name = "CFCharacterSetXKZ",
    .superName = "CFObjectXKZ",
    METHOD_LIST(characterSetMethods),
    .flags = 4,
};

// Union and Intersect accept the super-class type, so either a fixed or a mutable set can be
// passed to them.
ClassDefinition mutableCharacterSetClass{
    .name = "CFMutableCharacterSetXKZ",
    .superName = "CFCharacterSetXKZ",
    METHOD_LIST(mutableCharacterSetMethods),
    .flags = 4,
};

}  // namespace lattice
