// plughost probe: calls every registered member once and reports what it
// answered, then what is still alive.
#include "host/plughost/commands.h"
#include "host/prober.h"

namespace plughost {
namespace {

// Calls each callable member once in a single host and prints one JSON document of the results,
// followed by the objects still alive. The command's callback walks the members, Probed makes one
// call and describes it, and ValueJson converts the returned value by its type. Since the host is
// shared, state left by one call can be seen by later ones.
Json ValueJson(ref::Host& host, const ref::Value& v) {
  switch (v.type) {
    case ref::Type::Integer: return v.i;
    // Unsigned, so a color with the top bit set does not print as negative: -1 becomes 4294967295.
    case ref::Type::Color: return static_cast<uint32_t>(v.i);
    case ref::Type::Boolean: return v.i != 0;
    case ref::Type::Single:
    case ref::Type::Double: return Number(v.d);
    case ref::Type::String: {
      // A null string becomes JSON null, while a non-null one of no length still gets its object
      // with text, hex and encoding.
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

// data: the receiver's instance data of the owning class, for class members.
Json Probed(ref::Host& host, const ref::Member& m) {
  ref::ProbedCall call(host, m);
  const ref::Registration& r = *m.owner;
  std::string owner = ref::OwnerName(r);
  Json result;
  if (m.property != nullptr) {
    result["type"] = ref::Lower(m.property->type);
    result["value"] = ValueJson(host, call.result());
  } else {
    result["type"] = m.method->parsed.resultName.empty() ? "none" : ref::Lower(m.method->parsed.resultName);
    // A method without a result has type "none" and no "value" key at all, which sets it apart
    // from one that returned null.
    if (m.method->parsed.result != ref::Type::None) result["value"] = ValueJson(host, call.result());
  }
  Json j;
  j["owner"] = owner.empty() ? Json(nullptr) : Json(owner);
  j["member"] = m.Label();
  j["kind"] = m.property != nullptr ? "get" : "method";
  j["result"] = result;
  j["messages"] = call.messages();
  if (r.kind == ref::RegistrationKind::Class && call.receiver() != nullptr) {
    // Read after the call, so the bytes show the state the member left in its receiver.
    const uint8_t* data = host.InstanceData(call.receiver(), r.name);
    j["data"] = data ? Json(ref::HexBytes(data, r.dataSize)) : Json(nullptr);
  } else {
    j["data"] = nullptr;
  }
  return j;
}

}  // namespace

void AddProbeCommand(CLI::App& app) {
  auto args = std::make_shared<PluginArgs>();
  CLI::App* command =
      AddPluginCommand(app, "probe", "calls every registered member once", args.get());
  command->callback([args] {
    StartedHost started = StartHost(*args);
    ref::Host& host = *started.host;
    Step step("probe " + args->plugin);
    Json results = Json::array();
    for (const ref::Member& m : ref::CallableMembersOf(host.Registrations(), started.load))
      results.push_back(Probed(host, m));
    Json doc;
    doc["plugin"] = started.plugin;
    doc["results"] = results;
    // Taken once every Probed has returned and its ProbedCall is destroyed, so what those held for
    // a call is already given up.
    doc["live"] = LiveJson(host.Live());
    Print(doc);
    ReportHostErrors(host);
  });
}

}  // namespace plughost
