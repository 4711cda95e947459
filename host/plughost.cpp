// plughost: loads a plug-in into the reference host and reports on it.
#include <fcntl.h>
#include <io.h>

#include <cmath>
#include <cstdio>
#include <iostream>

#include "host/commands.h"

namespace plughost {

// The options write through the setup pointer while the command line is parsed, so *setup has to
// outlive the parse.
void AddHostOptions(CLI::App* command, HostSetup* setup) {
  command->add_option("--host-version", setup->version, "version REALGetRBVersion answers");
  // One value per occurrence: the option is repeated for more entries, and a plug-in path that
  // follows it is not swallowed as another value.
  command->add_option("--without", setup->without, "entry the resolver answers 0 for")
      ->allow_extra_args(false);
  command->add_flag("--debug-mode", setup->debugMode, "REALInDebugMode answers true");
  command->add_option("--preload", setup->preload, "plug-in loaded into the same host first")
      ->allow_extra_args(false);
}

// Fail throws on the first plug-in that does not load, so a StartedHost is returned only when the
// preloads and the plug-in itself are all in.
StartedHost StartHost(const HostSetup& setup, const std::string& pluginPath) {
  ref::HostOptions options;
  options.version = setup.version;
  options.without = setup.without;
  options.debugMode = setup.debugMode;
  StartedHost started;
  started.host.reset(new ref::Host(options));
  std::string error;
  for (const std::string& other : setup.preload)
    if (!started.host->Load(other, &error)) Fail(error);
  // Taken between the preloads and the plug-in: if the preloads logged 12 calls, firstCall is 12,
  // the index of the first call logged after them.
  started.firstCall = started.host->CallLog().size();
  if (!started.host->Load(pluginPath, &error)) Fail(error);
  started.load = started.host->Loads();
  // Either separator counts: "/work/x.dll" gives "x.dll", and a bare name is kept whole.
  size_t cut = pluginPath.find_last_of("/\\");
  started.plugin = cut == std::string::npos ? pluginPath : pluginPath.substr(cut + 1);
  return started;
}

// Does not return. CLI11 prints nothing more for a RuntimeError, so the message appears once and
// the code becomes the exit status in main.
void Fail(const std::string& message, int code) {
  std::cerr << "plughost: " << message << std::endl;
  throw CLI::RuntimeError(code);
}

// JSON has no NaN or infinity and the library would write null for them, so they go out as
// strings.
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

// Unsigned bytes keep both digit indexes within 0 to 15: 0x1F gives "1f".
std::string Hex(const void* bytes, size_t count) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  const auto* p = static_cast<const unsigned char*>(bytes);
  for (size_t i = 0; i < count; ++i) {
    out += digits[p[i] >> 4];
    out += digits[p[i] & 15];
  }
  return out;
}

void Print(const Json& document) {
  // Indent -1 keeps the document on one line; invalid UTF-8 is replaced, where the default handler
  // would throw.
  std::string text = document.dump(-1, ' ', false, Json::error_handler_t::replace);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void ReportHostErrors(const ref::Host& host) {
  for (const std::string& e : host.Errors()) std::cerr << "plughost: host noticed: " << e << "\n";
}

}  // namespace plughost

int main(int argc, char** argv) {
  // Every line ends in a bare LF, as the documented output is read on any
  // system; text mode would put a CR before each.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  CLI::App app("Loads a plug-in into the reference host and reports what it does.", "plughost");
  app.require_subcommand(1);
  // Linux paths ("/work/x.dll") are arguments, never Windows-style "/option"s.
  app.allow_windows_style_options(false);
  // Wrong arguments give one line on standard error.
  app.failure_message([](const CLI::App*, const CLI::Error& e) {
    return std::string("plughost: ") + e.what() + "\n";
  });
  plughost::AddDescribeCommand(app);
  plughost::AddProbeCommand(app);
  plughost::AddPictureCommand(app);
  plughost::AddBenchCommand(app);
  plughost::AddReferenceCommand(app);
  plughost::AddRunCommand(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::Error& e) {
    // Gives 0 after a help request, and the code passed to Fail for a RuntimeError.
    return app.exit(e);
  }
  return 0;
}
