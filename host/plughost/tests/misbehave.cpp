// A plug-in that misbehaves in one way per build (MISBEHAVE_...): a fault or
// an endless loop in REALPluginMain, or in a member that probe calls with the
// neutral argument 0. plughost must end it with one line naming the DLL, the
// step and the fault or the time waited.
#include "frame/plugin.h"

namespace {

// Read at run time, so the compiler sees neither the null nor the loop's end.
int32_t* volatile g_nowhere = nullptr;
volatile bool g_forever = true;

[[maybe_unused]] void Fault() { *g_nowhere = 1; }
void Spin() {
  while (g_forever) {
  }
}

[[maybe_unused]] int32_t Divide(int32_t x) { return 1000 / x; }
[[maybe_unused]] int32_t Loop() {
  Spin();
  return 0;
}

#if defined(MISBEHAVE_MEMBER_DIVIDE)
MethodDefinition members[] = {
    METHOD("DivideXKZ(x as integer) as integer", Divide),
};
#elif defined(MISBEHAVE_MEMBER_LOOP)
MethodDefinition members[] = {
    METHOD("LoopXKZ as integer", Loop),
};
#else
MethodDefinition members[] = {
    METHOD("DivideXKZ(x as integer) as integer", Divide),
    METHOD("LoopXKZ as integer", Loop),
};
#endif

}  // namespace

void PluginEntry() {
#if defined(MISBEHAVE_MAIN_FAULT)
  Fault();
#elif defined(MISBEHAVE_MAIN_LOOP)
  Spin();
#endif
  RegisterGlobalMethods(members);
}
