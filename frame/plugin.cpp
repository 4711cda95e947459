#include "plugin.h"

#include <windows.h>

#include <cstring>

namespace host {
void SetResolver(HostResolver resolver);
}

namespace {

const double kVersionWithMethodFlags = 5.9;
const double kVersionWithSharedMethods = 2006.04;

// Replaces a 16-byte method list by a 12-byte copy for hosts older than 5.9.
// Returns false when the copy is needed but cannot be made.
bool AdaptMethodList(MethodDefinition*& methods, uint32_t count) {
  if (host::REALGetRBVersion() >= kVersionWithMethodFlags) return true;
  if (methods == nullptr || count == 0) return true;
  // Never released: the host keeps reading the list it was given.
  auto* copy = static_cast<LegacyMethodDefinition*>(
      GlobalAlloc(GMEM_FIXED, count * sizeof(LegacyMethodDefinition)));
  if (copy == nullptr) return false;
  for (uint32_t i = 0; i < count; ++i) {
    copy[i].function = methods[i].function;
    copy[i].setter = methods[i].setter;
    copy[i].declaration = methods[i].declaration;
  }
  methods = reinterpret_cast<MethodDefinition*>(copy);
  return true;
}

double g_hostVersion = 0.0;
bool g_hostVersionUnread = true;

}  // namespace

extern "C" __declspec(dllexport) void REALPluginMain(HostResolver resolver) {
  host::SetResolver(resolver);
  host::RegisterPluginVersion(kPluginInterfaceVersion);
  PluginEntry();
}

void PluginRegisterClass(ClassDefinition* record) {
  if (AdaptMethodList(record->methods, record->methodCount)) host::PluginRegisterClass(record);
}

void PluginRegisterClassExtension(ClassDefinition* record) {
  if (AdaptMethodList(record->methods, record->methodCount))
    host::PluginRegisterClassExtension(record);
}

void PluginRegisterModule(ModuleDefinition* record) {
  if (AdaptMethodList(record->methods, record->methodCount)) host::PluginRegisterModule(record);
}

// A 16-byte record begins with the 12-byte form, so one record serves every host.
void PluginRegisterMethod(MethodDefinition* record) { host::PluginRegisterMethod(record); }

void RegisterClassForHost(ClassDefinition* record) {
  if (g_hostVersionUnread) {
    g_hostVersion = host::REALGetRBVersion();
    g_hostVersionUnread = false;
  }
  if (g_hostVersion >= kVersionWithSharedMethods || record->sharedMethods == nullptr ||
      record->sharedMethodCount == 0) {
    PluginRegisterClass(record);
    return;
  }
  const char* className = record->name;
  MethodDefinition* shared = record->sharedMethods;
  uint32_t sharedCount = record->sharedMethodCount;
  record->sharedMethods = nullptr;
  record->sharedMethodCount = 0;
  PluginRegisterClass(record);

  for (uint32_t i = 0; i < sharedCount; ++i) {
    MethodDefinition& method = shared[i];
    method.setter = nullptr;
    size_t nameLength = className ? std::strlen(className) : 0;
    size_t declLength = method.declaration ? std::strlen(method.declaration) : 0;
    // Never released: the host keeps the name.
    char* name = static_cast<char*>(GlobalAlloc(GPTR, nameLength + declLength + 4));
    if (name == nullptr) continue;
    if (nameLength) std::memcpy(name, className, nameLength);
    name[nameLength] = '_';
    if (declLength) std::memcpy(name + nameLength + 1, method.declaration, declLength);
    method.declaration = name;
    PluginRegisterMethod(&method);
  }
}
