// plughost check's worker: the passes themselves, in one watched host,
// reported line by line on standard output as they go, so that the command
// knows which call was running when a fault or the timeout ended it.
//
// Report lines, fields separated by tabs:
//   F pass where finding    a finding
//   R records               the records pass is done
//   N members               how many members the plug-in has
//   M index                 member `index` begins
//   C pass what             the call about to be made
//   P                       that call made the host call failed for it
//   D index                 member `index` is done
//   E                       the worker is done
#include <cstdio>
#include <initializer_list>

#include "host/escape.h"
#include "host/plughost/check.h"

namespace plughost {
namespace {

void Line(std::initializer_list<std::string> fields) {
  std::string line;
  for (const std::string& f : fields) {
    if (!line.empty()) line += '\t';
    line += ref::Escaped(f);  // no tab or line break is left to split the fields
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

void Report(const std::vector<Finding>& found) {
  for (const Finding& f : found) Line({"F", PassName(f.pass), f.where, f.finding});
}

class Notice : public CallNotice {
 public:
  void Calling(Pass pass, const std::string& what) override { Line({"C", PassName(pass), what}); }
  void FailurePoint() override { Line({"P"}); }
};

}  // namespace

const char* PassName(Pass pass) {
  switch (pass) {
    case Pass::Records: return "records";
    case Pass::Calls: return "calls";
    case Pass::Failures: return "failures";
  }
  return "";
}

int RunCheckWorker(const PluginArgs& args, size_t first) {
  // A refused record is a finding; a DLL that cannot be loaded at all is not.
  StartedHost started = StartHost(args, true);
  ref::Host* host = started.host.get();
  const int load = started.load;
  if (first == 0) {
    std::vector<Finding> found;
    CheckRecords(*host, load, &found);
    for (size_t i = started.firstError; i < host->Errors().size(); ++i)
      found.push_back(Finding{Pass::Records, "REALPluginMain", "the host noticed: " + host->Errors()[i]});
    Report(found);
    Line({"R", std::to_string(RecordsHandedOver(*host, load))});
  }
  host->ClearErrors();
  std::vector<Member> members = MembersOf(*host, load);
  Line({"N", std::to_string(members.size())});
  Notice notice;
  for (size_t k = first; k < members.size(); ++k) {
    Line({"M", std::to_string(k), members[k].where});
    std::vector<Finding> found;
    CheckMember(*host, members[k], notice, &found);
    Report(found);
    Line({"D", std::to_string(k)});
  }
  Line({"E"});
  return kExitDone;
}

}  // namespace plughost
