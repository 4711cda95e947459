// A plug-in whose texts hold what no line may carry as it is: a terminal's
// clear-screen sequence, a line break and bytes that are not UTF-8. They
// stand in a property's group, a string result and a text it shows; in the
// ODD_DECLARATION build also in a method declaration, which the host refuses.
#include <cstdint>

#include "frame/bindings.h"
#include "frame/plugin.h"
#include "frame/values.h"

namespace {

const char kOdd[] = "\x1b[2J\n\xff\xfe";

struct OddData {
  int32_t count;
};

HostString OddText() { return BuildHostString(kOdd, sizeof kOdd - 1, kEncodingUTF8); }

void ShowOdd() {
  HostString text = OddText();
  if (text == nullptr) return;
  host::RuntimeMsgBox(text);
  host::REALUnlockString(text);
}

[[maybe_unused]] int32_t Zero() { return 0; }

PropertyDefinition properties[] = {
    InGroup(kOdd, FIELD("Count", "integer", OddData, count)),
};
MethodDefinition methods[] = {
#if defined(ODD_DECLARATION)
    METHOD("Odd\x1b[2J\xffXKZ as integer", Zero),
#endif
    METHOD("ZeroXKZ as integer", Zero),
};
ClassDefinition oddClass{.name = "OddXKZ", .dataSize = sizeof(OddData), PROPERTY_LIST(properties),
                         METHOD_LIST(methods), .flags = 4};
MethodDefinition globals[] = {
    METHOD("OddTextXKZ as string", OddText),
    METHOD("ShowOddXKZ", ShowOdd),
};

}  // namespace

void PluginEntry() {
  RegisterClassForHost(&oddClass);
  RegisterGlobalMethods(globals);
}
