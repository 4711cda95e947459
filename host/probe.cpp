/*
 * Makes one trial call of a registered method or property getter and keeps what came of it. A
 * ProbedCall builds a receiver where one is needed, lets the caller prepare it, makes the call and
 * copies the messages shown meanwhile; its destructor gives back the result, the arguments and the
 * receiver.
 */
#include "host/probe.h"

#include "host/files.h"

#include <windows.h>

namespace ref {
namespace {

std::string CurrentDirectory() {
  DWORD n = GetCurrentDirectoryW(0, nullptr);
  std::wstring buffer(n, L'\0');
  // The first call counts the terminator and the second does not: for a path of four characters n
  // is 5 and the second call returns 4. Any other answer, such as after a change of directory in
  // between, falls back to ".".
  if (n == 0 || GetCurrentDirectoryW(n, &buffer[0]) != n - 1) return ".";
  buffer.resize(n - 1);
  return Utf8FromWide(buffer);
}

bool IsClassOrExtension(const Registration& r) {
  return r.kind == RegistrationKind::Class || r.kind == RegistrationKind::Extension;
}

// Decides by address, so method must refer to the element inside owner itself; a copy of a shared
// method's record would count as an instance method.
bool IsShared(const Registration& owner, const MethodRecord& method) {
  const MethodRecord* first = owner.sharedMethods.data();
  return &method >= first && &method < first + owner.sharedMethods.size();
}

}  // namespace

// The name is matched without regard to case. A class not listed here yields a null receiver.
HostObject ExtensionReceiver(Host& host, const std::string& hostClass) {
  std::string c = Lower(hostClass);
  if (c == "picture") return host.NewPicture(4, 3, PictureFormat::Bits32);
  if (c == "window") return host.NewWindow(WindowKind::Native);
  if (c == "folderitem") return host.NewFolderItem(CurrentDirectory());
  if (c == "application") return host.Application();
  return nullptr;
}

void ProbedCall::Begin(const Registration& owner, bool withReceiver, const Prepare& prepare) {
  if (withReceiver) {
    if (owner.kind == RegistrationKind::Class)
      receiver_ = host_.NewInstance(owner.name);
    else
      receiver_ = ExtensionReceiver(host_, owner.name);
  }
  if (prepare) prepare(receiver_);
}

// Takes the messages from index firstMessage on: with 3 shown before the call and 5 after it,
// those at 3 and 4 are kept.
void ProbedCall::End(size_t firstMessage) {
  const std::vector<std::string>& shown = host_.Messages();
  messages_.assign(shown.begin() + static_cast<std::ptrdiff_t>(firstMessage), shown.end());
}

ProbedCall::ProbedCall(Host& host, const Registration& owner, const MethodRecord& method,
                       const Prepare& prepare)
    : host_(host) {
  bool withReceiver = IsClassOrExtension(owner) && !IsShared(owner, method);
  Begin(owner, withReceiver, prepare);
  args_ = NeutralArgs(method.parsed);
  // Counted after the receiver, the preparation and the arguments, so messages shown by those
  // steps are not put down to the call.
  size_t firstMessage = host_.Messages().size();
  result_ = host_.CallRecord(receiver_, method, withReceiver, args_);
  End(firstMessage);
}

ProbedCall::ProbedCall(Host& host, const Registration& owner, const PropertyRecord& property,
                       const Prepare& prepare)
    : host_(host) {
  Begin(owner, true, prepare);
  size_t firstMessage = host_.Messages().size();
  result_ = host_.Get(receiver_, owner, property);
  End(firstMessage);
}

ProbedCall::~ProbedCall() {
  host_.Release(result_);
  // Whatever a byref variable holds after the call is the caller's.
  for (const Arg& a : args_) host_.Release(a.value);
  host_.UnlockObject(receiver_);
}

}  // namespace ref
