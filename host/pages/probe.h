// One registered member called once, the way plughost probe calls it: on a
// fresh receiver, with neutral arguments. plughost probe reports what every
// member answered; the API pages state what each Mac-only member answers on
// Windows, found by calling it so (WindowsAnswer).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "host/host.h"

namespace ref::pages {

// A fresh host object standing for an extended host class: "Picture" a 4x3
// 32-bit picture, "window" a window with a native window, "folderitem" a
// folder item of the current directory, "application" the application
// object; nil for any other name. One reference, the caller's.
HostObject ExtensionReceiver(Host& host, const std::string& hostClass);

// The call, and what it answered. The result, whatever byref variables hold
// afterwards, and the receiver stay alive until the ProbedCall goes.
class ProbedCall {
 public:
  // Runs on the receiver before the call (after its constructors).
  using Prepare = std::function<void(HostObject receiver)>;

  // A method, module member or global method of `owner`; a shared method is
  // called without a receiver.
  ProbedCall(Host& host, const Registration& owner, const MethodRecord& method,
             const Prepare& prepare = nullptr);
  // A property read through the host's own machinery.
  ProbedCall(Host& host, const Registration& owner, const PropertyRecord& property,
             const Prepare& prepare = nullptr);
  ~ProbedCall();
  ProbedCall(const ProbedCall&) = delete;
  ProbedCall& operator=(const ProbedCall&) = delete;

  const Value& result() const { return result_; }
  // Nil for module members, global and shared methods.
  HostObject receiver() const { return receiver_; }
  // Texts shown through RuntimeMsgBox during the call.
  const std::vector<std::string>& messages() const { return messages_; }

 private:
  void Begin(const Registration& owner, bool withReceiver, const Prepare& prepare);
  void End(size_t firstMessage);

  Host& host_;
  HostObject receiver_ = nullptr;
  Value result_;
  std::vector<Arg> args_;
  std::vector<std::string> messages_;
};

// What a member answers on Windows, as the page says it: "answers `0`",
// "reads `Nil` when new; keeps what is assigned", "sets `LastError` to
// `-1`", "does nothing"; "" for an event. Beyond the answer of a fresh
// receiver: whether an assignment sticks, and which of the receiver's own
// values a method changes (found by calling it again on a receiver whose
// assignable values were first set to samples, then comparing what it reads
// before and after).
std::string WindowsAnswer(Host& host, const Registration& owner, const PropertyRecord& property);
std::string WindowsAnswer(Host& host, const Registration& owner, const MethodRecord& method);

}  // namespace ref::pages
