// run_plugin: a plug-in whose members answer what they were called with, so
// that the interpreter's choices show in a program's output: which
// overload it picked, what a byref variable held, when an object was made
// and given back, what a conversion passed.
#include <cstdio>
#include <cstring>

#include "frame/plugin.h"
#include "frame/values.h"

namespace {

struct CounterData {
  int32_t count;
  HostString label;
  HostObject next;
  double level;
};

extern ClassDefinition counterClass;
CounterData* Data(HostObject o) { return InstanceData<CounterData>(counterClass, o); }

HostString Text(const char* text) {
  return BuildHostString(text, static_cast<int32_t>(std::strlen(text)), kEncodingASCII);
}

void Show(const char* text) {
  HostString s = Text(text);
  host::RuntimeMsgBox(s);
  host::REALUnlockString(s);
}

void Destructor(HostObject o) {
  char text[40];
  std::snprintf(text, sizeof text, "Counter %d gone", static_cast<int>(Data(o)->count));
  Show(text);
  ReleaseHeld(&Data(o)->label);
  ReleaseHeld(&Data(o)->next);
}

void Construct(HostObject o, int32_t start) { Data(o)->count = start; }
HostString KindInteger(HostObject, int32_t) { return Text("integer"); }
HostString KindBoolean(HostObject, bool) { return Text("boolean"); }
HostString KindPair(HostObject, double, int32_t) { return Text("double, integer"); }
HostString KindCounter(HostObject, HostObject other) {
  return Text(other ? "Counter" : "Nil Counter");
}
HostString BigKindInteger(HostObject, int32_t) { return Text("big integer"); }

// Adds the count to n and puts a new text in s, giving the old one back.
void Bump(HostObject o, int32_t* n, HostString* s) {
  *n += Data(o)->count;
  ReleaseHeld(s);
  *s = Text("bumped");
}

// Whether the two byref parameters are one variable.
bool SameCell(HostObject, int32_t* a, int32_t* b) { return a == b; }

// Replaces s, giving the old text back, then answers a copy of t: t must
// still be there when s was the only holder of it.
HostString Trade(HostObject, HostString* s, HostString t) {
  ReleaseHeld(s);
  *s = Text("new");
  int32_t count = 0;
  const char* bytes = HostStringBytes(t, &count);
  return BuildHostString(bytes, count, kEncodingUTF8);
}

double GetScale(HostObject o) { return Data(o)->level; }
void SetScale(HostObject o, double value) { Data(o)->level = value * 2; }
double GetLevel(HostObject o, int32_t) { return Data(o)->level; }
void SetLevel(HostObject o, int32_t, double value) { Data(o)->level = value; }

HostString ToText(HostObject o) {
  char text[40];
  std::snprintf(text, sizeof text, "Counter %d", static_cast<int>(Data(o)->count));
  return Text(text);
}
// Keeps a copy of the text as the label, its length as the count.
void FromText(HostObject o, HostString v) {
  int32_t count = 0;
  const char* bytes = HostStringBytes(v, &count);
  ReleaseHeld(&Data(o)->label);
  Data(o)->label = BuildHostString(bytes, count, kEncodingUTF8);
  Data(o)->count = count;
}

void Announce(HostObject, HostString text) { host::RuntimeMsgBox(text); }
void Say(HostObject, int32_t a, int32_t b) {
  char text[40];
  std::snprintf(text, sizeof text, "%d %d", static_cast<int>(a), static_cast<int>(b));
  Show(text);
}

HostObject NewCounter(int32_t start) {
  HostObject o = host::PluginNewInstance("Counter");
  if (o) Data(o)->count = start;
  return o;
}
HostObject Spawn(HostObject o) { return NewCounter(Data(o)->count + 1); }

// Builds a text and, on purpose, never gives it back.
void Hoard(HostObject) { Text("hoarded"); }

int32_t Twice(int32_t n) { return 2 * n; }
bool Same(HostString a, HostString b) { return a == b; }

int32_t g_limit = 3;
int32_t GetLimit() { return g_limit; }
void SetLimit(int32_t value) { g_limit = value; }

PropertyDefinition counterProperties[] = {
    FIELD("Count", "Integer", CounterData, count),
    FIELD("Label", "String", CounterData, label),
    FIELD("Next", "Counter", CounterData, next),
    PROPERTY("Level", "Double", GetLevel, SetLevel),
    READ_ONLY_FIELD("Fixed", "Integer", CounterData, count),
};

MethodDefinition counterMethods[] = {
    METHOD("Constructor(start as integer)", Construct),
    METHOD("Kind(x as integer) as string", KindInteger),
    METHOD("Kind(x as boolean) as string", KindBoolean),
    METHOD("Kind(x as double, y as integer) as string", KindPair),
    METHOD("Kind(c as Counter) as string", KindCounter),
    METHOD("Bump(byref n as integer, byref s as string)", Bump),
    METHOD("SameCell(byref a as integer, byref b as integer) as boolean", SameCell),
    METHOD("Trade(byref s as string, t as string) as string", Trade),
    ASSIGNABLE("Scale as double", GetScale, SetScale),
    METHOD("Operator_Convert as String", ToText),
    METHOD("Operator_Convert(v As String)", FromText),
    METHOD("Announce(text as string)", Announce),
    METHOD("Say(a as integer, b as integer)", Say),
    METHOD("Spawn as Counter", Spawn),
    METHOD("Hoard", Hoard),
};

MethodDefinition counterShared[] = {
    METHOD("Make(start as integer) as Counter", NewCounter),
};

MethodDefinition bigMethods[] = {
    METHOD("Kind(x as integer) as string", BigKindInteger),
};

MethodDefinition tallyMethods[] = {
    METHOD("Twice(n as integer) as integer", Twice),
    METHOD("Same(a as string, b as string) as boolean", Same),
};

MethodDefinition globalMethods[] = {
    METHOD("NewCounterXKZ(start as integer) as Counter", NewCounter),
    ASSIGNABLE("LimitXKZ as integer", GetLimit, SetLimit),
};

ClassDefinition counterClass{
    .name = "Counter",
    .dataSize = sizeof(CounterData),
    .destructor = ROUTINE(Destructor),
    PROPERTY_LIST(counterProperties),
    METHOD_LIST(counterMethods),
    SHARED_METHOD_LIST(counterShared),
};
ClassDefinition bigClass{.name = "BigCounter", .superName = "Counter", METHOD_LIST(bigMethods)};
ModuleDefinition tallyModule{.name = "Tally", METHOD_LIST(tallyMethods)};

}  // namespace

void PluginEntry() {
  PluginRegisterClass(&counterClass);
  PluginRegisterClass(&bigClass);
  PluginRegisterModule(&tallyModule);
  RegisterGlobalMethods(globalMethods);
}
