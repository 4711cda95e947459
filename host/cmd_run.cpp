// plughost run: loads the plug-ins into one host, in the order given, and runs
// a program in the host's BASIC dialect (docs/dialect.md) through it.
#include <cstdio>
#include <iostream>

#include "host/basic/program.h"
#include "host/commands.h"

namespace plughost {
namespace {

// Reads a program text, loads the named plug-ins into a single host and runs the program there,
// giving it the two standard streams. The text is read before the host is created, so an
// unreadable program loads no plug-in.
bool ReadText(const std::string& path, std::string* text) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) text->append(chunk, n);
  // fread returns 0 both at the end and on an error; ferror tells them apart and must be asked
  // before the file is closed.
  bool ok = std::ferror(f) == 0;
  std::fclose(f);
  return ok;
}

}  // namespace

void AddRunCommand(CLI::App& app) {
  auto setup = std::make_shared<HostSetup>();
  auto program = std::make_shared<std::string>();
  auto plugins = std::make_shared<std::vector<std::string>>();
  CLI::App* command = app.add_subcommand("run", "runs a program through the loaded plug-ins");
  command->add_option("program", *program, "program text (docs/dialect.md)")->required();
  // Each --plugin takes exactly one value, so a program path right after it is not taken for
  // another DLL.
  command->add_option("--plugin", *plugins, "plug-in DLL, repeatable, loaded in the order given")
      ->allow_extra_args(false);
  AddHostOptions(command, setup.get());
  command->callback([setup, program, plugins] {
    std::string text;
    if (!ReadText(*program, &text)) Fail("cannot read the program " + *program);
    ref::HostOptions options;
    options.version = setup->version;
    options.without = setup->without;
    options.debugMode = setup->debugMode;
    ref::Host host(options);
    std::string error;
    // Preloaded DLLs come before the --plugin ones, and the first that fails ends the command.
    for (const std::vector<std::string>* list : {&setup->preload, plugins.get()})
      for (const std::string& dll : *list)
        if (!host.Load(dll, &error)) Fail(error, 2);
    int status = ref::basic::RunProgram(host, *program, text, std::cout, std::cerr);
    std::cout.flush();
    ReportHostErrors(host);
    // Thrown last, so output and host errors are already out when the program's status becomes the
    // exit code.
    if (status != 0) throw CLI::RuntimeError(status);
  });
}

}  // namespace plughost
