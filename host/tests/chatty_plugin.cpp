// A plug-in whose REALPluginMain asks the host one question more than a
// million times before it registers its one method: the host's log of the
// calls made while a plug-in loads must stay bounded all the same.
#include "frame/bindings.h"
#include "frame/plugin.h"

namespace {

int32_t Zero() { return 0; }

MethodDefinition globals[] = {
    METHOD("ChattyZeroXKZ as integer", Zero),
};

}  // namespace

void PluginEntry() {
  for (int i = 0; i < 1100000; ++i) host::REALInDebugMode();
  RegisterGlobalMethods(globals);
}
