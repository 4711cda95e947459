/*
 * Makes one call to a registered member and keeps everything that call handed back until the
 * object goes. The constructor picks the receiver, runs the prepare hook, notes how many messages
 * exist, calls, then copies the later ones; the destructor gives the references back.
 */
#include "host/prober.h"

#include <windows.h>

#include "host/files.h"

namespace ref {
namespace {

std::string CurrentDirectory() {
  DWORD n = GetCurrentDirectoryW(0, nullptr);
  std::wstring buffer(n, L'\0');
  // The first call answers the size with the terminator, the second the length without it: for
  // C:\x, 5 and then 4. A directory that changed length in between falls back to ".".
  if (n == 0 || GetCurrentDirectoryW(n, &buffer[0]) != n - 1) return ".";
  buffer.resize(n - 1);
  return Utf8FromWide(buffer);
}

}  // namespace

HostObject ExtensionReceiver(Host& host, const std::string& hostClass) {
  std::string c = Lower(hostClass);
  if (c == "picture") return host.NewPicture(4, 3, PictureFormat::Bits32);
  if (c == "window") return host.NewWindow(WindowKind::Native);
  if (c == "folderitem") return host.NewFolderItem(CurrentDirectory());
  if (c == "application") return host.Application();
  return nullptr;
}

HostObject NewReceiver(Host& host, const Member& member) {
  if (!member.HasReceiver()) return nullptr;
  if (member.owner->kind == RegistrationKind::Class) return host.NewInstance(member.owner->name);
  return ExtensionReceiver(host, member.owner->name);
}

ProbedCall::ProbedCall(Host& host, const Member& member, const Prepare& prepare) : host_(host) {
  receiver_ = NewReceiver(host_, member);
  if (prepare) prepare(receiver_);
  // Counted after prepare has run, so messages from constructors and from prepare stay out of
  // messages_.
  size_t firstMessage = host_.Messages().size();
  if (member.property != nullptr) {
    result_ = host_.Get(receiver_, *member.owner, *member.property);
  } else if (member.method != nullptr) {
    args_ = NeutralArgs(member.method->parsed);
    result_ = host_.CallRecord(receiver_, *member.method, member.HasReceiver(), args_);
  }
  const std::vector<std::string>& shown = host_.Messages();
  messages_.assign(shown.begin() + static_cast<std::ptrdiff_t>(firstMessage), shown.end());
}

ProbedCall::~ProbedCall() {
  host_.Release(result_);
  // Whatever a byref variable holds after the call is the caller's.
  for (const Arg& a : args_) host_.Release(a.value);
  host_.UnlockObject(receiver_);
}

}  // namespace ref
