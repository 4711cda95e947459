// plughost check PLUGIN.dll: runs the check's worker (this program again,
// with --worker) and gathers what it reports. A fault in plug-in code or a
// call that does not return ends a worker through the plug-in watch, which
// cannot safely go on in that process: the watch's line becomes a finding of
// the member that was running, and a new worker, with a fresh host, goes on
// with the next member. So only members that misbehave cost a process.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <set>
#include <stdexcept>

#include "host/plughost/check.h"
#include "host/plughost/check_messages.h"
#include "host/plughost/options.h"

namespace plughost {
namespace {

std::string NumberText(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

Pass PassNamed(const std::string& name) {
  if (name == "calls") return Pass::Calls;
  if (name == "failures") return Pass::Failures;
  if (name == "windows") return Pass::Windows;
  return Pass::Records;
}

// An exception code in hex, as Windows writes them; a small status as it is.
std::string ExitStatusText(DWORD status) {
  if (status < 0x10000) return std::to_string(status);
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(status));
  return text;
}

struct Totals {
  int records = 0;
  size_t members = 0;
  int calls = 0;
  int failurePoints = 0;
  int windowsFailurePoints = 0;
  std::set<std::string> notWatched;  // Windows functions used and not watched
  std::vector<Finding> findings;
  struct Slowest {
    std::string where, call;
    double seconds;
  };
  std::vector<Slowest> slowest;  // each member's slowest call, in order
};

// What one worker said before it ended.
struct WorkerRun {
  bool finished = false;  // it said it was done, and then exited 0
  bool saidDone = false;  // it said it was done
  bool recordsDone = false;
  long member = -1;       // the member under way when it ended, -1 for none
  std::string where;      // that member's name
  long lastDone = -1;     // the last member whose check was done, -1 for none
  std::string lastWhere;  // that member's name
  Pass pass = Pass::Calls;
  std::string call;       // the call under way
  std::vector<std::string> other;  // lines of its own: the watch's, a load failure's
  DWORD exitCode = 0;
};

class Supervisor {
 public:
  Supervisor(const HostSetup& setup, const CheckOptions& options, const std::string& plugin)
      : setup_(setup), options_(options), plugin_(plugin) {}

  Totals Run() {
    size_t first = 0;
    for (;;) {
      WorkerRun w = Worker(first);
      if (w.finished) break;
      if (w.member < 0 && !w.recordsDone) {
        // Ended while loading: a load, usage or memory failure is the
        // command's own; anything else the plug-in did in REALPluginMain.
        if (w.exitCode == kExitUsage || w.exitCode == kExitLoad || w.exitCode == kExitResources) {
          for (const std::string& line : w.other) std::cerr << line << "\n";
          if (w.other.empty())
            std::cerr << "plughost: the check of " << plugin_ << " ended with exit status "
                      << w.exitCode << "\n";
          throw Failure{static_cast<int>(w.exitCode)};
        }
        totals_.findings.push_back(Finding{Pass::Records, "REALPluginMain", WatchText(w)});
        break;
      }
      if (w.member < 0) {
        // Ended between members, or after the last one (while the plug-in
        // was unloaded, or of damage done before): what was found stands,
        // and the death is one finding more, on the member last done.
        if (w.lastDone < 0) {
          totals_.findings.push_back(Finding{Pass::Records, "REALPluginMain", WatchText(w)});
          break;
        }
        totals_.findings.push_back(
            Finding{Pass::Calls, w.lastWhere,
                    (w.saidDone ? "after the last member, while the plug-in was unloaded, "
                                : "after its check, ") +
                        WatchText(w)});
        first = static_cast<size_t>(w.lastDone) + 1;
        if (first >= totals_.members) break;
        continue;
      }
      totals_.findings.push_back(Finding{w.pass, w.where, w.call + ": " + WatchText(w)});
      // The same call went through with nothing failed: its failed host call was made.
      if (w.pass == Pass::Failures) ++totals_.failurePoints;
      if (w.pass == Pass::Windows) ++totals_.windowsFailurePoints;
      first = static_cast<size_t>(w.member) + 1;
      if (first >= totals_.members) break;
    }
    return totals_;
  }

