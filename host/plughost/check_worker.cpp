// plughost check's worker: the passes themselves, in one watched host,
// reported message by message (check_messages.h) on standard output as they
// go.
#include <cstdio>
#include <set>

#include "host/plughost/check.h"
#include "host/plughost/check_messages.h"
#include "host/plughost/check_windows.h"

namespace plughost {
namespace {

void Report(const std::vector<Finding>& found) {
  for (const Finding& f : found) Send(Message::Finding, {PassName(f.pass), f.where, f.finding});
}

class Notice : public CallNotice {
 public:
  void Calling(Pass pass, const std::string& what) override { Send(Message::Calling, {PassName(pass), what}); }
  void FailurePoint(Pass pass) override {
    Send(pass == Pass::Windows ? Message::WindowsFailurePoint : Message::FailurePoint);
  }
};

// The Windows functions without a row found since the last time, each once:
// sent as they come, so that a worker that ends early has told them.
void SendUnwatched(std::set<std::string>* sent) {
  for (const std::string& name : UnwatchedWindowsFunctions())
    if (sent->insert(name).second) Send(Message::NotWatched, {name});
}

}  // namespace

const char* PassName(Pass pass) {
  switch (pass) {
    case Pass::Records: return "records";
    case Pass::Calls: return "calls";
    case Pass::Failures: return "failures";
    case Pass::Windows: return "windows";
  }
  return "";
}

int RunCheckWorker(const PluginArgs& args, const CheckOptions& options, size_t first,
                   bool constructorsDone) {
  // Its Windows calls are watched from REALPluginMain on. A DLL that cannot
  // be loaded is left for the host's Load to report.
  std::string why;
  WatchWindowsCalls(args.plugin, &why);
  // A refused record is a finding; a DLL that cannot be loaded at all is not.
  PluginArgs guarded = args;
  guarded.setup.guarded = true;
  StartedHost started = StartHost(guarded, true);
  ref::Host* host = started.host.get();
  const int load = started.load;
  if (first == 0) {
    std::vector<Finding> found;
    CheckRecords(*host, load, &found);
    for (size_t i = started.firstError; i < host->Errors().size(); ++i)
      found.push_back(Finding{Pass::Records, "REALPluginMain", "the host noticed: " + host->Errors()[i]});
    for (const std::string& b : host->Breaches()) found.push_back(Finding{Pass::Records, "REALPluginMain", b});
    Report(found);
    Send(Message::RecordsDone, {std::to_string(RecordsHandedOver(*host, load))});
  }
  host->ClearErrors();
  host->LogCalls(true);  // each call's sequence of host calls decides what is swept
  host->ClearBreaches();
  std::vector<ref::Member> members = ref::CallableMembersOf(host->Registrations(), load);
  Send(Message::Members, {std::to_string(members.size())});
  std::set<std::string> unwatched;
  SendUnwatched(&unwatched);
  Notice notice;
  for (size_t k = first; k < members.size(); ++k) {
    std::vector<Finding> found;
    if (SweepsConstructors(*host, members[k]) && !(k == first && constructorsDone)) {
      Send(Message::ConstructorsBegin, {std::to_string(k), members[k].Where()});
      CheckConstructors(*host, members[k], options, notice, &found);
      Report(found);
      found.clear();
    }
    Send(Message::MemberBegins, {std::to_string(k), members[k].Where()});
    MemberTimes times = CheckMember(*host, members[k], options, notice, &found);
    Report(found);
    SendUnwatched(&unwatched);
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", times.seconds);
    Send(Message::Slowest, {seconds, times.call});
    Send(Message::MemberDone, {std::to_string(k)});
  }
  Send(Message::Done);
  return kExitDone;
}

}  // namespace plughost
