// The plug-in's side of loading: REALPluginMain, and the registration calls
// every PluginEntry makes.
#pragma once
#include "bindings.h"
#include "records.h"

extern "C" __declspec(dllexport) void REALPluginMain(HostResolver resolver);

// Each plug-in defines this: hands the host its records, once, in order.
void PluginEntry();

// Registration as every PluginEntry calls it. For hosts older than 5.9 the
// method list is replaced by a copy in the 12-byte form first; when that copy
// cannot be made the record is not registered (the host would misread it).
void PluginRegisterClass(ClassDefinition* record);
void PluginRegisterClassExtension(ClassDefinition* record);
void PluginRegisterModule(ModuleDefinition* record);
void PluginRegisterMethod(MethodDefinition* record);

// Class registration for hosts without shared methods (before 2006.04): the
// shared methods go in as global methods named "Class_declaration".
void RegisterClassForHost(ClassDefinition* record);

// Registers each row of a table of global methods, one record at a time.
template <uint32_t N>
void RegisterGlobalMethods(MethodDefinition (&table)[N]) {
  for (uint32_t i = 0; i < N; ++i) PluginRegisterMethod(&table[i]);
}
