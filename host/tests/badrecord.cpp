// One malformed record per build (FAULT_...), after a sound one: the host
// must refuse the load with a message naming the record, and not crash.
#include "frame/plugin.h"
#include "frame/stubs.h"

namespace {

MethodDefinition goodMethods[] = {
    METHOD(ReturnsZero, nullptr, "Fine as integer", 0),
};
ClassDefinition good = ClassRecord("GoodXKZ", nullptr, 0, nullptr, nullptr, nullptr, 0,
                                   goodMethods, COUNT_OF(goodMethods), nullptr, 0, 0);

#if defined(FAULT_NODECLARATION)
MethodDefinition methods[] = {
    METHOD(ReturnsZero, nullptr, "First as integer", 0),
    MethodDefinition{ROUTINE(ReturnsZero), nullptr, nullptr, 0},
};
ClassDefinition bad = ClassRecord("BadXKZ", nullptr, 0, nullptr, nullptr, nullptr, 0, methods,
                                  COUNT_OF(methods), nullptr, 0, 0);
#elif defined(FAULT_NOLIST)
ClassDefinition bad =
    ClassRecord("BadXKZ", nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr, 3, nullptr, 0, 0);
#elif defined(FAULT_NOPROPERTYLIST)
ClassDefinition bad =
    ClassRecord("BadXKZ", nullptr, 4, nullptr, nullptr, nullptr, 2, nullptr, 0, nullptr, 0, 0);
#elif defined(FAULT_UNREADABLE)
MethodDefinition methods[] = {
    METHOD(ReturnsZero, nullptr, "Broken(x integer) as integer", 0),
};
ClassDefinition bad = ClassRecord("BadXKZ", nullptr, 0, nullptr, nullptr, nullptr, 0, methods,
                                  COUNT_OF(methods), nullptr, 0, 0);
#elif defined(FAULT_NONAME)
ClassDefinition bad =
    ClassRecord(nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr, 0, 0);
#elif defined(FAULT_NOSUPER)
ClassDefinition bad =
    ClassRecord("BadXKZ", "MissingXKZ", 4, nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr, 0, 0);
#elif defined(FAULT_GLOBALNODECLARATION)
MethodDefinition globals[] = {
    MethodDefinition{ROUTINE(ReturnsZero), nullptr, nullptr, 0},
};
#endif

}  // namespace

void PluginEntry() {
  PluginRegisterClass(&good);
#if defined(FAULT_GLOBALNODECLARATION)
  RegisterGlobalMethods(globals);
#else
  PluginRegisterClass(&bad);
#endif
}
