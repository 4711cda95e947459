// What plughost's commands share: the step being run, the host options and
// the watched host they make, the one error writer, the clock, the JSON
// helpers.
#include "host/plughost/commands.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <iostream>

#include "host/escape.h"
#include "host/files.h"
#include "host/plughost/options.h"
#include "host/plugin_watch.h"

namespace plughost {
namespace {
// Innermost Step alive, or null; outer_ links it to the ones around it. It is a plain pointer
// without locking, so Steps belong on one thread.
const Step* g_step = nullptr;
}  // namespace

void ReportLine(const std::string& message) {
  std::string_view text = message;
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r'))
    text.remove_suffix(1);
  std::string line = "plughost: " + ref::Escaped(text) + '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

// outer_ takes the old g_step before the body replaces it. Steps must end in the reverse order of
// their making, as local variables do, or g_step would point at a dead one.
Step::Step(std::string what) : what_(std::move(what)), outer_(g_step) { g_step = this; }
Step::~Step() { g_step = outer_; }
const std::string* Step::Current() { return g_step ? &g_step->what_ : nullptr; }

// The options write into *setup while the command line is parsed, so it must live at least that
// long.
void AddHostOptions(CLI::App* command, HostSetup* setup) {
  AddNumberOption(command, "--host-version", &setup->version, "version REALGetRBVersion answers");
  // Without allow_extra_args(false) a vector option goes on taking values, and `--without NAME
  // x.dll` would swallow the DLL as a second entry name.
  command->add_option("--without", setup->without, "entry the resolver answers 0 for")
      ->allow_extra_args(false)
      ->check(CheckEntryName);
  command->add_flag("--debug-mode", setup->debugMode, "REALInDebugMode answers true");
  command->add_option("--preload", setup->preload, "plug-in loaded into the same host first")
      ->allow_extra_args(false)
      ->check(CheckNotEmpty("a DLL"));
  // The last argument asks for a value above 0, so 0, negative numbers and nan are refused while
  // inf passes.
  AddNumberOption(command, "--timeout", &setup->timeout,
                  "seconds a call into the plug-in, or run's whole program, may take "
                  "(60; inf: no limit)",
                  true);
}

std::unique_ptr<ref::Host> NewWatchedHost(const HostSetup& setup) {
  ref::WatchSettings watch;
  watch.timeoutSeconds = setup.timeout;
  watch.program = "plughost";
  watch.exitCode = kExitPlugin;
  ref::WatchPluginCode(watch);
  ref::HostOptions options;
  options.version = setup.version;
  options.without = setup.without;
  options.debugMode = setup.debugMode;
  options.guarded = setup.guarded;
  return std::make_unique<ref::Host>(options);
}

// The DLL is added first, and positional arguments are filled in the order added, so a command's
// own ones, such as picture's member, in and out, follow it.
CLI::App* AddPluginCommand(CLI::App& app, const std::string& name, const std::string& help,
                           PluginArgs* args) {
  CLI::App* command = app.add_subcommand(name, help);
  command->add_option("plugin", args->plugin, "plug-in DLL")->required();
  AddHostOptions(command, &args->setup);
  return command;
}

StartedHost StartHost(const PluginArgs& args, bool keepRefused) {
  const std::string& pluginPath = args.plugin;
  Step step("load " + pluginPath);
  StartedHost started;
  started.host = NewWatchedHost(args.setup);
  std::string error;
  for (const std::string& other : args.setup.preload)
    if (!started.host->Load(other, &error)) Fail(error, kExitLoad);
  started.firstCall = started.host->CallLogSize();
  started.firstError = started.host->Errors().size();
  if (!started.host->Load(pluginPath, &error) &&
      !(keepRefused && !started.host->Refusals().empty()))
    Fail(error, kExitLoad);
  started.load = started.host->Loads();
  started.plugin = ref::FileName(pluginPath);
  return started;
}

void Fail(const std::string& message, int code) {
  ReportLine(message);
  throw Failure{code};
}

void Fail(const ref::FileError& error) {
  Fail(error.message, error.problem == ref::FileProblem::NoMemory ||
                              error.problem == ref::FileProblem::NoDisk
                          ? kExitResources
                          : kExitUsage);
}

double Seconds() {
  static const double frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) / frequency;
}

Json Number(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  return value;
}

Json LiveJson(const ref::LiveCounts& live) {
  Json j;
  j["objects"] = live.objects;
  j["strings"] = live.strings;
  j["locks"] = live.locks;
  return j;
}

// Indent -1 keeps the document on one line and false leaves UTF-8 unescaped. The replace handler
// puts U+FFFD for invalid bytes, where the default handler would throw.
void Print(const Json& document) {
  PrintText(document.dump(-1, ' ', false, Json::error_handler_t::replace) + '\n');
}

void PrintText(const std::string& text) {
  // The flush runs even after a short write, and its result counts too, since a full disk may show
  // up only when the buffer is emptied.
  bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (std::fflush(stdout) != 0 || !written)
    Fail("cannot write the output (" + std::to_string(text.size()) + " bytes) to standard output",
         kExitResources);
}

void ReportHostErrors(const ref::Host& host) {
  for (const std::string& e : host.Errors()) ReportLine("host noticed: " + e);
}

// Written without allocating: memory has just run out.
int ReportOutOfMemory() {
  std::fputs("plughost: not enough memory", stderr);
  if (const std::string* step = Step::Current()) {
    std::fputs(" to ", stderr);
    ref::WriteEscaped(*step, [](const char* bytes, size_t count) {
      std::fwrite(bytes, 1, count, stderr);
    });
  }
  std::fputs("\n", stderr);
  std::fflush(stderr);
  return kExitResources;
}

// Answers true for an empty command line or a leading option, which leaves those cases to CLI11.
// args[0] is the program, so the command is args[1].
bool KnownCommand(CLI::App& app, const std::vector<std::string>& args) {
  if (args.size() < 2 || args[1].rfind("-", 0) == 0) return true;
  std::string names;
  // An empty filter returns all registered subcommands; the overload without arguments would
  // return only those already parsed.
  auto all = app.get_subcommands(std::function<bool(CLI::App*)>());
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i]->check_name(args[1])) return true;
    // Builds the list as it searches: three names read "a, b or c".
    names += (i == 0 ? "" : i + 1 == all.size() ? " or " : ", ") + all[i]->get_name();
  }
  ReportLine("no command is named '" + args[1] + "'; give " + names);
  return false;
}

}  // namespace plughost
