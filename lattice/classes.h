// Lattice's class records, shared between the files of the class families:
// routines find instance data through the record of the class that declares
// it, and PluginEntry hands the records over in its fixed order.
#pragma once
#include "frame/host_types.h"
#include "frame/records.h"

namespace lattice {

// Flags, as the host expects them of Lattice's records: 4 (bit 2) on every
// class, method and property record, except three direct-field properties
// with 6 (bits 1 and 2).

// object.cpp
extern ClassDefinition objectClass;
extern ClassDefinition applicationExtension;

// string.cpp
extern ClassDefinition stringClass;
extern ClassDefinition mutableStringClass;
extern ClassDefinition booleanClass;
extern ClassDefinition numberClass;
extern ClassDefinition binaryDataClass;
extern ClassDefinition mutableBinaryDataClass;
extern ClassDefinition characterSetClass;
extern ClassDefinition mutableCharacterSetClass;

// collections.cpp
extern ClassDefinition dictionaryClass;
extern ClassDefinition mutableDictionaryClass;
extern ClassDefinition dictionaryListClass;
extern ClassDefinition arrayClass;
extern ClassDefinition mutableArrayClass;
extern ClassDefinition setListClass;
extern ClassDefinition setClass;
extern ClassDefinition mutableSetClass;
extern ClassDefinition bagClass;
extern ClassDefinition mutableBagClass;
extern ClassDefinition bagListClass;

// url.cpp
extern ClassDefinition urlClass;
extern ClassDefinition bundleClass;
extern ClassDefinition preferencesClass;

// time.cpp
extern ClassDefinition timeZoneClass;
extern ClassDefinition dateClass;
extern ClassDefinition gregorianDateClass;
extern ClassDefinition gregorianUnitsClass;
extern ClassDefinition timeIntervalClass;
extern ClassDefinition absoluteTimeClass;

// time.cpp: the two global constructors that work, registered from globals.cpp.
HostObject NewAbsoluteTime(double time);
HostObject NewTimeInterval(double time);

// globals.cpp: the five tables of global methods, registered one record at a
// time. The sizes are part of the declaration so that a lost row fails to build.
extern MethodDefinition characterSetGlobals[16];
extern MethodDefinition urlGlobals[9];
extern MethodDefinition constructorGlobals[26];
extern MethodDefinition generalGlobals[5];
extern MethodDefinition dateGlobals[20];

}  // namespace lattice
