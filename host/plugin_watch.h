// Watching the plug-in code the host runs. The host marks every stretch of
// plug-in code it enters (REALPluginMain, a registered routine, a
// constructor or destructor) with a PluginCode scope. A program that opts in
// with WatchPluginCode gets, for a fault raised while such a scope is open
// (an access violation, a division by zero, ...) or for a call that has not
// returned within the timeout, one line on standard error naming the DLL, the
// step and the exception with its address as module+offset, and the process
// ends with the exit code given. Without it the scopes cost one test each.
#pragma once
#include <string>

#include "host/host.h"

namespace ref {

struct WatchSettings {
  double timeoutSeconds = 60.0;  // infinity: no limit
  std::string program = "host";  // the report line begins "program: "
  int exitCode = 3;
};

// Once per process; later calls change nothing.
void WatchPluginCode(const WatchSettings& settings);

// Memory kept no-access around what plug-in code is given: the pages before
// and after a guarded picture's pixels or an object's instance data. A fault
// there is reported as what it is ("wrote past the end of the receiver's
// pixels", "read past its instance data") rather than as a plain access
// violation. The table holds kMostGuarded regions; past that, memory is
// still guarded but a fault in it reads as a plain one.
enum class Guarded { Pixels, InstanceData };
constexpr int kMostGuarded = 1024;
// [below, begin) and [end, above) are the no-access stretches; possessive
// names the owner ("a picture's", "the receiver's", "its"). Returns the
// region's number for the calls below, -1 when the table is full.
int GuardRegion(Guarded kind, const void* below, const void* begin, const void* end,
                const void* above, const char* possessive);
void RenameGuarded(int region, const char* possessive);
void UnguardRegion(int region);
// "before the start of the receiver's pixels", "past its instance data":
// what an access on that side touched.
std::string GuardedPhrase(Guarded kind, bool before, const char* possessive);

class PluginCode {
 public:
  // step and subject are joined for the report ("REALPluginMain", or "the
  // constructor of " and a class name); both must outlive the scope.
  PluginCode(const void* routine, const char* step, const char* subject = "");
  // A routine called by its declaration, which must outlive the scope.
  PluginCode(const void* routine, const Declaration& declaration);
  ~PluginCode();
  PluginCode(const PluginCode&) = delete;
  PluginCode& operator=(const PluginCode&) = delete;

 private:
  bool active_ = false;
};

}  // namespace ref
