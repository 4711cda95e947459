// A plug-in of the tests' own: one of each kind of record, including a class
// with shared methods, and members that reach the frame's bindings and helpers.
#include "frame/plugin.h"
#include "frame/stubs.h"
#include "frame/values.h"

namespace {

int32_t Twice(HostObject, int32_t value) { return 2 * value; }
int32_t Answer(int32_t) { return 42; }
void SetAnswer(int32_t) {}
bool InDebugMode() { return host::REALInDebugMode(); }
HostString ThreeUnits() { return HostStringFromUTF16(L"abc"); }
HostString EmptyText() { return HostStringFromUTF16(L""); }
int32_t ByteCount(HostString text) {
  int32_t count = 0;
  HostStringBytes(text, &count);
  return count;
}
int32_t FirstByte(HostString text) {
  int32_t count = 0;
  const char* bytes = HostStringBytes(text, &count);
  return count > 0 ? static_cast<unsigned char>(bytes[0]) : -1;
}
HostString Latin1Bytes() { return BuildHostString("caf\xE9", 4, kEncodingWindowsLatin1); }
int32_t WidthOf(HostObject, HostPicture picture) { return ReadIntProperty(picture, "Width"); }

MethodDefinition classMethods[] = {
    METHOD(Twice, nullptr, "Twice(value as integer) as integer", 4),
};

MethodDefinition sharedMethods[] = {
    METHOD(Answer, SETTER(SetAnswer), "Answer(value as integer) as integer", 0),
    METHOD(ReturnsNil, nullptr, "Nothing as string", 0),
};

ClassDefinition fixtureClass = [] {
  ClassDefinition record = ClassRecord("FrameFixtureXKZ", nullptr, 8, nullptr, nullptr, nullptr,
                                       0, classMethods, COUNT_OF(classMethods), nullptr, 0, 0);
  record.sharedMethods = sharedMethods;
  record.sharedMethodCount = COUNT_OF(sharedMethods);
  return record;
}();

MethodDefinition extensionMethods[] = {
    METHOD(WidthOf, nullptr, "FixtureWidthXKZ(p as picture) as integer", 0),
};
ClassDefinition extension =
    ExtensionRecord("application", extensionMethods, COUNT_OF(extensionMethods));

MethodDefinition moduleMethods[] = {
    METHOD(ThreeUnits, nullptr, "ThreeUnits as string", 0),
    METHOD(EmptyText, nullptr, "EmptyText as string", 0),
    METHOD(Latin1Bytes, nullptr, "Latin1Bytes as string", 4),
};
ModuleDefinition module = ModuleRecord("FrameModuleXKZ", moduleMethods, COUNT_OF(moduleMethods));

MethodDefinition globals[] = {
    METHOD(InDebugMode, nullptr, "FixtureInDebugModeXKZ as boolean", 0),
    METHOD(ByteCount, nullptr, "FixtureByteCountXKZ(s as string) as integer", 0),
    METHOD(FirstByte, nullptr, "FixtureFirstByteXKZ(s as string) as integer", 0),
};

}  // namespace

void PluginEntry() {
  RegisterClassForHost(&fixtureClass);
  PluginRegisterClassExtension(&extension);
  PluginRegisterModule(&module);
  RegisterGlobalMethods(globals);
}
