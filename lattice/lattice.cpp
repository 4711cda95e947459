// Lattice: the CoreFoundation wrapper classes, the application extension and
// the global methods, handed to the host in one fixed order. Every class is
// registered after its super-class; declarations may name classes that come
// later (the host resolves type names by name).
#include "classes.h"
#include "frame/plugin.h"

namespace lattice {
namespace {

// CFObjectXKZ to CFURLXKZ, before the first four tables of globals.
ClassDefinition* const firstClasses[] = {
    &objectClass,
    &stringClass,
    &mutableStringClass,
    &booleanClass,
    &numberClass,
    &dictionaryClass,
    &mutableDictionaryClass,
    &dictionaryListClass,
    &arrayClass,
    &mutableArrayClass,
    &binaryDataClass,
    &mutableBinaryDataClass,
    &setListClass,
    &setClass,
    &mutableSetClass,
    &bagClass,
    &mutableBagClass,
    &bagListClass,
    &characterSetClass,
    &mutableCharacterSetClass,
    &urlClass,
};

// CFBundleXKZ to CFAbsoluteTimeXKZ, after them.
ClassDefinition* const laterClasses[] = {
    &bundleClass,
    &timeZoneClass,
    &preferencesClass,
    &dateClass,
    &gregorianDateClass,
    &gregorianUnitsClass,
    &timeIntervalClass,
    &absoluteTimeClass,
};

static_assert(COUNT_OF(firstClasses) == 21 && COUNT_OF(laterClasses) == 8, "29 classes");

}  // namespace
}  // namespace lattice

void PluginEntry() {
  using namespace lattice;
  for (ClassDefinition* record : firstClasses) RegisterClassForHost(record);
  RegisterGlobalMethods(characterSetGlobals);
  RegisterGlobalMethods(urlGlobals);
  RegisterGlobalMethods(constructorGlobals);
  RegisterGlobalMethods(generalGlobals);
  for (ClassDefinition* record : laterClasses) RegisterClassForHost(record);
  PluginRegisterClassExtension(&applicationExtension);
  RegisterGlobalMethods(dateGlobals);
}
