// runfixture: a plug-in whose members answer what they were called with, so
// that the program runner's choices show in a program's output: which
// overload it picked, what a byref variable held, when an object was made
// and given back, what a conversion passed.
#include <cstdio>
#include <cstring>

#include "frame/plugin.h"
#include "frame/values.h"

namespace {

// The property table repeats the offsets 0, 4 and 8 as plain numbers for Count, Label and Next, so
// moving a field here means changing its entry there too.
struct CounterData {
  int32_t count;     // 0
  HostString label;  // 4
  HostObject next;   // 8
  double level;      // 12
};

// Declared ahead because Data and WithShared need these records before the tables that fill them
// can be written.
extern ClassDefinition counterClass;
extern MethodDefinition counterShared[1];

// Works on its own copy of the record and returns it, so counterClass can be set up in one
// expression. The count of 1 has to match the bound of counterShared.
constexpr ClassDefinition WithShared(ClassDefinition record) {
  record.sharedMethods = counterShared;
  record.sharedMethodCount = 1;
  return record;
}

CounterData* Data(HostObject o) { return InstanceData<CounterData>(counterClass, o); }

// The length comes from strlen, so the text ends at its first zero byte. The caller owns the
// returned reference and has to give it back or pass it on.
HostString Text(const char* text) {
  return BuildHostString(text, static_cast<int32_t>(std::strlen(text)), kEncodingASCII);
}

void Show(const char* text) {
  HostString s = Text(text);
  host::RuntimeMsgBox(s);
  host::REALUnlockString(s);
}

// The message is built from the count while the instance data is still intact. The label and the
// next object are references the instance holds, so both are given back here.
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
  // The old reference has to go before the assignment below overwrites the variable, or nothing
  // would be left to release it by.
  ReleaseHeld(s);
  *s = Text("bumped");
}

double GetScale(HostObject o) { return Data(o)->level; }
// Doubling makes the setter call visible: storing 1.5 in Scale reads back as 3, and Level then
// reads 3 as well, since both use the same field.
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
  // This is a length in bytes, not characters: a two-byte UTF-8 character adds 2.
  Data(o)->count = count;
}

void Announce(HostObject, HostString text) { host::RuntimeMsgBox(text); }

// Serves Spawn, the shared method Make and the global NewCounterXKZ. It sets the count directly
// rather than through Construct, and a null instance is returned as it is.
HostObject NewCounter(int32_t start) {
  HostObject o = host::PluginNewInstance("Counter");
  if (o) Data(o)->count = start;
  return o;
}
// A counter at 4 returns a new one at 5; its own count and next object stay unchanged.
HostObject Spawn(HostObject o) { return NewCounter(Data(o)->count + 1); }

// Builds a text and, on purpose, never gives it back.
void Hoard(HostObject) { Text("hoarded"); }

int32_t Twice(int32_t n) { return 2 * n; }

// One value for the whole plug-in, not one per counter; SetLimit stores whatever it is given.
int32_t g_limit = 3;
int32_t GetLimit() { return g_limit; }
void SetLimit(int32_t value) { g_limit = value; }

// Direct fields are reached by the offset in the last column, while Level goes through its two
// routines. Fixed shares offset 0 with Count but has no setter, so it shows the same number.
PropertyDefinition counterProperties[] = {
    PROPERTY(nullptr, "Count", "Integer", 0, kDirectField, kDirectField, 0),
    PROPERTY(nullptr, "Label", "String", 0, kDirectField, kDirectField, 4),
    PROPERTY(nullptr, "Next", "Counter", 0, kDirectField, kDirectField, 8),
    PROPERTY(nullptr, "Level", "Double", 0, ROUTINE(GetLevel), ROUTINE(SetLevel), 0),
    PROPERTY(nullptr, "Fixed", "Integer", 0, kDirectField, nullptr, 0),
};

// Each declaration has to agree with its routine's parameters after the leading HostObject. The
// Kind entries differ only in parameters, and each returns its own text to show which was picked.
MethodDefinition counterMethods[] = {
    METHOD(Construct, nullptr, "Constructor(start as integer)", 0),
    METHOD(KindInteger, nullptr, "Kind(x as integer) as string", 0),
    METHOD(KindBoolean, nullptr, "Kind(x as boolean) as string", 0),
    METHOD(KindPair, nullptr, "Kind(x as double, y as integer) as string", 0),
    METHOD(KindCounter, nullptr, "Kind(c as Counter) as string", 0),
    METHOD(Bump, nullptr, "Bump(byref n as integer, byref s as string)", 0),
    METHOD(GetScale, SETTER(SetScale), "Scale as double", 0),
    METHOD(ToText, nullptr, "Operator_Convert as String", 0),
    METHOD(FromText, nullptr, "Operator_Convert(v As String)", 0),
    METHOD(Announce, nullptr, "Announce(text as string)", 0),
    METHOD(Spawn, nullptr, "Spawn as Counter", 0),
    METHOD(Hoard, nullptr, "Hoard", 0),
};

MethodDefinition counterShared[] = {
    METHOD(NewCounter, nullptr, "Make(start as integer) as Counter", 0),
};

// Declares the same Kind(x as integer) as Counter but answers "big integer", which tells the two
// apart in the output.
MethodDefinition bigMethods[] = {
    METHOD(BigKindInteger, nullptr, "Kind(x as integer) as string", 0),
};

MethodDefinition tallyMethods[] = {
    METHOD(Twice, nullptr, "Twice(n as integer) as integer", 0),
};

MethodDefinition globalMethods[] = {
    METHOD(NewCounter, nullptr, "NewCounterXKZ(start as integer) as Counter", 0),
    METHOD(GetLimit, SETTER(SetLimit), "LimitXKZ as integer", 0),
};

ClassDefinition counterClass = WithShared(
    ClassRecord("Counter", nullptr, sizeof(CounterData), nullptr, ROUTINE(Destructor),
                counterProperties, COUNT_OF(counterProperties), counterMethods,
                COUNT_OF(counterMethods), nullptr, 0, 0));
// Adds no instance data and no destructor of its own.
ClassDefinition bigClass = ClassRecord("BigCounter", "Counter", 0, nullptr, nullptr, nullptr, 0,
                                       bigMethods, COUNT_OF(bigMethods), nullptr, 0, 0);
ModuleDefinition tallyModule = ModuleRecord("Tally", tallyMethods, COUNT_OF(tallyMethods));

}  // namespace

// Counter is registered before BigCounter, which names it as its parent. The records are passed by
// address and have static storage, so they stay valid after this returns.
void PluginEntry() {
  PluginRegisterClass(&counterClass);
  PluginRegisterClass(&bigClass);
  PluginRegisterModule(&tallyModule);
  RegisterGlobalMethods(globalMethods);
}
