// plughost probe: calls every registered member once and reports what it
// answered, then what is still alive.
#include "host/pages/probe.h"
#include "host/plughost/commands.h"

namespace plughost {
namespace {

// Turns a host value into JSON by its type tag. Null strings, null objects and types without a
// case become JSON null.
Json ValueJson(ref::Host& host, const ref::Value& v) {
  switch (v.type) {
    case ref::Type::Integer: return v.i;
    // The cast keeps a colour with its top bit set from printing as negative: -1 comes out as
    // 4294967295.
    case ref::Type::Color: return static_cast<uint32_t>(v.i);
    case ref::Type::Boolean: return v.i != 0;
    case ref::Type::Single:
    case ref::Type::Double: return Number(v.d);
    // The hex form keeps the exact bytes next to the UTF-8 text, so strings that look alike as
    // text can still be told apart.
    case ref::Type::String: {
      if (v.ref == nullptr) return nullptr;
      std::string bytes = host.Bytes(v.str());
      Json s;
      s["text"] = host.Utf8(v.str());
      s["hex"] = ref::HexBytes(bytes.data(), bytes.size());
      s["encoding"] = host.Encoding(v.str());
      return s;
    }
    case ref::Type::Object:
      if (v.ref == nullptr) return nullptr;
      return Json{{"class", host.ClassName(v.obj())}};
    default: return nullptr;
  }
}

// Gathers one JSON entry for each member probed, in the order the calls were made. It keeps a
// reference to the host, which must outlive it.
class Prober {
 public:
  explicit Prober(ref::Host& host) : host_(host) {}

  // Calls the properties' getters first, then methods, then shared methods. The owner is null for
  // a Method registration, which stands under no class or module name.
  void Registration(const ref::Registration& r) {
    Json owner = r.kind == ref::RegistrationKind::Method ? Json(nullptr) : Json(r.name);
    for (const ref::PropertyRecord& p : r.properties) {
      // The call object stays in scope until Add has read its messages and receiver.
      ref::pages::ProbedCall call(host_, r, p);
      Json result;
      result["type"] = ref::Lower(p.type);
      result["value"] = ValueJson(host_, call.result());
      Add(owner, p.name, "get", result, call, r);
    }
    for (const ref::MethodRecord& m : r.methods) Method(r, owner, m);
    for (const ref::MethodRecord& m : r.sharedMethods) Method(r, owner, m);
  }

  Json results = Json::array();

 private:
  void Method(const ref::Registration& r, const Json& owner, const ref::MethodRecord& m) {
    ref::pages::ProbedCall call(host_, r, m);
    Json result;
    result["type"] = m.parsed.resultName.empty() ? "none" : ref::Lower(m.parsed.resultName);
    // A member without a result has no "value" key at all, while one that answered a null string
    // or object has "value": null.
    if (m.parsed.result != ref::Type::None) result["value"] = ValueJson(host_, call.result());
    Add(owner, m.declaration, "method", result, call, r);
  }

  // data: the receiver's instance data of the owning class, for class members.
  void Add(const Json& owner, const std::string& member, const char* kind, const Json& result,
           const ref::pages::ProbedCall& call, const ref::Registration& r) {
    Json j;
    j["owner"] = owner;
    j["member"] = member;
    j["kind"] = kind;
    j["result"] = result;
    j["messages"] = call.messages();
    // Only a class member with a receiver has instance data to show. InstanceData may still answer
    // null, and otherwise dataSize bytes are read from the pointer, the size the class was
    // registered with.
    if (r.kind == ref::RegistrationKind::Class && call.receiver() != nullptr) {
      const uint8_t* data = host_.InstanceData(call.receiver(), r.name);
      j["data"] = data ? Json(ref::HexBytes(data, r.dataSize)) : Json(nullptr);
    } else {
      j["data"] = nullptr;
    }
    results.push_back(j);
  }

  ref::Host& host_;
};

}  // namespace

void AddProbeCommand(CLI::App& app) {
  auto args = std::make_shared<PluginArgs>();
  CLI::App* command =
      AddPluginCommand(app, "probe", "calls every registered member once", args.get());
  command->callback([args] {
    StartedHost started = StartHost(*args);
    ref::Host& host = *started.host;
    Step step("probe " + args->plugin);
    Prober prober(host);
    // Preloaded plug-ins share the host, but their registrations carry another load number and are
    // not probed.
    for (const ref::Registration& r : host.Registrations())
      if (r.load == started.load) prober.Registration(r);
    Json doc;
    doc["plugin"] = started.plugin;
    doc["results"] = prober.results;
    // Counted after the loop, when each ProbedCall has gone out of scope; the prober itself holds
    // only JSON by then.
    doc["live"] = LiveJson(host.Live());
    Print(doc);
    ReportHostErrors(host);
  });
}

}  // namespace plughost
