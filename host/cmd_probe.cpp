// plughost probe: calls every registered member once and reports what it
// answered, then what is still alive.
#include <windows.h>

#include <cctype>

#include "host/commands.h"
#include "host/files.h"

namespace plughost {
namespace {

// Calls each property getter and method a plug-in registered once, with neutral arguments, and
// prints the answers as JSON. The command's callback picks the registrations of the load under
// test and hands them to Prober, which for each member makes a receiver where one is needed,
// calls, records through Add and releases. Recording has to come before releasing, because it
// reads the strings, objects and instance data the references keep alive. The live list is taken
// last, so it shows what outlived those releases.
std::string CurrentDirectory() {
  DWORD n = GetCurrentDirectoryW(0, nullptr);
  std::wstring buffer(n, L'\0');
  // The first call returns the size with the terminator, the second the length without it: for
  // C:\tmp that is 7, then 6. Any other answer, such as after a change of directory in between,
  // falls back to ".".
  if (n == 0 || GetCurrentDirectoryW(n, &buffer[0]) != n - 1) return ".";
  buffer.resize(n - 1);
  return ref::Utf8FromWide(buffer);
}

// A fresh host object for an extension's member.
HostObject ExtensionReceiver(ref::Host& host, const std::string& hostClass) {
  // A class other than these four gives nullptr, which the caller then passes on as the receiver.
  std::string c = ref::Lower(hostClass);
  if (c == "picture") return host.NewPicture(4, 3, ref::PictureFormat::Bits32);
  if (c == "window") return host.NewWindow(ref::WindowKind::Native);
  if (c == "folderitem") return host.NewFolderItem(CurrentDirectory());
  if (c == "application") return host.Application();
  return nullptr;
}

// Only reads the value; the caller still has to release it. A null string becomes JSON null, while
// an empty one becomes an object with empty text, so the two can be told apart.
Json ValueJson(ref::Host& host, const ref::Value& v) {
  switch (v.type) {
    case ref::Type::Integer: return v.i;
    // The cast keeps a colour with its high byte set from printing as negative: -1 becomes
    // 4294967295.
    case ref::Type::Color: return static_cast<uint32_t>(v.i);
    case ref::Type::Boolean: return v.i != 0;
    case ref::Type::Single:
    case ref::Type::Double: return Number(v.d);
    case ref::Type::String: {
      if (v.ref == nullptr) return nullptr;
      std::string bytes = host.Bytes(v.str());
      Json s;
      s["text"] = host.Utf8(v.str());
      s["hex"] = Hex(bytes.data(), bytes.size());
      s["encoding"] = host.Encoding(v.str());
      return s;
    }
    case ref::Type::Object:
      if (v.ref == nullptr) return nullptr;
      return Json{{"class", host.ClassName(v.obj())}};
    default: return nullptr;
  }
}

// Strings and objects are the only values that hold a reference, and each kind has its own unlock
// call.
void Release(ref::Host& host, const ref::Value& v) {
  if (v.ref == nullptr) return;
  if (v.type == ref::Type::String) host.UnlockString(v.str());
  else if (v.type == ref::Type::Object) host.UnlockObject(v.obj());
}

// Gathers one JSON entry per member in results, which the command reads after the last
// registration. It keeps a reference to the host, so the host must outlive it.
class Prober {
 public:
  explicit Prober(ref::Host& host) : host_(host) {}

  void Registration(const ref::Registration& r) {
    // The entry a record came through decides how its members are called. Records from
    // PluginRegisterMethod have no owner, so theirs is null; a module keeps its name as owner but
    // its methods get no receiver.
    bool isClass = r.entry == "PluginRegisterClass";
    bool isExtension = r.entry == "PluginRegisterClassExtension";
    Json owner = r.entry == "PluginRegisterMethod" ? Json(nullptr) : Json(r.name);
    for (const ref::PropertyRecord& p : r.properties) {
      // Each member asks for its own receiver, so what one getter does to a class instance does
      // not show in the next.
      HostObject receiver = Receiver(r);
      size_t firstMessage = host_.Messages().size();
      ref::Value v = host_.Get(receiver, r, p);
      Json result;
      result["type"] = ref::Lower(p.type);
      result["value"] = ValueJson(host_, v);
      Add(owner, p.name, "get", result, firstMessage, isClass ? receiver : nullptr, r);
      Release(host_, v);
      host_.UnlockObject(receiver);
    }
    for (const ref::MethodRecord& m : r.methods)
      Method(r, owner, m, isClass || isExtension, isClass);
    // Shared methods belong to the class itself and run without an instance, even when the record
    // is a class.
    for (const ref::MethodRecord& m : r.sharedMethods) Method(r, owner, m, false, false);
  }

