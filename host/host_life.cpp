// The reference host's life: making and ending a host, loading plug-ins, the
// gate every entry call passes, and what the host notes along the way.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>

#include "host/files.h"
#include "host/host_impl.h"

namespace ref {
namespace {

Host* g_current = nullptr;
EntryObserver g_observer = nullptr;

}  // namespace

Host::Impl* CurrentImpl() { return g_current ? g_current->impl_.get() : nullptr; }

// ---------------------------------------------------------------------------
// Entry gate

void ObserveEntries(EntryObserver observer) { g_observer = observer; }

bool CountDownToFault(std::vector<int>* pending) {
  bool fail = false;
  for (int& left : *pending)
    if (--left == 0) fail = true;
  pending->erase(std::remove(pending->begin(), pending->end(), 0), pending->end());
  return fail;
}

bool Host::Impl::Enter(EntryId entry) {
  if (g_observer != nullptr) g_observer(EntryName(entry));
  ++callCounts[entry];
  if (inPluginMain || logEveryCall) {
    if (callLog.size() - logStart < kLoggedCallLimit) callLog.push_back(entry);
    else ++unloggedCalls;
  }
  bool fail = withheld[entry];
  std::vector<int>& countdowns = faults[entry];
  if (!countdowns.empty() && CountDownToFault(&countdowns)) fail = true;
  if (fail && entry == kEntry_REALGetRBVersion) answeredVersion = 0.0;
  return !fail;
}

void Host::Impl::Error(const std::string& message) {
  KeepBounded(errors, droppedErrors, message, [] {
    return "more misuse than the host keeps (" + std::to_string(kErrorLimit) +
           " notes): the rest is not noted";
  });
}

void Host::Impl::EndIfStarved() {
  if (!starved || entryDepth != 0) return;
  starved = false;
  throw std::bad_alloc();
}

// ---------------------------------------------------------------------------
// Host

Host::Host(const HostOptions& options) : impl_(new Impl) {
  impl_->options = options;
  for (const std::string& e : options.without) Withhold(e);
  g_current = this;
}

Host::~Host() {
  Impl& h = *impl_;
  // What is still alive goes without destructors: a test that leaks should
  // not run plug-in code after the test has ended.
  for (auto& entry : h.objects) {
    entry.second.dying = true;
    h.ReleaseHostObject(entry.second, true);
    h.FreeBlock(entry.first, entry.second);
  }
  h.objects.clear();
  for (StringRecord* s : h.strings) {
    delete[] s->storage;
    delete s;
  }
  h.strings.clear();
  // Unloading lets the next host load a fresh copy, with tables and caches
  // as the DLL ships them.
  for (auto it = h.modules.rbegin(); it != h.modules.rend(); ++it) FreeLibrary(*it);
  if (g_current == this) g_current = nullptr;
}

Host* Host::Current() { return g_current; }

bool Host::Load(const std::string& path, std::string* error) {
  Impl& h = *impl_;
  auto fail = [&](const std::string& message) {
    if (error) *error = message;
    return false;
  };
  std::string name = FileName(path);
  HMODULE module = LoadLibraryW(WidePath(path).c_str());
  if (module == nullptr)
    return fail("cannot load " + path + ": " + WindowsReason(GetLastError()));
  typedef void* (*Resolver)(const char*);
  auto main = reinterpret_cast<void (*)(Resolver)>(
      reinterpret_cast<void*>(GetProcAddress(module, "REALPluginMain")));
  if (main == nullptr) {
    FreeLibrary(module);
    return fail(name + " has no REALPluginMain");
  }
  h.modules.push_back(module);
  h.currentPlugin = name;
  ++h.loads;
  h.interfaceVersion.reset();
  h.loadError.clear();
  h.recordsThisLoad = 0;
  h.refusals.clear();
  h.answeredVersion = h.withheld[kEntry_REALGetRBVersion] ? 0.0 : h.options.version;
  h.logStart = h.callLog.size();
  h.unloggedCalls = 0;
  h.inPluginMain = true;
  h.CallWithWord(reinterpret_cast<const void*>(main), reinterpret_cast<const void*>(&ResolveEntry),
                 "REALPluginMain");
  h.inPluginMain = false;
  if (h.unloggedCalls != 0)
    h.Error("REALPluginMain made " + std::to_string(h.unloggedCalls) +
            " more host calls than the call log keeps (" + std::to_string(kLoggedCallLimit) + ")");
  h.EndIfStarved();
  if (!h.loadError.empty()) return fail(name + ": " + h.loadError);
  return true;
}

void* Host::Resolve(const char* entryName) { return ResolveEntry(entryName); }
// A name the host has no entry for is answered 0 and never called anyway.
void Host::Withhold(const std::string& entry) {
  EntryId id;
  if (FindEntry(entry.c_str(), &id)) impl_->withheld[id] = true;
}
void Host::Provide(const std::string& entry) {
  EntryId id;
  if (FindEntry(entry.c_str(), &id)) impl_->withheld[id] = false;
}
void Host::FailOn(const std::string& entry, int nth) {
  EntryId id;
  if (nth > 0 && FindEntry(entry.c_str(), &id)) impl_->faults[id].push_back(nth);
}
void Host::ClearFaults() {
  for (std::vector<int>& countdowns : impl_->faults) countdowns.clear();
}
double Host::Version() const { return impl_->options.version; }
void Host::SetDebugMode(bool on) { impl_->options.debugMode = on; }
std::vector<std::string> Host::CallLog() const {
  std::vector<std::string> log;
  log.reserve(impl_->callLog.size());
  for (EntryId id : impl_->callLog) log.push_back(EntryName(id));
  return log;
}
void Host::ClearCallLog() {
  impl_->callLog.clear();
  impl_->logStart = 0;
  impl_->callCounts.fill(0);
}
size_t Host::CallLogSize() const { return impl_->callLog.size(); }
void Host::LogCalls(bool on) { impl_->logEveryCall = on; }
int Host::CallCount(const std::string& entry) const {
  EntryId id;
  if (!FindEntry(entry.c_str(), &id)) return 0;
  uint64_t n = impl_->callCounts[id];
  return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}
std::optional<int32_t> Host::InterfaceVersion() const { return impl_->interfaceVersion; }
const std::vector<std::string>& Host::Messages() const { return impl_->messages; }
void Host::ClearMessages() { impl_->messages.clear(); }
const std::vector<std::string>& Host::Errors() const { return impl_->errors; }
void Host::ClearErrors() {
  impl_->errors.clear();
  impl_->droppedErrors = 0;
}
int Host::Loads() const { return impl_->loads; }
const std::vector<Host::Refusal>& Host::Refusals() const { return impl_->refusals; }

std::ostream& operator<<(std::ostream& out, const LiveCounts& counts) {
  return out << counts.objects << " objects, " << counts.strings << " strings, " << counts.locks
             << " locks";
}

LiveCounts Host::Live() const {
  LiveCounts n;
  // Locks left open by pictures that are gone count along with those of living ones: one orphan
  // and a picture with two open locks make three.
  n.locks = impl_->orphanLocks;
  n.objects = static_cast<int>(impl_->objects.size());
  n.strings = static_cast<int>(impl_->strings.size());
  for (const auto& entry : impl_->objects)
    if (entry.second.kind == ObjectKind::Picture) n.locks += entry.second.picture.locks;
  return n;
}

}  // namespace ref
