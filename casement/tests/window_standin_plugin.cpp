// A test plug-in: a class with an integer "Handle" that a test sets to any
// value. Casement reads a window's handle only through that property, so an
// instance stands in for a host window whose Handle reads, say, -1.
#include "frame/plugin.h"

namespace {

struct StandInData {
  int32_t handle;
};

PropertyDefinition properties[] = {
    FIELD("Handle", "integer", StandInData, handle),
};

ClassDefinition standIn{.name = "WindowStandInXKZ", .dataSize = sizeof(StandInData),
                        PROPERTY_LIST(properties)};

}  // namespace

void PluginEntry() { PluginRegisterClass(&standIn); }
