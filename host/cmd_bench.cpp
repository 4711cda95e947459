// plughost bench: not built yet; the picture work replaces this file.
#include "host/commands.h"

namespace plughost {

void AddBenchCommand(CLI::App& app) {
  CLI::App* command = app.add_subcommand("bench", "not built yet");
  command->allow_extras();
  command->callback([] { Fail("bench: not built yet", 2); });
}

}  // namespace plughost
