// host_model_subclass_plugin: a class whose superclass another plug-in registers
// (FixBase of host_model_plugin), found by name across the loaded plug-ins.
#include <cstring>

#include "frame/plugin.h"
#include "frame/values.h"

namespace {

extern ClassDefinition subClass;

void SubConstructor(HostObject o) {
  *InstanceData<int32_t>(subClass, o) = 99;
  HostString s = BuildHostString("FixSub constructor", 18, kEncodingASCII);
  host::RuntimeMsgBox(s);
  host::REALUnlockString(s);
}

PropertyDefinition subProperties[] = {
    PROPERTY(nullptr, "Own", "integer", 0, kDirectField, kDirectField, 0),
};

ClassDefinition subClass = ClassRecord("FixSub", "FixBase", 4, ROUTINE(SubConstructor), nullptr,
                                       subProperties, COUNT_OF(subProperties), nullptr, 0,
                                       nullptr, 0, 0);

}  // namespace

void PluginEntry() { PluginRegisterClass(&subClass); }
