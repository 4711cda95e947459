// A registered member called once, the way plughost probe calls it: on a
// fresh receiver, with neutral arguments. plughost probe reports what every
// member answered, plughost check makes its receivers the same way, and the
// API pages state what each Mac-only member answers on Windows, found by
// calling it so.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/members.h"

namespace ref {

// A fresh host object standing for an extended host class: "Picture" a 4x3
// 32-bit picture, "window" a window with a native window, "folderitem" a
// folder item of the current directory, "application" the application
// object; nil for any other name. One reference, the caller's.
HostObject ExtensionReceiver(Host& host, const std::string& hostClass);
// A fresh receiver for the member: a new instance of its class, or the
// extended host class's object; nil for a member without one. One
// reference, the caller's.
HostObject NewReceiver(Host& host, const Member& member);

// The call, and what it answered. The result, whatever byref variables hold
// afterwards, and the receiver stay alive until the ProbedCall goes.
class ProbedCall {
 public:
  // Runs on the receiver before the call (after its constructors).
  using Prepare = std::function<void(HostObject receiver)>;

  // A method is called with neutral arguments; a property is read through
  // the host's own machinery. An event cannot be called.
  ProbedCall(Host& host, const Member& member, const Prepare& prepare = nullptr);
  ~ProbedCall();
  ProbedCall(const ProbedCall&) = delete;
  ProbedCall& operator=(const ProbedCall&) = delete;

  const Value& result() const { return result_; }
  // Nil for module members, global and shared methods.
  HostObject receiver() const { return receiver_; }
  // Texts shown through RuntimeMsgBox during the call.
  const std::vector<std::string>& messages() const { return messages_; }

 private:
  Host& host_;
  HostObject receiver_ = nullptr;
  Value result_;
  std::vector<Arg> args_;
  std::vector<std::string> messages_;
};

}  // namespace ref
