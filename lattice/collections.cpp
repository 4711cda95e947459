// Arrays, dictionaries, sets, bags and the list classes that index their
// entries. On Windows every query answers empty and every change does nothing.
#include "classes.h"
#include "frame/stubs.h"

namespace lattice {

namespace {

// The list classes start with Count, which the host reads and writes itself;
// the rest of their declared size is reserved.
struct DictionaryListData {
  // Sits at offset 0; with the 8 reserved bytes the record comes to 4 + 8 = 12 bytes.
  int32_t count;
  uint8_t reserved[8];
};
struct ListData {
  // The same leading field as in DictionaryListData, but with 4 reserved bytes, so set and bag
  // lists take 8 bytes.
  int32_t count;
  uint8_t reserved[4];
};
// These sizes become dataSize in the class records below, which tells the host how much instance
// data to give each object. A changed field or padding therefore stops the build instead of
// shifting the layout.
static_assert(sizeof(DictionaryListData) == 12 && sizeof(ListData) == 8, "list data");

// The answers agree with one another as those of an empty array: Count is 0, ContainsValue is
// false and Item is nil. The two index searches give -1, CoreFoundation's "not found", because 0
// would name the first element.
MethodDefinition arrayMethods[] = {
    METHOD("Count as integer", ReturnsZero, 4),
    METHOD("CountOfValue(value as CFObjectXKZ) as integer", ReturnsZero, 4),
    METHOD("FirstIndexOfValue(value as CFObjectXKZ) as integer", ReturnsMinusOne, 4),
    METHOD("LastIndexOfValue(value as CFObjectXKZ) as integer", ReturnsMinusOne, 4),
    METHOD("ContainsValue(value as CFObjectXKZ) as boolean", ReturnsFalse, 4),
    METHOD("Item(index as integer) as CFObjectXKZ", ReturnsNil, 4),
    METHOD("Edit as CFMutableArrayXKZ", ReturnsNil, 4),
    METHOD("Clone as CFArrayXKZ", ReturnsNil, 4),
};

// Both AppendArray rows share a name and a routine; only the parameter list in the declaration
// tells them apart, so each needs its own row.
MethodDefinition mutableArrayMethods[] = {
    METHOD("Append(value as CFObjectXKZ)", DoesNothing, 4),
    METHOD("Insert(index as integer,value as CFObjectXKZ)", DoesNothing, 4),
    METHOD("SetValue(index as integer,value as CFObjectXKZ)", DoesNothing, 4),
    METHOD("Remove(index as integer)", DoesNothing, 4),
    METHOD("RemoveAll", DoesNothing, 4),
    METHOD("Exchange(index1 as integer,index2 as integer)", DoesNothing, 4),
    METHOD("AppendArray(sourcearray as CFArrayXKZ)", DoesNothing, 4),
    METHOD("AppendArray(sourcearray as CFArrayXKZ,min as integer,max as integer)", DoesNothing, 4),
};

// List gives nil, so a script gets no CFDictionaryListXKZ from here, and Edit gives no mutable
// copy. CountKey and ContainsKey agree: 0 and false for whatever key is passed.
MethodDefinition dictionaryMethods[] = {
    METHOD("Edit as CFMutableDictionaryXKZ", ReturnsNil, 4),
    METHOD("Clone as CFDictionaryXKZ", ReturnsNil, 4),
    METHOD("List as CFDictionaryListXKZ", ReturnsNil, 4),
    METHOD("Count as integer", ReturnsZero, 4),
    METHOD("CountValue(value as CFObjectXKZ) as integer", ReturnsZero, 4),
    METHOD("CountKey(value as CFObjectXKZ) as integer", ReturnsZero, 4),
    METHOD("ContainsValue(value as CFObjectXKZ) as boolean", ReturnsFalse, 4),
    METHOD("ContainsKey(value as CFObjectXKZ) as boolean", ReturnsFalse, 4),
    METHOD("Value(key as CFObjectXKZ) as CFObjectXKZ", ReturnsNil, 4),
};

// Nothing is stored, so after Add(k, v) the inherited Count still gives 0 and Value(k) still gives
// nil.
MethodDefinition mutableDictionaryMethods[] = {
    METHOD("Add(key as CFObjectXKZ,value as CFObjectXKZ)", DoesNothing, 4),
    METHOD("Replace(key as CFObjectXKZ,value as CFObjectXKZ)", DoesNothing, 4),
    METHOD("Set(key as CFObjectXKZ,value as CFObjectXKZ)", DoesNothing, 4),
    METHOD("Remove(key as CFObjectXKZ)", DoesNothing, 4),
    METHOD("RemoveAll", DoesNothing, 4),
};

// FIELD ties Count to the count member itself, so no getter runs. Its flags are 4, while the Count
// of the set and bag lists has 6 (4 + 2); the difference is part of what the host expects.
PropertyDefinition dictionaryListProperties[] = {
    FIELD("Count", "Integer", DictionaryListData, count, 4),
};

// "Close" and the destructor are one routine.
MethodDefinition dictionaryListMethods[] = {
    METHOD("Value(index as integer) as CFObjectXKZ", ReturnsNil, 4),
    METHOD("Key(index as integer) as CFObjectXKZ", ReturnsNil, 4),
    METHOD("Close", DoesNothing, 4),
};

// Bound to ListData, the struct whose size setListClass declares; the two must stay the same type,
// or the field could lie outside the instance data.
PropertyDefinition setListProperties[] = {
    FIELD("Count", "Integer", ListData, count, 6),
};

// Unlike the dictionary list there is no Key row, since a set has only values, and no Close row
// either.
MethodDefinition setListMethods[] = {
    METHOD("Value(index as integer) as CFObjectXKZ", ReturnsNil, 4),
};

// Value takes a value rather than an index: it looks up the stored member equal to its argument,
// and here finds nil. Lookup by position belongs to the list class.
MethodDefinition setMethods[] = {
    METHOD("Edit as CFMutableSetXKZ", ReturnsNil, 4),
    METHOD("Clone as CFSetXKZ", ReturnsNil, 4),
    METHOD("List as CFSetListXKZ", ReturnsNil, 4),
    METHOD("Count as integer", ReturnsZero, 4),
    METHOD("CountValue(value as CFObjectXKZ) as integer", ReturnsZero, 4),
    METHOD("ContainsValue(value as CFObjectXKZ) as boolean", ReturnsFalse, 4),
    METHOD("Value(value as CFObjectXKZ) as CFObjectXKZ", ReturnsNil, 4),
};

// Add, Replace and Set differ in CoreFoundation by whether the value is already present; here all
// three leave the set empty, so ContainsValue stays false after any of them.
MethodDefinition mutableSetMethods[] = {
    METHOD("Add(value as CFObjectXKZ)", DoesNothing, 4),
    METHOD("Replace(value as CFObjectXKZ)", DoesNothing, 4),
    METHOD("Set(value as CFObjectXKZ)", DoesNothing, 4),
    METHOD("Remove(value as CFObjectXKZ)", DoesNothing, 4),
    METHOD("RemoveAll", DoesNothing, 4),
};

// The rows match those of setMethods apart from the types they return. A bag may hold duplicates,
// so CountValue could exceed 1 in CoreFoundation, but here it is 0.
MethodDefinition bagMethods[] = {
    METHOD("Edit as CFMutableBagXKZ", ReturnsNil, 4),
    METHOD("Clone as CFBagXKZ", ReturnsNil, 4),
    METHOD("List as CFBagListXKZ", ReturnsNil, 4),
    METHOD("Count as integer", ReturnsZero, 4),
    METHOD("CountValue(value as CFObjectXKZ) as integer", ReturnsZero, 4),
    METHOD("ContainsValue(value as CFObjectXKZ) as boolean", ReturnsFalse, 4),
    METHOD("Value(value as CFObjectXKZ) as CFObjectXKZ", ReturnsNil, 4),
};

// Adding the same value twice still leaves the inherited CountValue at 0.
MethodDefinition mutableBagMethods[] = {
    METHOD("Add(value as CFObjectXKZ)", DoesNothing, 4),
    METHOD("Replace(value as CFObjectXKZ)", DoesNothing, 4),
    METHOD("Set(value as CFObjectXKZ)", DoesNothing, 4),
    METHOD("Remove(value as CFObjectXKZ)", DoesNothing, 4),
    METHOD("RemoveAll", DoesNothing, 4),
};

// Shares ListData with the set list, so a change to that struct changes the layout of both
// classes.
PropertyDefinition bagListProperties[] = {
    FIELD("Count", "Integer", ListData, count, 6),
};

MethodDefinition bagListMethods[] = {
    METHOD("Value(index as integer) as CFObjectXKZ", ReturnsNil, 4),
};

}  // namespace

// The super-class is given by name, so the text must match the name in objectClass exactly. No
// dataSize is set, because this class adds no fields of its own.
ClassDefinition dictionaryClass{
    .name = "CFDictionaryXKZ",
    .superName = "CFObjectXKZ",
    METHOD_LIST(dictionaryMethods),
    .flags = 4,
};

// Lists only the changing methods; the queries come from CFDictionaryXKZ, which has to be
// registered first.
ClassDefinition mutableDictionaryClass{
    .name = "CFMutableDictionaryXKZ",
    .superName = "CFDictionaryXKZ",
    METHOD_LIST(mutableDictionaryMethods),
    .flags = 4,
};

// Has no superName, so it does not inherit Handle or Close from CFObjectXKZ. That is why it
// declares its own data size, its destructor and its own Close.
ClassDefinition dictionaryListClass{
    .name = "CFDictionaryListXKZ",
    .dataSize = sizeof(DictionaryListData),
    .destructor = ROUTINE(DoesNothing),
    PROPERTY_LIST(dictionaryListProperties),
    METHOD_LIST(dictionaryListMethods),
    .flags = 4,
};

// The designated initializers must keep the order in which ClassDefinition declares its members,
// here and in every record below.
ClassDefinition arrayClass{
    .name = "CFArrayXKZ", .superName = "CFObjectXKZ", METHOD_LIST(arrayMethods), .flags = 4};

ClassDefinition mutableArrayClass{
    .name = "CFMutableArrayXKZ",
    .superName = "CFArrayXKZ",
    METHOD_LIST(mutableArrayMethods),
    .flags = 4,
};

// The destructor is set although no Close method exists; the instance holds only a count and
// reserved bytes, so there is nothing to free.
ClassDefinition setListClass{
    .name = "CFSetListXKZ",
    .dataSize = sizeof(ListData),
    .destructor = ROUTINE(DoesNothing),
    PROPERTY_LIST(setListProperties),
    METHOD_LIST(setListMethods),
    .flags = 4,
};

ClassDefinition setClass{
    .name = "CFSetXKZ", .superName = "CFObjectXKZ", METHOD_LIST(setMethods), .flags = 4};

ClassDefinition mutableSetClass{
    .name = "CFMutableSetXKZ", .superName = "CFSetXKZ", METHOD_LIST(mutableSetMethods), .flags = 4};

ClassDefinition bagClass{
    .name = "CFBagXKZ", .superName = "CFObjectXKZ", METHOD_LIST(bagMethods), .flags = 4};

ClassDefinition mutableBagClass{
    .name = "CFMutableBagXKZ", .superName = "CFBagXKZ", METHOD_LIST(mutableBagMethods), .flags = 4};

// Built like setListClass, with the same 8 bytes of data, but with tables of its own, so either
// class can change its members alone.
ClassDefinition bagListClass{
    .name = "CFBagListXKZ",
    .dataSize = sizeof(ListData),
    .destructor = ROUTINE(DoesNothing),
    PROPERTY_LIST(bagListProperties),
    METHOD_LIST(bagListMethods),
    .flags = 4,
};

}  // namespace lattice
