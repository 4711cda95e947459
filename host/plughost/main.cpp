// plughost: loads a plug-in into the reference host and reports on it.
#include <fcntl.h>
#include <io.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/files.h"
#include "host/plughost/commands.h"

// The command line comes as UTF-16 and goes on as UTF-8, so a path may hold
// any character (the ANSI code page holds few).
int wmain(int argc, wchar_t** wargv) {
  // Every line ends in a bare LF, as the documented output is read on any
  // system; text mode would put a CR before each.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(ref::Utf8FromWide(wargv[i]));
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  CLI::App app("Loads a plug-in into the reference host and reports what it does.", "plughost");
  app.require_subcommand(1);
  // Linux paths ("/work/x.dll") are arguments, never Windows-style "/option"s.
  app.allow_windows_style_options(false);
  plughost::AddDescribeCommand(app);
  plughost::AddProbeCommand(app);
  plughost::AddPictureCommand(app);
  plughost::AddBenchCommand(app);
  plughost::AddReferenceCommand(app);
  plughost::AddRunCommand(app);
  plughost::AddCheckCommand(app);
  try {
    if (!plughost::KnownCommand(app, args)) return plughost::kExitUsage;
    app.parse(argc, argv.data());
  } catch (const CLI::Success& e) {
    return app.exit(e);  // --help
  } catch (const CLI::Error& e) {
    plughost::ReportLine(e.what());
    return plughost::kExitUsage;
  } catch (const plughost::Failure& f) {
    return f.code;
  } catch (const std::bad_alloc&) {
    return plughost::ReportOutOfMemory();
  } catch (const std::length_error&) {
    return plughost::ReportOutOfMemory();
  }
  return plughost::kExitDone;
}
