// plughost's commands. Each command lives in a file of its own (cmd_*.cpp)
// and registers itself on the program's CLI11 app through one Add*Command
// function; the helpers here (commands.cpp) are what the commands and wmain
// share.
#pragma once
#include <CLI/CLI.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/files.h"
#include "host/host.h"

namespace plughost {

// Keys stay in the order written, as the documented output shows them.
using Json = nlohmann::ordered_json;

// Exit statuses: every way plughost ends is one of these.
enum Exit : int {
  kExitDone = 0,       // the command ran; its output is on standard output
  kExitUsage = 1,      // bad usage or bad input (options, arguments, picture files)
  kExitLoad = 2,       // the DLL could not be loaded
  kExitPlugin = 3,     // the plug-in faulted or did not return in time
  kExitResources = 4,  // not enough memory or disk for the work
};

// The host options every command accepts.
struct HostSetup {
  double version = 2012.0;
  std::vector<std::string> without;  // --without ENTRY, repeatable
  bool debugMode = false;
  std::vector<std::string> preload;  // --preload OTHER.dll, repeatable, loaded first
  double timeout = 60.0;  // --timeout SECONDS: a call into a plug-in not back by then ends the run
  bool guarded = false;   // pictures and instance data between no-access pages (check's worker)
};
void AddHostOptions(CLI::App* command, HostSetup* setup);

// A fresh host with the command's host options, the plug-in code it runs
// watched from then on (faults and --timeout end the process with
// kExitPlugin).
std::unique_ptr<ref::Host> NewWatchedHost(const HostSetup& setup);

// What every command of one plug-in reads: `plughost NAME PLUGIN.dll ...`
// and the host options.
struct PluginArgs {
  HostSetup setup;
  std::string plugin;
};
// Adds such a command, its PLUGIN.dll argument and the host options, read
// into *args; the caller adds the command's own arguments and its callback.
CLI::App* AddPluginCommand(CLI::App& app, const std::string& name, const std::string& help,
                           PluginArgs* args);

// A fresh host with the preloads and then the plug-in loaded into it.
struct StartedHost {
  std::unique_ptr<ref::Host> host;
  std::string plugin;  // file name of the plug-in named last
  int load = 0;        // its Load number: Registration::load of what it registered
  size_t firstCall = 0;  // index in the call log of its first entry call
  size_t firstError = 0;  // index in Host::Errors of the first noticed while it loaded
};
// Watches the plug-in code from then on (faults and --timeout end the
// process with kExitPlugin). On failure prints the one-line message on stderr
// and exits kExitLoad (through Fail); with keepRefused, a plug-in whose
// records the host refused (Host::Refusals) is loaded all the same.
StartedHost StartHost(const PluginArgs& args, bool keepRefused = false);

// Ends the command: message on stderr, exit status code (by an exception
// that main catches, so the host and everything else unwinds first).
[[noreturn]] void Fail(const std::string& message, int code = kExitUsage);
// The one error writer: "plughost: MESSAGE" as one line on stderr, whatever
// the message held: what it quotes from outside (a path, a file's bytes, a
// plug-in's text) is written escaped (ref::Escaped), line breaks included.
void ReportLine(const std::string& message);
// "plughost: not enough memory to <the current Step>", written without
// allocating; answers kExitResources.
int ReportOutOfMemory();
// False, with the line that names the commands, when the first argument is
// no option and names no command (CLI11 would only say one is required).
bool KnownCommand(CLI::App& app, const std::vector<std::string>& args);
// A file's problem: bad input exits kExitUsage, memory or disk kExitResources.
[[noreturn]] void Fail(const ref::FileError& error);
struct Failure {
  int code;
};

// What the command is doing while one is alive, for the line when memory
// runs out: "not enough memory to <what>".
class Step {
 public:
  explicit Step(std::string what);
  ~Step();
  Step(const Step&) = delete;
  Step& operator=(const Step&) = delete;
  static const std::string* Current();

 private:
  std::string what_;
  const Step* outer_;
};

// A steady clock, in seconds from an arbitrary start, for timing calls.
double Seconds();

// A number for the JSON output: NaN and the infinities as the strings
// "nan", "inf" and "-inf" (the library would write null).
Json Number(double value);
Json LiveJson(const ref::LiveCounts& live);
void Print(const Json& document);  // one line on standard output
// TEXT on standard output, every byte written and flushed, or the command
// ends with kExitResources.
void PrintText(const std::string& text);
// Misuse the host noticed (Host::Errors), one line each on standard error;
// the output and the exit status stay as they are.
void ReportHostErrors(const ref::Host& host);

// The Picture members that picture and bench run: each member's name (as the
// command line gives it) and the declaration it is registered under, in
// registration order; RotateXKZ takes an angle and a background colour.
struct PictureMember {
  const char* name;
  const char* declaration;
};
const std::vector<PictureMember>& PictureMembers();

// describe PLUGIN.dll
void AddDescribeCommand(CLI::App& app);
// probe PLUGIN.dll
void AddProbeCommand(CLI::App& app);
// picture GYRE.dll MEMBER IN OUT [--format ...] [--angle A] [--background 0xRRGGBB]
//         [--width W --height H]
void AddPictureCommand(CLI::App& app);
// reference PLUGIN.dll: Markdown written from the registered records
void AddReferenceCommand(CLI::App& app);
// bench GYRE.dll [--width W --height H --repeat N --angle A]
void AddBenchCommand(CLI::App& app);
// run PROGRAM [--plugin DLL]...: a program in the host's dialect
void AddRunCommand(CLI::App& app);
// check PLUGIN.dll [--json]: records, calls and failure points (plughost/cmd_check.cpp)
void AddCheckCommand(CLI::App& app);

}  // namespace plughost
