// plughost reference PLUGIN.dll: the plug-in's API reference as Markdown.
#include <cstdio>

#include "host/commands.h"
#include "host/reference.h"

namespace plughost {

void AddReferenceCommand(CLI::App& app) {
  auto setup = std::make_shared<HostSetup>();
  auto plugin = std::make_shared<std::string>();
  CLI::App* command = app.add_subcommand("reference", "the API reference of what a plug-in registers");
  command->add_option("plugin", *plugin, "plug-in DLL")->required();
  AddHostOptions(command, setup.get());
  command->callback([setup, plugin] {
    StartedHost started = StartHost(*setup, *plugin);
    std::string page = ref::ApiReference(started.host->Registrations(), started.plugin);
    std::fwrite(page.data(), 1, page.size(), stdout);
    std::fflush(stdout);
    ReportHostErrors(*started.host);
  });
}

}  // namespace plughost
