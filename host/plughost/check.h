// plughost check: a plug-in's records, calls and failure points, each
// finding one line. The work runs in a worker process (the same program,
// started by the command with a hidden option) that reports as it goes; a
// member that faults or does not return ends the worker through the plug-in
// watch, the command turns the watch's line into a finding and starts a new
// worker at the next member, in a fresh host.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/members.h"
#include "host/plughost/commands.h"

namespace plughost {

enum class Pass { Records, Calls, Failures, Windows };
const char* PassName(Pass pass);  // "records", "calls", "failures", "windows"

struct Finding {
  Pass pass = Pass::Records;
  std::string where;  // "OWNER.MEMBER", "MEMBER" of a global method, "record N", "REALPluginMain"
  std::string finding;
};

// Pass 1 on the records a Load received (load: its Load number); appends
// what it finds.
void CheckRecords(const ref::Host& host, int load, std::vector<Finding>* out);
// How many records that load was handed, refused ones included.
int RecordsHandedOver(const ref::Host& host, int load);

// Passes 2 to 4 on one member. It tells `notice` what it is about to call
// (so that a fault can be named, and the calls counted) and when a call's
// failed host or Windows call was made (a failure point), and appends what
// it finds.
class CallNotice {
 public:
  virtual ~CallNotice() = default;
  virtual void Calling(Pass pass, const std::string& what) = 0;
  virtual void FailurePoint(Pass pass) = 0;  // of the failures or the windows pass
};
struct CheckOptions {
  double slow = 5.0;  // --slow SECONDS: a call that takes longer is a finding
};
// The member's slowest call of the calls pass, and how it was made.
struct MemberTimes {
  double seconds = 0;
  std::string call;
};
MemberTimes CheckMember(ref::Host& host, const ref::Member& member, const CheckOptions& options,
                        CallNotice& notice, std::vector<Finding>* out);
// A class's constructors are checked once, as a step of their own before
// its first member: whether this member is that first one.
bool SweepsConstructors(const ref::Host& host, const ref::Member& member);
// The receiver made and given back, with each host call its constructors
// make failed in turn; findings are the member's.
void CheckConstructors(ref::Host& host, const ref::Member& member, const CheckOptions& options,
                       CallNotice& notice, std::vector<Finding>* out);

// The worker: loads the plug-in, checks the records (when first is 0) and
// the members from number `first` on (that member's constructors step left
// out when constructorsDone: a worker before it ended there), writing its
// messages on standard output. Returns the exit status.
int RunCheckWorker(const PluginArgs& args, const CheckOptions& options, size_t first,
                   bool constructorsDone);

}  // namespace plughost
