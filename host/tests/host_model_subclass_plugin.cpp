// host_model_subclass_plugin: a class whose superclass another plug-in registers
// (ModelBase of host_model_plugin), found by name across the loaded plug-ins.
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
  const char text[] = "ModelSub constructor";
  HostString s = BuildHostString(text, static_cast<int32_t>(std::strlen(text)), kEncodingASCII);
  host::RuntimeMsgBox(s);
  host::REALUnlockString(s);
}

PropertyDefinition subProperties[] = {
    FIELD("Own", "integer", SubData, own),
};

ClassDefinition subClass{.name = "ModelSub", .superName = "ModelBase", .dataSize = sizeof(SubData),
                         .constructor = ROUTINE(SubConstructor), PROPERTY_LIST(subProperties)};

}  // namespace

void PluginEntry() { PluginRegisterClass(&subClass); }
