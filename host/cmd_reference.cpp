// plughost reference PLUGIN.dll [--descriptions DIR] [--examples DIR]: the
// plug-in's API page as Markdown.
#include <cstdio>

#include "host/commands.h"
#include "host/options.h"
#include "host/pages/page.h"

namespace plughost {

// Loads a plug-in, has ApiPage build a Markdown page from its registrations and two optional
// folders, and writes the page to standard output. The page is complete in memory before any of it
// is written, so a failure never leaves half a page behind.
void AddReferenceCommand(CLI::App& app) {
  auto setup = std::make_shared<HostSetup>();
  auto plugin = std::make_shared<std::string>();
  auto sources = std::make_shared<ref::pages::PageSources>();
  CLI::App* command = app.add_subcommand("reference", "the API page of what a plug-in registers");
  command->add_option("plugin", *plugin, "plug-in DLL")->required();
  command->add_option("--descriptions", sources->descriptions,
                      "folder of the hand-written descriptions (NAME.md for NAME.dll)")
      ->check(CheckNotEmpty("a folder"));
  command->add_option("--examples", sources->examples,
                      "folder of the example programs (NAME/*.bas for NAME.dll)")
      ->check(CheckNotEmpty("a folder"));
  AddHostOptions(command, setup.get());
  command->callback([setup, plugin, sources] {
    StartedHost started = StartHost(*setup, *plugin);
    std::string page, error;
    if (!ref::pages::ApiPage(*started.host, started.plugin, *sources, &page, &error)) Fail(error);
    // Written by length, so a zero byte in the page would not cut it short.
    std::fwrite(page.data(), 1, page.size(), stdout);
    // Flushed so that the page leaves the buffer before host errors are reported.
    std::fflush(stdout);
    ReportHostErrors(*started.host);
  });
}

}  // namespace plughost
