// The main job: loads every plug-in into one reference host and shows what
// each registered and what the working ones do on this machine.
#include <cstdio>
#include <string>
#include <vector>

#include "host/host.h"

namespace {

struct Summary {
  int classes = 0, extensions = 0, modules = 0, globals = 0, members = 0;
};

Summary Summarise(const std::vector<ref::Registration>& regs, const std::string& plugin) {
  Summary s;
  for (const auto& r : regs) {
    if (r.plugin != plugin) continue;
    if (r.entry == "PluginRegisterClass") ++s.classes;
    if (r.entry == "PluginRegisterClassExtension") ++s.extensions;
    if (r.entry == "PluginRegisterModule") ++s.modules;
    if (r.entry == "PluginRegisterMethod") ++s.globals;
    s.members += static_cast<int>(r.methods.size() + r.properties.size() + r.events.size());
  }
  return s;
}

void ShowVeil(ref::Host& host) {
  std::printf("\nveil.dll on a real window:\n");
  REALwindow window = host.NewWindow();
  const char* opacity = "TransparencyXKZ as single";
  bool made = host.Call(window, "window", "MakeTransparentXKZ as boolean").i != 0;
  std::printf("  MakeTransparentXKZ                -> %s\n", made ? "true" : "false");
  for (float value : {0.75f, 0.5f, 0.25f}) {
    host.Assign(window, "window", opacity, ref::Value::Single(value));
    std::printf("  TransparencyXKZ = %.2f            -> reads %.4f\n", value,
                host.Call(window, "window", opacity).d);
  }
  std::vector<ref::Arg> args = {ref::Value::Int(64)};
  bool set = host.Call(window, "window", "SetTransparencyXKZ(value as integer) as boolean", args).i;
  std::printf("  SetTransparencyXKZ(64)            -> %s, reads %.4f\n", set ? "true" : "false",
              host.Call(window, "window", opacity).d);
  host.Call(window, "window", "ClearTransparencyXKZ");
  std::printf("  ClearTransparencyXKZ              -> reads %.4f\n",
              host.Call(window, "window", opacity).d);
  host.UnlockObject(window);
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = argc > 1 ? argv[1] : "plugins";
  // Lattice before Tidings: Tidings' declarations name Lattice's classes.
  const char* plugins[] = {"lattice", "tidings", "orchard", "gyre", "census", "veil", "casement"};
  ref::Host host;
  std::printf("Plug-ins loaded into one reference host:\n");
  for (const char* name : plugins) {
    std::string file = std::string(name) + ".dll";
    std::string error;
    if (!host.Load(ref::WindowsPath(dir + "/" + file), &error)) {
      std::printf("  %-13s not loaded: %s\n", file.c_str(), error.c_str());
      continue;
    }
    Summary s = Summarise(host.Registrations(), file);
    std::printf("  %-13s %2d classes, %d extensions, %d module, %2d global methods, %3d members\n",
                file.c_str(), s.classes, s.extensions, s.modules, s.globals, s.members);
  }
  ShowVeil(host);
  ref::LiveCounts live = host.Live();
  std::printf("\nLeft live: %d objects, %d strings, %d locks\n", live.objects, live.strings,
              live.locks);
  return 0;
}