  Json results = Json::array();

 private:
  HostObject Receiver(const ref::Registration& r) {
    if (r.entry == "PluginRegisterClass") return host_.NewInstance(r.name);
    if (r.entry == "PluginRegisterClassExtension") return ExtensionReceiver(host_, r.name);
    return nullptr;
  }

  // An extension method has a receiver but no data to show, as its receiver is a host object;
  // hence two separate flags.
  void Method(const ref::Registration& r, const Json& owner, const ref::MethodRecord& m,
              bool withReceiver, bool withData) {
    HostObject receiver = withReceiver ? Receiver(r) : nullptr;
    std::vector<ref::Arg> args = ref::NeutralArgs(m.parsed);
    // Read after the receiver exists, so messages shown while creating it are not counted as the
    // member's.
    size_t firstMessage = host_.Messages().size();
    ref::Value v = host_.CallRecord(receiver, m, withReceiver, args);
    Json result;
    result["type"] = m.parsed.resultName.empty() ? "none" : ref::Lower(m.parsed.resultName);
    // A method without a result gets no "value" key at all, which differs from one that answered
    // null.
    if (m.parsed.result != ref::Type::None) result["value"] = ValueJson(host_, v);
    Add(owner, m.declaration, "method", result, firstMessage, withData ? receiver : nullptr, r);
    Release(host_, v);
    // Whatever a byref variable holds after the call is the caller's.
    for (const ref::Arg& a : args) Release(host_, a.value);
    host_.UnlockObject(receiver);
  }

  void Add(const Json& owner, const std::string& member, const char* kind, const Json& result,
           size_t firstMessage, HostObject dataOf, const ref::Registration& r) {
    Json j;
    j["owner"] = owner;
    j["member"] = member;
    j["kind"] = kind;
    j["result"] = result;
    Json messages = Json::array();
    // The log only grows, so the index taken before the call marks the start: with 3 messages
    // before and 5 after, entries 3 and 4 belong to this member.
    for (size_t i = firstMessage; i < host_.Messages().size(); ++i)
      messages.push_back(host_.Messages()[i]);
    j["messages"] = messages;
    if (dataOf != nullptr) {
      // Must run before the caller unlocks the receiver, since that may end the instance and its
      // data.
      const uint8_t* data = host_.InstanceData(dataOf, r.name);
      j["data"] = data ? Json(Hex(data, r.dataSize)) : Json(nullptr);
    } else {
      j["data"] = nullptr;
    }
    results.push_back(j);
  }

  ref::Host& host_;
};

}  // namespace

void AddProbeCommand(CLI::App& app) {
  auto setup = std::make_shared<HostSetup>();
  auto plugin = std::make_shared<std::string>();
  CLI::App* command = app.add_subcommand("probe", "calls every registered member once");
  command->add_option("plugin", *plugin, "plug-in DLL")->required();
  AddHostOptions(command, setup.get());
  command->callback([setup, plugin] {
    StartedHost started = StartHost(*setup, *plugin);
    ref::Host& host = *started.host;
    Step step("probe " + *plugin);
    Prober prober(host);
    // The host can also hold the registrations of preloaded plug-ins; the load number keeps them
    // out of the report.
    for (const ref::Registration& r : host.Registrations())
      if (r.load == started.load) prober.Registration(r);
    Json doc;
    doc["plugin"] = started.plugin;
    doc["results"] = prober.results;
    doc["live"] = LiveJson(host.Live());
    Print(doc);
    ReportHostErrors(host);
  });
}

}  // namespace plughost
