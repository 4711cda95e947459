// Arrays, dictionaries, sets, bags and the list classes that index their
// entries. On Windows every query answers empty and every change does nothing.
#include "classes.h"
#include "frame/stubs.h"

namespace lattice {

namespace {

// The list classes start with Count, which the host reads and writes itself;
// the rest of their declared size is reserved.
struct DictionaryListData {
  int32_t count;
  uint8_t reserved[8];
};
struct ListData {
  int32_t count;
  uint8_t reserved[4];
};
static_assert(sizeof(DictionaryListData) == 12 && sizeof(ListData) == 8, "list data");

MethodDefinition arrayMethods[] = {
    METHOD(ReturnsZero, nullptr, "Count as integer", kFlags4),
    METHOD(ReturnsZero, nullptr, "CountOfValue(value as CFObjectXKZ) as integer", kFlags4),
    METHOD(ReturnsMinusOne, nullptr, "FirstIndexOfValue(value as CFObjectXKZ) as integer", kFlags4),
    METHOD(ReturnsMinusOne, nullptr, "LastIndexOfValue(value as CFObjectXKZ) as integer", kFlags4),
    METHOD(ReturnsFalse, nullptr, "ContainsValue(value as CFObjectXKZ) as boolean", kFlags4),
    METHOD(ReturnsNil, nullptr, "Item(index as integer) as CFObjectXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "Edit as CFMutableArrayXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "Clone as CFArrayXKZ", kFlags4),
};

MethodDefinition mutableArrayMethods[] = {
    METHOD(DoesNothing, nullptr, "Append(value as CFObjectXKZ)", kFlags4),
    METHOD(DoesNothing, nullptr, "Insert(index as integer,value as CFObjectXKZ)", kFlags4),
    METHOD(DoesNothing, nullptr, "SetValue(index as integer,value as CFObjectXKZ)", kFlags4),
    METHOD(DoesNothing, nullptr, "Remove(index as integer)", kFlags4),
    METHOD(DoesNothing, nullptr, "RemoveAll", kFlags4),
    METHOD(DoesNothing, nullptr, "Exchange(index1 as integer,index2 as integer)", kFlags4),
    METHOD(DoesNothing, nullptr, "AppendArray(sourcearray as CFArrayXKZ)", kFlags4),
    METHOD(DoesNothing, nullptr, "AppendArray(sourcearray as CFArrayXKZ,min as integer,max as integer)", kFlags4),
};

MethodDefinition dictionaryMethods[] = {
    METHOD(ReturnsNil, nullptr, "Edit as CFMutableDictionaryXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "Clone as CFDictionaryXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "List as CFDictionaryListXKZ", kFlags4),
    METHOD(ReturnsZero, nullptr, "Count as integer", kFlags4),
    METHOD(ReturnsZero, nullptr, "CountValue(value as CFObjectXKZ) as integer", kFlags4),
    METHOD(ReturnsZero, nullptr, "CountKey(value as CFObjectXKZ) as integer", kFlags4),
    METHOD(ReturnsFalse, nullptr, "ContainsValue(value as CFObjectXKZ) as boolean", kFlags4),
    METHOD(ReturnsFalse, nullptr, "ContainsKey(value as CFObjectXKZ) as boolean", kFlags4),
    METHOD(ReturnsNil, nullptr, "Value(key as CFObjectXKZ) as CFObjectXKZ", kFlags4),
};

MethodDefinition mutableDictionaryMethods[] = {
    METHOD(DoesNothing, nullptr, "Add(key as CFObjectXKZ,value as CFObjectXKZ)", kFlags4),
    METHOD(DoesNothing, nullptr, "Replace(key as CFObjectXKZ,value as CFObjectXKZ)", kFlags4),
    METHOD(DoesNothing, nullptr, "Set(key as CFObjectXKZ,value as CFObjectXKZ)", kFlags4),
    METHOD(DoesNothing, nullptr, "Remove(key as CFObjectXKZ)", kFlags4),
    METHOD(DoesNothing, nullptr, "RemoveAll", kFlags4),
};

PropertyDefinition dictionaryListProperties[] = {
    PROPERTY(nullptr, "Count", "Integer", kFlags4, kDirectField, kDirectField,
             offsetof(DictionaryListData, count)),
};

// "Close" and the destructor are one routine.
MethodDefinition dictionaryListMethods[] = {
    METHOD(ReturnsNil, nullptr, "Value(index as integer) as CFObjectXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "Key(index as integer) as CFObjectXKZ", kFlags4),
    METHOD(DoesNothing, nullptr, "Close", kFlags4),
};

PropertyDefinition setListProperties[] = {
    PROPERTY(nullptr, "Count", "Integer", kFlags6, kDirectField, kDirectField,
             offsetof(ListData, count)),
};

MethodDefinition setListMethods[] = {
    METHOD(ReturnsNil, nullptr, "Value(index as integer) as CFObjectXKZ", kFlags4),
};

MethodDefinition setMethods[] = {
    METHOD(ReturnsNil, nullptr, "Edit as CFMutableSetXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "Clone as CFSetXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "List as CFSetListXKZ", kFlags4),
    METHOD(ReturnsZero, nullptr, "Count as integer", kFlags4),
    METHOD(ReturnsZero, nullptr, "CountValue(value as CFObjectXKZ) as integer", kFlags4),
    METHOD(ReturnsFalse, nullptr, "ContainsValue(value as CFObjectXKZ) as boolean", kFlags4),
    METHOD(ReturnsNil, nullptr, "Value(value as CFObjectXKZ) as CFObjectXKZ", kFlags4),
};

MethodDefinition mutableSetMethods[] = {
    METHOD(DoesNothing, nullptr, "Add(value as CFObjectXKZ)", kFlags4),
    METHOD(DoesNothing, nullptr, "Replace(value as CFObjectXKZ)", kFlags4),
    METHOD(DoesNothing, nullptr, "Set(value as CFObjectXKZ)", kFlags4),
    METHOD(DoesNothing, nullptr, "Remove(value as CFObjectXKZ)", kFlags4),
    METHOD(DoesNothing, nullptr, "RemoveAll", kFlags4),
};

MethodDefinition bagMethods[] = {
    METHOD(ReturnsNil, nullptr, "Edit as CFMutableBagXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "Clone as CFBagXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "List as CFBagListXKZ", kFlags4),
    METHOD(ReturnsZero, nullptr, "Count as integer", kFlags4),
    METHOD(ReturnsZero, nullptr, "CountValue(value as CFObjectXKZ) as integer", kFlags4),
    METHOD(ReturnsFalse, nullptr, "ContainsValue(value as CFObjectXKZ) as boolean", kFlags4),
    METHOD(ReturnsNil, nullptr, "Value(value as CFObjectXKZ) as CFObjectXKZ", kFlags4),
};

MethodDefinition mutableBagMethods[] = {
    METHOD(DoesNothing, nullptr, "Add(value as CFObjectXKZ)", kFlags4),
    METHOD(DoesNothing, nullptr, "Replace(value as CFObjectXKZ)", kFlags4),
    METHOD(DoesNothing, nullptr, "Set(value as CFObjectXKZ)", kFlags4),
    METHOD(DoesNothing, nullptr, "Remove(value as CFObjectXKZ)", kFlags4),
    METHOD(DoesNothing, nullptr, "RemoveAll", kFlags4),
};

PropertyDefinition bagListProperties[] = {
    PROPERTY(nullptr, "Count", "Integer", kFlags6, kDirectField, kDirectField,
             offsetof(ListData, count)),
};

MethodDefinition bagListMethods[] = {
    METHOD(ReturnsNil, nullptr, "Value(index as integer) as CFObjectXKZ", kFlags4),
};

}  // namespace

ClassDefinition dictionaryClass =
    ClassRecord("CFDictionaryXKZ", "CFObjectXKZ", 0, nullptr, nullptr, nullptr, 0,
                dictionaryMethods, COUNT_OF(dictionaryMethods), nullptr, 0, kFlags4);

ClassDefinition mutableDictionaryClass =
    ClassRecord("CFMutableDictionaryXKZ", "CFDictionaryXKZ", 0, nullptr, nullptr, nullptr, 0,
                mutableDictionaryMethods, COUNT_OF(mutableDictionaryMethods), nullptr, 0, kFlags4);

ClassDefinition dictionaryListClass =
    ClassRecord("CFDictionaryListXKZ", nullptr, sizeof(DictionaryListData), nullptr,
                ROUTINE(DoesNothing), dictionaryListProperties, COUNT_OF(dictionaryListProperties),
                dictionaryListMethods, COUNT_OF(dictionaryListMethods), nullptr, 0, kFlags4);

ClassDefinition arrayClass =
    ClassRecord("CFArrayXKZ", "CFObjectXKZ", 0, nullptr, nullptr, nullptr, 0, arrayMethods,
                COUNT_OF(arrayMethods), nullptr, 0, kFlags4);

ClassDefinition mutableArrayClass =
    ClassRecord("CFMutableArrayXKZ", "CFArrayXKZ", 0, nullptr, nullptr, nullptr, 0,
                mutableArrayMethods, COUNT_OF(mutableArrayMethods), nullptr, 0, kFlags4);

ClassDefinition setListClass =
    ClassRecord("CFSetListXKZ", nullptr, sizeof(ListData), nullptr, ROUTINE(DoesNothing),
                setListProperties, COUNT_OF(setListProperties), setListMethods,
                COUNT_OF(setListMethods), nullptr, 0, kFlags4);

ClassDefinition setClass =
    ClassRecord("CFSetXKZ", "CFObjectXKZ", 0, nullptr, nullptr, nullptr, 0, setMethods,
                COUNT_OF(setMethods), nullptr, 0, kFlags4);

ClassDefinition mutableSetClass =
    ClassRecord("CFMutableSetXKZ", "CFSetXKZ", 0, nullptr, nullptr, nullptr, 0,
                mutableSetMethods, COUNT_OF(mutableSetMethods), nullptr, 0, kFlags4);

ClassDefinition bagClass =
    ClassRecord("CFBagXKZ", "CFObjectXKZ", 0, nullptr, nullptr, nullptr, 0, bagMethods,
                COUNT_OF(bagMethods), nullptr, 0, kFlags4);

ClassDefinition mutableBagClass =
    ClassRecord("CFMutableBagXKZ", "CFBagXKZ", 0, nullptr, nullptr, nullptr, 0,
                mutableBagMethods, COUNT_OF(mutableBagMethods), nullptr, 0, kFlags4);

ClassDefinition bagListClass =
    ClassRecord("CFBagListXKZ", nullptr, sizeof(ListData), nullptr, ROUTINE(DoesNothing),
                bagListProperties, COUNT_OF(bagListProperties), bagListMethods,
                COUNT_OF(bagListMethods), nullptr, 0, kFlags4);

}  // namespace lattice
