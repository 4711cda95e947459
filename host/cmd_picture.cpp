// plughost picture: not built yet; the picture work replaces this file.
#include "host/commands.h"

namespace plughost {

void AddPictureCommand(CLI::App& app) {
  CLI::App* command = app.add_subcommand("picture", "not built yet");
  command->allow_extras();
  command->callback([] { Fail("picture: not built yet", 2); });
}

}  // namespace plughost
