// The reference host's life: making and ending a host, loading plug-ins, the
// gate every entry call passes, and what the host notes along the way.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ostream>

#include "host/files.h"
#include "host/host_impl.h"
#include "host/plugin_watch.h"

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

bool Host::Impl::Enter(const char* entry) {
  if (g_observer != nullptr) g_observer(entry);
  callLog.push_back(entry);
  ++callCounts[entry];
  bool fail = withheld.count(entry) != 0;
  auto it = faults.find(entry);
  if (it != faults.end() && CountDownToFault(&it->second)) fail = true;
  if (fail && std::strcmp(entry, "REALGetRBVersion") == 0) answeredVersion = 0.0;
  return !fail;
}

// ---------------------------------------------------------------------------
// Host

Host::Host(const HostOptions& options) : impl_(new Impl) {
  impl_->options = options;
  for (const std::string& e : options.without) impl_->withheld.insert(e);
  g_current = this;
}

Host::~Host() {
  Impl& h = *impl_;
  // What is still alive goes without destructors: a test that leaks should
  // not run plug-in code after the test has ended.
  for (auto& entry : h.objects) {
    entry.second.dying = true;
    h.ReleaseHostObject(entry.second, true);
    std::free(entry.first);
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
  h.answeredVersion = h.withheld.count("REALGetRBVersion") ? 0.0 : h.options.version;
  PluginCode watched(reinterpret_cast<const void*>(main), "REALPluginMain");
  main(&ResolveEntry);
  if (!h.loadError.empty()) return fail(name + ": " + h.loadError);
  return true;
}

void* Host::Resolve(const char* entryName) { return ResolveEntry(entryName); }
void Host::Withhold(const std::string& entry) { impl_->withheld.insert(entry); }
void Host::Provide(const std::string& entry) { impl_->withheld.erase(entry); }
void Host::FailOn(const std::string& entry, int nth) {
  if (nth > 0) impl_->faults[entry].push_back(nth);
}
void Host::ClearFaults() { impl_->faults.clear(); }
double Host::Version() const { return impl_->options.version; }
void Host::SetDebugMode(bool on) { impl_->options.debugMode = on; }
const std::vector<std::string>& Host::CallLog() const { return impl_->callLog; }
void Host::ClearCallLog() {
  impl_->callLog.clear();
  impl_->callCounts.clear();
}
int Host::CallCount(const std::string& entry) const {
  auto it = impl_->callCounts.find(entry);
  return it == impl_->callCounts.end() ? 0 : it->second;
}
std::optional<int32_t> Host::InterfaceVersion() const { return impl_->interfaceVersion; }
const std::vector<std::string>& Host::Messages() const { return impl_->messages; }
void Host::ClearMessages() { impl_->messages.clear(); }
const std::vector<std::string>& Host::Errors() const { return impl_->errors; }
void Host::ClearErrors() { impl_->errors.clear(); }
int Host::Loads() const { return impl_->loads; }
const std::vector<Host::Refusal>& Host::Refusals() const { return impl_->refusals; }

std::ostream& operator<<(std::ostream& out, const LiveCounts& counts) {
  return out << counts.objects << " objects, " << counts.strings << " strings, " << counts.locks
             << " locks";
}

LiveCounts Host::Live() const {
  LiveCounts n;
  n.locks = impl_->orphanLocks;
  n.objects = static_cast<int>(impl_->objects.size());
  n.strings = static_cast<int>(impl_->strings.size());
  for (const auto& entry : impl_->objects)
    if (entry.second.kind == ObjectKind::Picture) n.locks += entry.second.picture.locks;
  return n;
}

}  // namespace ref
