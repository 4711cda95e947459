// host_model_plugin: a small plug-in that exercises the reference host's model the
// way the real plug-ins do, so a fault of the host shows up here first.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "frame/plugin.h"
#include "frame/values.h"

namespace {

// The offsets hold for four-byte pointers. Bytes 9 to 11 are padding after flag, which
// host_model_test fills to see that storing a boolean touches one byte only.
struct BaseData {
  int32_t count;     // 0
  HostString name;   // 4
  bool flag;         // 8
  HostObject other;  // 12
};
struct DerivedData {
  double ratio;  // 0
};

// The routines below use these records, and the records in turn name the routines, so the records
// are declared first and defined at the end.
extern ClassDefinition baseClass;
extern ClassDefinition derivedClass;
extern MethodDefinition baseMethods[];

// Finds the data through the record's own offset, so it works for a ModelDerived object too, whose
// ModelBase part lies at the same place.
BaseData* Base(HostObject o) { return InstanceData<BaseData>(baseClass, o); }
DerivedData* Derived(HostObject o) { return InstanceData<DerivedData>(derivedClass, o); }

// The host keeps each message box text in Messages(), which is how the tests see the order of
// constructors and destructors. The string is built with a reference of its own, dropped once
// shown.
void Show(const char* text) {
  HostString s = BuildHostString(text, static_cast<int32_t>(std::strlen(text)), kEncodingASCII);
  host::RuntimeMsgBox(s);
  host::REALUnlockString(s);
}

void BaseConstructor(HostObject o) {
  Base(o)->count = 7;
  Show("ModelBase constructor");
}
// Drops the name it holds, and on purpose not Other.
void BaseDestructor(HostObject o) {
  // The host does not release what instance data holds, so the reference that setting Name left in
  // the field must be dropped here.
  host::REALUnlockString(Base(o)->name);
  Base(o)->name = nullptr;
  Show("ModelBase destructor");
}
void DerivedConstructor(HostObject o) {
  Derived(o)->ratio = 0.5;
  Show("ModelDerived constructor");
}
void DerivedDestructor(HostObject) { Show("ModelDerived destructor"); }

// A shared method: no object comes first.
HostObject Make(int32_t count) {
  // The constructor has already set count to 7 when this returns, so the argument replaces it. The
  // new reference passes to the caller, and a null instance is passed on as null.
  HostObject o = host::PluginNewInstance("ModelBase");
  if (o) Base(o)->count = count;
  return o;
}

// Not the inverse of SetDoubled: with param 100, setting 300 stores 200, and reading then gives
// 200 * 2 + 100 = 500. A param that got lost or misplaced would change these numbers.
int32_t GetDoubled(HostObject o, int32_t param) { return Base(o)->count * 2 + param; }
void SetDoubled(HostObject o, int32_t param, int32_t value) { Base(o)->count = value - param; }

// Each argument has its own weight, so one that is misread shows in the sum: 1, 2.5, 0.25, true
// and 3 give 1 + 25 + 25 + 1000 + 30000 = 31051.
double Mix(HostObject, int32_t a, double b, float c, bool d, uint32_t e) {
  return a + b * 10 + c * 100 + (d ? 1000 : 0) + e * 10000.0;
}
float Half(HostObject, float x) { return x / 2; }
// Registered "as boolean": only the low byte of the result counts.
int32_t Returns256(HostObject) { return 0x100; }
// The low byte is 1, so as a boolean this is true, the counterpart of Returns256.
int32_t Returns257(HostObject) { return 0x101; }
// The top byte is set so that a host cutting the result to 24 bits would be noticed.
uint32_t Color(HostObject) { return 0xFF102030u; }

// The caller's variable owns a reference to its string. The routine drops that one and leaves the
// new string's reference in its place, for the caller to release.
void Swap(HostObject, HostString* s, int32_t* n, double* d, bool* b) {
  host::REALUnlockString(*s);
  *s = BuildHostString("swapped", 7, kEncodingUTF8);
  *n += 1;
  *d *= 2;
  *b = !*b;
}

// Reads the string through the layout words, as the frame does.
HostString Echo(HostObject, HostString s) {
  int32_t count = 0;
  const char* bytes = HostStringBytes(s, &count);
  // The copy is labelled UTF-8 whatever the encoding of the argument was.
  return BuildHostString(bytes, count, kEncodingUTF8);
}
int32_t Length(HostObject, HostString s) {
  int32_t count = 0;
  HostStringBytes(s, &count);
  return count;
}
HostString Convert(HostObject, HostString s, int32_t encoding) {
  return host::REALConvertString(s, static_cast<uint32_t>(encoding));
}
int32_t Returns257(HostObject);
// Points the record of "Low as boolean" at another routine after
// registration, which a host reading records in place must notice.
void Tamper(HostObject) { baseMethods[2].function = ROUTINE(Returns257); }

HostObject Child(HostObject) { return host::PluginNewInstance("ModelDerived"); }
double Ratio(HostObject o) { return Derived(o)->ratio; }
bool InDebug(HostObject) { return host::REALInDebugMode(); }

// What the picture's description and bitmap say: "kind bits width height rowBytes".
HostString DescribePicture(HostPicture p) {
  PictureDescription d = {};
  // A refused lock is answered with nil and must not be unlocked.
  if (!host::REALLockPictureDescription(p, &d, 7)) return nullptr;
  BITMAP bm = {};
  char text[80] = "no bitmap";
  // GetObjectA returns the number of bytes it wrote, so a handle that is no bitmap fails the
  // comparison and the text stays "no bitmap".
  if (d.handle && GetObjectA(d.handle, sizeof bm, &bm) == sizeof bm)
    std::snprintf(text, sizeof text, "%d %d %d %d %d %s", static_cast<int>(d.kind),
                  bm.bmBitsPixel, static_cast<int>(d.width), static_cast<int>(d.height),
                  static_cast<int>(bm.bmWidthBytes), bm.bmBits ? "bits" : "nobits");
  // Comes after the last use of the handle, which belongs to the locked description.
  host::unlockPictureDescription(p);
  return BuildHostString(text, static_cast<int32_t>(std::strlen(text)), kEncodingASCII);
}

// Locks the description and, on purpose, never ends the lock.
bool LeakLock(HostPicture p) {
  PictureDescription d = {};
  return host::REALLockPictureDescription(p, &d, 7);
}

// Must agree with the declaration text looked up in DrawIntoDepth: the receiver first, then the
// parameters in their order.
typedef void (*DrawPictureFn)(HostGraphics, HostPicture, int32_t, int32_t, int32_t, int32_t,
                              int32_t, int32_t, int32_t, int32_t);

// A new width x height picture of the depth with the rectangles drawn as the
// host draws them.
HostPicture DrawIntoDepth(HostPicture p, int32_t depth, int32_t width, int32_t height, int32_t x,
                          int32_t y, int32_t dw, int32_t dh, int32_t sx, int32_t sy, int32_t sw,
                          int32_t sh) {
  HostPicture out = host::newPicture(width, height, depth);
  if (out == nullptr) return nullptr;
  HostGraphics g = host::pluginPictureGraphicsGetter(out);
  // Without graphics the new picture is returned undrawn, still owned by the caller.
  if (g == nullptr) return out;
  auto draw = reinterpret_cast<DrawPictureFn>(host::REALLoadObjectMethod(
      g, "DrawPicture( p as Picture, x as Integer, y as Integer, dw as Integer, dh as Integer, "
         "sx as Integer, sy as Integer, sw as Integer, sh as Integer )"));
  if (draw) draw(g, p, x, y, dw, dh, sx, sy, sw, sh);
  // The getter's reference to the graphics is dropped here, while that of the picture goes to the
  // caller.
  host::REALUnlockObject(g);
  return out;
}

HostPicture DrawInto(HostPicture p, int32_t width, int32_t height, int32_t x, int32_t y,
                     int32_t dw, int32_t dh, int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
  return DrawIntoDepth(p, 32, width, height, x, y, dw, dh, sx, sy, sw, sh);
}

int32_t Dimension(HostPicture p, HostString name) {
  int32_t count = 0;
  const char* bytes = HostStringBytes(name, &count);
  char text[32] = {};
  // At most 31 bytes are copied into the zeroed buffer, so the name stays terminated.
  if (count > 0 && count < 32) std::memcpy(text, bytes, count);
  int32_t value = -1;
  if (!host::REALGetPropValueInt(p, text, &value)) return -1;
  return value;
}

// Answers 1 for a live window instead of its handle, which differs from run to run. Otherwise it
// gives the value read, 0 for no window, or -1 if the property cannot be read.
int32_t WindowHandle(HostWindow w) {
  int32_t value = 0;
  if (!host::REALGetPropValueInt(w, "Handle", &value)) return -1;
  return IsWindow(reinterpret_cast<HWND>(static_cast<intptr_t>(value))) ? 1 : value;
}

HostString FolderPath(HostFolderItem f) { return host::REALpathFromFolderItem(f); }
int32_t Twice(int32_t n) { return 2 * n; }
double Triple(double x) { return 3 * x; }

PropertyDefinition baseProperties[] = {
    FIELD("Count", "Integer", BaseData, count, 4),
    FIELD("Name", "String", BaseData, name, 4),
    FIELD("Flag", "boolean", BaseData, flag, 4),
    FIELD("Other", "ModelBase", BaseData, other, 4),
    // Routines handed a param of their own, in an empty (not absent) group.
    {.group = "", .name = "Doubled", .type = "integer", .flags = 6, .getter = ROUTINE(GetDoubled),
     .setter = ROUTINE(SetDoubled), .param = 100},
};

// The order matters: Tamper changes entry 2, "Low as boolean", and host_model_test expects "Half"
// at index 1 and twelve entries in all.
MethodDefinition baseMethods[] = {
    METHOD("Mix(a as integer,b as Double, c as SINGLE,d as boolean, e as color) as double", Mix, 4),
    METHOD("Half(x as single) as single", Half, 4),
    METHOD("Low as boolean", Returns256, 4),
    METHOD("LowSet as boolean", Returns257, 4),
    METHOD("Tint as color", Color, 4),
    METHOD("Swap(byref s as string, byref n as integer, byref d as double, byref b as boolean)", Swap, 4),
    METHOD("Echo(s as string) as string", Echo, 4),
    METHOD("Length(s as string) as integer", Length, 4),
    METHOD("Convert(s as string, encoding as integer) as string", Convert, 4),
    METHOD("Child as ModelDerived", Child, 4),
    METHOD("InDebug as boolean", InDebug, 4),
    METHOD("Tamper", Tamper, 4),
};

// Kept apart from baseMethods because these routines are called without an object in front.
MethodDefinition baseShared[] = {
    METHOD("Make(count as integer) as ModelBase", Make, 4),
};

MethodDefinition derivedMethods[] = {
    METHOD("Ratio as double", Ratio),
};

PropertyDefinition derivedProperties[] = {
    FIELD("Scale", "double", DerivedData, ratio),
};

MethodDefinition pictureMethods[] = {
    METHOD("DescribeXKZ as string", DescribePicture),
    METHOD("DrawIntoXKZ(width as integer, height as integer, x as integer, y as integer, dw as integer, dh as integer, sx as integer, sy as integer, sw as integer, sh as integer) as picture", DrawInto),
    METHOD("DrawIntoDepthXKZ(depth as integer, width as integer, height as integer, x as integer, y as integer, dw as integer, dh as integer, sx as integer, sy as integer, sw as integer, sh as integer) as picture", DrawIntoDepth),
    METHOD("DimensionXKZ(name as string) as integer", Dimension),
    METHOD("LeakLockXKZ as boolean", LeakLock),
};
MethodDefinition windowMethods[] = {
    METHOD("HandleXKZ as integer", WindowHandle),
};
MethodDefinition folderMethods[] = {
    METHOD("PathXKZ as string", FolderPath),
};
MethodDefinition moduleMethods[] = {
    METHOD("Twice(n as integer) as integer", Twice),
};
MethodDefinition globalMethods[] = {
    METHOD("ModelTriple(x as double) as double", Triple),
};

// Must stay in place while the plug-in is loaded: the host writes the data offset into this
// record, and Base reads it from there.
ClassDefinition baseClass{
    .name = "ModelBase",
    .dataSize = sizeof(BaseData),
    .constructor = ROUTINE(BaseConstructor),
    .destructor = ROUTINE(BaseDestructor),
    PROPERTY_LIST(baseProperties),
    METHOD_LIST(baseMethods),
    .flags = 4,
    SHARED_METHOD_LIST(baseShared),
};
ClassDefinition derivedClass{
    .name = "ModelDerived",
    .superName = "ModelBase",
    .dataSize = sizeof(DerivedData),
    .constructor = ROUTINE(DerivedConstructor),
    .destructor = ROUTINE(DerivedDestructor),
    PROPERTY_LIST(derivedProperties),
    METHOD_LIST(derivedMethods),
};
ClassDefinition pictureExtension{.name = "Picture", METHOD_LIST(pictureMethods)};
ClassDefinition windowExtension{.name = "window", METHOD_LIST(windowMethods)};
ClassDefinition folderExtension{.name = "folderitem", METHOD_LIST(folderMethods)};
ModuleDefinition fixModule{.name = "ModelModule", METHOD_LIST(moduleMethods)};

}  // namespace

// ModelBase goes ahead of ModelDerived, which names it as its superclass; a class whose superclass
// is not registered makes the load fail.
void PluginEntry() {
  PluginRegisterClass(&baseClass);
  PluginRegisterClass(&derivedClass);
  PluginRegisterClassExtension(&pictureExtension);
  PluginRegisterClassExtension(&windowExtension);
  PluginRegisterClassExtension(&folderExtension);
  PluginRegisterModule(&fixModule);
  RegisterGlobalMethods(globalMethods);
}
