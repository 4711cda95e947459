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