 private:
  // The watch's line without "plughost: " and the DLL's name: what happened.
  std::string WatchText(const WorkerRun& w) const {
    std::string prefix = "plughost: ";
    for (const std::string& line : w.other) {
      if (line.rfind(prefix, 0) != 0) continue;
      std::string text = line.substr(prefix.size());
      size_t blank = text.find(' ');
      for (const char* what : {" faulted in ", " did not return from "})
        if (blank != std::string::npos && text.compare(blank, std::strlen(what), what) == 0)
          return text.substr(blank + 1);
      return text;
    }
    return "the check's worker ended with exit status " + ExitStatusText(w.exitCode);
  }

  std::wstring CommandLine(size_t first) const {
    wchar_t self[MAX_PATH * 4];
    DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
    std::vector<std::string> args{"check", plugin_, "--host-version", NumberText(setup_.version),
                                  "--timeout", NumberText(setup_.timeout)};
    for (const std::string& e : setup_.without) args.insert(args.end(), {"--without", e});
    for (const std::string& p : setup_.preload) args.insert(args.end(), {"--preload", p});
    if (setup_.debugMode) args.push_back("--debug-mode");
    args.insert(args.end(), {"--slow", NumberText(options_.slow), "--worker", std::to_string(first)});
    std::wstring line = ref::CommandLineArgument(std::wstring(self, n));
    for (const std::string& a : args) line += L" " + ref::CommandLineArgument(ref::WideFromUtf8(a));
    return line;
  }

  WorkerRun Worker(size_t first) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0))
      Fail("cannot make a pipe for the check's worker: " + ref::WindowsReason(GetLastError()),
           kExitResources);
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    start.hStdOutput = writeEnd;
    start.hStdError = writeEnd;
    PROCESS_INFORMATION process{};
    std::wstring line = CommandLine(first);
    BOOL started = CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                  &start, &process);
    DWORD why = GetLastError();
    CloseHandle(writeEnd);
    if (!started) {
      CloseHandle(readEnd);
      Fail("cannot start the check's worker: " + ref::WindowsReason(why), kExitResources);
    }
    // Read while the worker runs, and what is left once it has ended: a
    // process the worker started (Wine's desktop, for a window) may hold the
    // pipe open, so its end is not awaited.
    WorkerRun w;
    std::string pending;
    char buffer[4096];
    for (bool ended = false;;) {
      DWORD ready = 0, got = 0;
      while (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &ready, nullptr) && ready > 0 &&
             ReadFile(readEnd, buffer, std::min<DWORD>(ready, sizeof buffer), &got, nullptr) &&
             got > 0) {
        pending.append(buffer, got);
        size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
          Take(pending.substr(0, end), &w);
          pending.erase(0, end + 1);
        }
      }
      if (ended) break;
      ended = WaitForSingleObject(process.hProcess, 10) == WAIT_OBJECT_0;
    }
    if (!pending.empty()) Take(pending, &w);
    CloseHandle(readEnd);
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &w.exitCode);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    if (w.exitCode != kExitDone) w.finished = false;
    return w;
  }

  // A line that is not one of the worker's (plug-in code may write on
  // standard output too) is kept as its own.
  void Take(const std::string& line, WorkerRun* w) {
    try {
      TakeReport(line, w);
    } catch (const std::logic_error&) {  // a number field that is no number
      w->other.push_back(line);
    }
  }
  void TakeReport(const std::string& line, WorkerRun* w) {
    std::optional<Received> got = ReadMessage(line);
    if (!got) {
      if (!line.empty()) w->other.push_back(line);
      return;
    }
    const std::vector<std::string>& f = got->fields;
    switch (got->message) {
      case Message::Finding:
        totals_.findings.push_back(Finding{PassNamed(f[0]), f[1], f[2]});
        break;
      case Message::RecordsDone:
        totals_.records = std::stoi(f[0]);
        w->recordsDone = true;
        break;
      case Message::Members:
        totals_.members = std::stoul(f[0]);
        w->recordsDone = true;
        break;
      case Message::MemberBegins:
        w->member = std::stol(f[0]);
        w->where = f[1];
        w->call.clear();
        break;
      case Message::Calling:
        w->pass = PassNamed(f[0]);
        w->call = f[1];
        if (w->pass == Pass::Calls) ++totals_.calls;
        break;
      case Message::FailurePoint: ++totals_.failurePoints; break;
      case Message::WindowsFailurePoint: ++totals_.windowsFailurePoints; break;
      case Message::NotWatched: totals_.notWatched.insert(f[0]); break;
      case Message::Slowest: totals_.slowest.push_back({w->where, f[1], std::stod(f[0])}); break;
      case Message::MemberDone:
        w->lastDone = w->member;
        w->lastWhere = w->where;
        w->member = -1;
        break;
      case Message::Done: w->finished = w->saidDone = true; break;
    }
  }

  const HostSetup& setup_;
  const CheckOptions& options_;
  std::string plugin_;
  Totals totals_;
};

