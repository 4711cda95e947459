// plughost run: loads the plug-ins into one host, in the order given, and runs
// a program in the host's BASIC dialect (docs/dialect.md) through it.
#include <windows.h>

#include <iostream>

#include "host/basic/program.h"
#include "host/plughost/commands.h"
#include "host/plughost/options.h"

namespace plughost {
namespace {

// No program of this dialect comes near it; a larger file is not one.
constexpr uint64_t kMaxProgramBytes = 16u << 20;

// Relative paths in a program are taken from its own folder, as a built
// program's are from its own: the run works there, whatever folder plughost
// was started in.
void EnterFolderOf(const std::string& program) {
  std::wstring path = ref::WidePath(program);
  size_t cut = path.find_last_of(L"\\/");
  if (cut == std::wstring::npos) return;
  if (!SetCurrentDirectoryW(path.substr(0, cut + 1).c_str()))
    Fail("cannot work in the folder of " + program + ": " + ref::WindowsReason(GetLastError()));
}

}  // namespace

void AddRunCommand(CLI::App& app) {
  auto setup = std::make_shared<HostSetup>();
  auto program = std::make_shared<std::string>();
  auto plugins = std::make_shared<std::vector<std::string>>();
  CLI::App* command = app.add_subcommand("run", "runs a program through the loaded plug-ins");
  command->add_option("program", *program, "program text (docs/dialect.md)")
      ->required()
      ->check(CheckNotEmpty("a program file"));
  command->add_option("--plugin", *plugins, "plug-in DLL, repeatable, loaded in the order given")
      ->allow_extra_args(false)
      ->check(CheckNotEmpty("a DLL"));
  AddHostOptions(command, setup.get());
  command->callback([setup, program, plugins] {
    std::string text;
    ref::FileError fileError;
    if (!ref::ReadWholeText(*program, kMaxProgramBytes, &text, &fileError)) Fail(fileError);
    std::unique_ptr<ref::Host> watched = NewWatchedHost(*setup);
    ref::Host& host = *watched;
    std::string error;
    for (const std::vector<std::string>* list : {&setup->preload, plugins.get()})
      for (const std::string& dll : *list)
        if (!host.Load(dll, &error)) Fail(error, kExitLoad);
    EnterFolderOf(*program);
    int status = ref::basic::RunProgram(host, *program, text, std::cout, std::cerr,
                                        setup->timeout);
    std::cout.flush();
    ReportHostErrors(host);
    // The interpreter has said what was wrong with the program, in its own line.
    if (status != 0) throw Failure{status};
  });
}

}  // namespace plughost
