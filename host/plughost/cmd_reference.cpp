// plughost reference PLUGIN.dll [--descriptions DIR] [--examples DIR]: the
// plug-in's API page as Markdown.
#include "host/pages/page.h"
#include "host/plughost/commands.h"
#include "host/plughost/options.h"

namespace plughost {

void AddReferenceCommand(CLI::App& app) {
  auto args = std::make_shared<PluginArgs>();
  auto sources = std::make_shared<ref::pages::PageSources>();
  CLI::App* command =
      AddPluginCommand(app, "reference", "the API page of what a plug-in registers", args.get());
  // The check runs only when the option is given: an empty folder name is refused, while leaving
  // the option out keeps the default in PageSources.
  command->add_option("--descriptions", sources->descriptions,
                      "folder of the hand-written descriptions (NAME.md for NAME.dll)")
      ->check(CheckNotEmpty("a folder"));
  command->add_option("--examples", sources->examples,
                      "folder of the example programs (NAME/*.bas for NAME.dll)")
      ->check(CheckNotEmpty("a folder"));
  command->callback([args, sources] {
    StartedHost started = StartHost(*args);
    std::string page, error;
    // The page is built completely before any of it is printed, so a failure leaves standard
    // output empty. Fail's default status, kExitUsage, applies here.
    if (!ref::pages::ApiPage(*started.host, started.plugin, *sources, &page, &error)) Fail(error);
    PrintText(page);
    ReportHostErrors(*started.host);
  });
}

}  // namespace plughost