void PrintTotals(const Totals& t, const std::string& plugin, bool json) {
  if (json) {
    Json doc;
    doc["plugin"] = plugin;
    doc["records"] = t.records;
    doc["members"] = t.members;
    doc["calls"] = t.calls;
    doc["failure_points"] = t.failurePoints;
    doc["windows_failure_points"] = t.windowsFailurePoints;
    doc["not_watched"] = t.notWatched;
    doc["findings"] = Json::array();
    for (const Finding& f : t.findings)
      doc["findings"].push_back(Json{{"where", f.where}, {"pass", PassName(f.pass)}, {"finding", f.finding}});
    doc["slowest"] = Json::array();
    for (const Totals::Slowest& s : t.slowest)
      doc["slowest"].push_back(Json{{"where", s.where}, {"call", s.call}, {"seconds", Number(s.seconds)}});
    Print(doc);
    return;
  }
  std::string out;
  for (const Finding& f : t.findings) out += plugin + ": " + f.where + ": " + f.finding + "\n";
  if (!t.notWatched.empty()) {
    out += "check: not watched: ";
    for (const std::string& name : t.notWatched)
      out += (name == *t.notWatched.begin() ? "" : ", ") + name;
    out += "\n";
  }
  out += "check: " + std::to_string(t.records) + " records, " + std::to_string(t.members) +
         " members, " + std::to_string(t.calls) + " calls, " + std::to_string(t.failurePoints) +
         " failure points, " + std::to_string(t.windowsFailurePoints) +
         " Windows failure points, " + std::to_string(t.findings.size()) + " findings\n";
  PrintText(out);
}

}  // namespace

void AddCheckCommand(CLI::App& app) {
  auto args = std::make_shared<PluginArgs>();
  auto json = std::make_shared<bool>(false);
  auto worker = std::make_shared<long>(-1);
  auto options = std::make_shared<CheckOptions>();
  CLI::App* command = AddPluginCommand(
      app, "check", "checks a plug-in's records, calls and failure points; exit 3 with findings",
      args.get());
  command->get_option("plugin")->check(CheckNotEmpty("a DLL"));
  command->add_flag("--json", *json, "one JSON document instead of lines");
  AddNumberOption(command, "--slow", &options->slow,
                  "a call that takes longer than this many seconds is a finding (default 5)", true);
  // The command starts itself with this to do the work (see check.h).
  command->add_option("--worker", *worker, "")->group("");
  command->callback([args, json, worker, options] {
    const std::string& plugin = args->plugin;
    if (*worker >= 0) throw Failure{RunCheckWorker(*args, *options, static_cast<size_t>(*worker))};
    Step step("check " + plugin);
    Totals totals = Supervisor(args->setup, *options, plugin).Run();
    PrintTotals(totals, ref::FileName(plugin), *json);
    if (!totals.findings.empty()) throw Failure{kExitPlugin};
  });
}

}  // namespace plughost
