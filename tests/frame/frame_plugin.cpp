// A plug-in of the tests' own: one of each kind of record, including a class
// with shared methods, and members that reach the frame's bindings and helpers.
#include "frame/plugin.h"
#include "frame/stubs.h"
#include "frame/values.h"

namespace {

// Small functions with known answers are listed in method tables, the tables hang on class,
// extension and module records, and PluginEntry registers them all. Some functions only return
// constants; others go through the host, to read string bytes, a picture's width or the debug
// flag. The order of table entries matters, because the frame tests look some of them up by index.
int32_t Twice(HostObject, int32_t value) { return 2 * value; }
// The argument is ignored, so a call with 7 still gives 42.
int32_t Answer(int32_t) { return 42; }
void SetAnswer(int32_t) {}
bool InDebugMode() { return host::REALInDebugMode(); }
HostString ThreeUnits() { return HostStringFromUTF16(L"abc"); }
HostString EmptyText() { return HostStringFromUTF16(L""); }
int32_t ByteCount(HostString text) {
  // Starts at 0, the count reported for a nil string.
  int32_t count = 0;
  HostStringBytes(text, &count);
  return count;
}
int32_t FirstByte(HostString text) {
  int32_t count = 0;
  const char* bytes = HostStringBytes(text, &count);
  // The cast keeps bytes from 0x80 up positive: 0xE9 gives 233, not -23, so -1 can only mean that
  // there is no first byte.
  return count > 0 ? static_cast<unsigned char>(bytes[0]) : -1;
}
// The length counts bytes: three letters and the single byte 0xE9.
HostString Latin1Bytes() { return BuildHostString("caf\xE9", 4, kEncodingWindowsLatin1); }
int32_t WidthOf(HostObject, HostPicture picture) { return ReadIntProperty(picture, "Width"); }

MethodDefinition classMethods[] = {
    METHOD("Twice(value as integer) as integer", Twice, 4),
};

// ASSIGNABLE pairs a getter with a setter; the tests expect this pair first and the nil method
// second.
MethodDefinition sharedMethods[] = {
    ASSIGNABLE("Answer(value as integer) as integer", Answer, SetAnswer),
    METHOD("Nothing as string", ReturnsNil),
};

ClassDefinition pluginClass{.name = "FramePluginXKZ", .dataSize = 8, METHOD_LIST(classMethods),
                             SHARED_METHOD_LIST(sharedMethods)};

MethodDefinition extensionMethods[] = {
    METHOD("PluginWidthXKZ(p as picture) as integer", WidthOf),
};
ClassDefinition extension{.name = "application", METHOD_LIST(extensionMethods)};

// The tests rely on EmptyText being second and on the third entry carrying the flags value 4.
MethodDefinition moduleMethods[] = {
    METHOD("ThreeUnits as string", ThreeUnits),
    METHOD("EmptyText as string", EmptyText),
    METHOD("Latin1Bytes as string", Latin1Bytes, 4),
};
ModuleDefinition module{.name = "FrameModuleXKZ", METHOD_LIST(moduleMethods)};

MethodDefinition globals[] = {
    METHOD("PluginInDebugModeXKZ as boolean", InDebugMode),
    METHOD("PluginByteCountXKZ(s as string) as integer", ByteCount),
    METHOD("PluginFirstByteXKZ(s as string) as integer", FirstByte),
};

}  // namespace

// The records have static storage, so the pointers handed over here stay valid after the function
// returns.
void PluginEntry() {
  RegisterClassForHost(&pluginClass);
  PluginRegisterClassExtension(&extension);
  PluginRegisterModule(&module);
  RegisterGlobalMethods(globals);
}
