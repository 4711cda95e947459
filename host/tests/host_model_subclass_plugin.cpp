// host_model_subclass_plugin: a class whose superclass another plug-in registers
// (FixBase of host_model_plugin), found by name across the loaded plug-ins.
#include <cstring>

#include "frame/plugin.h"
#include "frame/values.h"

namespace {

struct SubData {
  int32_t own;
};

extern ClassDefinition subClass;

void SubConstructor(HostObject o) {
  InstanceData<SubData>(subClass, o)->own = 99;
  HostString s = BuildHostString("FixSub constructor", 18, kEncodingASCII);
  host::RuntimeMsgBox(s);
  host::REALUnlockString(s);
}

PropertyDefinition subProperties[] = {
    FIELD("Own", "integer", SubData, own),
};

ClassDefinition subClass{.name = "FixSub", .superName = "FixBase", .dataSize = sizeof(SubData),
                         .constructor = ROUTINE(SubConstructor), PROPERTY_LIST(subProperties)};

}  // namespace

void PluginEntry() { PluginRegisterClass(&subClass); }
