// A test plug-in: a class with an integer "Handle" that a test sets to any
// value. Casement reads a window's handle only through that property, so an
// instance stands in for a host window whose Handle reads, say, -1.
#include "frame/plugin.h"

namespace {

PropertyDefinition properties[] = {
    PROPERTY(nullptr, "Handle", "integer", 0, kDirectField, kDirectField, 0),
};

ClassDefinition standIn = ClassRecord("WindowStandInXKZ", nullptr, sizeof(int32_t), nullptr,
                                      nullptr, properties, COUNT_OF(properties), nullptr, 0,
                                      nullptr, 0, 0);

}  // namespace

void PluginEntry() { PluginRegisterClass(&standIn); }
