// One malformed record per build (FAULT_...), after a sound one: the host
// must refuse the load with a message naming the record, and not crash.
#include "frame/plugin.h"
#include "frame/stubs.h"

namespace {

MethodDefinition goodMethods[] = {
    METHOD("Fine as integer", ReturnsZero),
};
// Registered ahead of the faulty record, so that host_model_test can check it is still found after
// the refused load.
ClassDefinition good{.name = "GoodXKZ", METHOD_LIST(goodMethods)};

#if defined(FAULT_NODECLARATION)
// The first method is sound, so the message must say "method 2", counting from one.
MethodDefinition methods[] = {
    METHOD("First as integer", ReturnsZero),
    MethodDefinition{.function = ROUTINE(ReturnsZero), .declaration = nullptr},
};
ClassDefinition bad{.name = "BadXKZ", METHOD_LIST(methods)};
#elif defined(FAULT_NOLIST)
// The list pointer stays null while the count says three; a host going by the count alone would
// read through null.
ClassDefinition bad{.name = "BadXKZ", .methodCount = 3};
#elif defined(FAULT_NOPROPERTYLIST)
ClassDefinition bad{.name = "BadXKZ", .dataSize = 4, .propertyCount = 2};
#elif defined(FAULT_UNREADABLE)
// The parameter lacks its "as", so the text is present but cannot be parsed.
MethodDefinition methods[] = {
    METHOD("Broken(x integer) as integer", ReturnsZero),
};
ClassDefinition bad{.name = "BadXKZ", METHOD_LIST(methods)};
#elif defined(FAULT_NONAME)
ClassDefinition bad{.name = nullptr};
#elif defined(FAULT_NOSUPER)
ClassDefinition bad{.name = "BadXKZ", .superName = "MissingXKZ", .dataSize = 4};
#elif defined(FAULT_GLOBALNODECLARATION)
MethodDefinition globals[] = {
    MethodDefinition{.function = ROUTINE(ReturnsZero), .declaration = nullptr},
};
#endif

}  // namespace

void PluginEntry() {
  PluginRegisterClass(&good);
#if defined(FAULT_GLOBALNODECLARATION)
  // Takes the place of the bad class, so this build has its fault in the global methods alone.
  RegisterGlobalMethods(globals);
#else
  PluginRegisterClass(&bad);
#endif
}
