// plughost describe: what the host received while the plug-in loaded.
#include <map>

#include "host/plughost/commands.h"

namespace plughost {
namespace {

// Routine ids: 1, 2, 3, ... for distinct addresses in order of first
// appearance in the document.
class RoutineIds {
 public:
  // Null gives JSON null and uses up no number. A known address gets its stored id again, so two
  // registrations that share a routine show the same number.
  Json Id(void* routine) {
    if (routine == nullptr) return nullptr;
    auto it = ids_.find(routine);
    if (it != ids_.end()) return it->second;
    // The size is read before the insert below: with two addresses stored, a new one gets 3.
    int id = static_cast<int>(ids_.size()) + 1;
    ids_[routine] = id;
    return id;
  }
  // A property's getter or setter word: the direct-field marker is "field".
  Json PropertyRoutine(void* routine) {
    // Tested before Id so that the marker never enters the map and shifts the numbers of real
    // routines.
    if (routine == kDirectField) return "field";
    return Id(routine);
  }

 private:
  std::map<void*, int> ids_;
};

Json MethodJson(const ref::MethodRecord& m, RoutineIds& ids) {
  Json j;
  j["declaration"] = m.declaration;
  j["flags"] = m.flags ? Json(*m.flags) : Json(nullptr);
  j["function"] = ids.Id(m.function);
  j["setter"] = ids.Id(m.setter);
  return j;
}

Json MethodsJson(const std::vector<ref::MethodRecord>& list, RoutineIds& ids) {
  Json a = Json::array();
  for (const ref::MethodRecord& m : list) a.push_back(MethodJson(m, ids));
  return a;
}

// Writes one of three shapes by kind: a Method record laid flat, a Module with its name and
// methods, or the full class form. The order of the Id calls decides the numbering: constructor,
// destructor, property routines, methods, then shared methods. Moving one of them renumbers the
// output.
Json RegistrationJson(const ref::Registration& r, RoutineIds& ids) {
  Json j;
  j["entry"] = ref::EntryName(r.kind);
  if (r.kind == ref::RegistrationKind::Method) {
    // Only the first method record is read; at() throws if the list is empty.
    Json method = MethodJson(r.methods.at(0), ids);
    // Merging puts declaration, flags, function and setter beside "entry" instead of in a nested
    // object.
    j.update(method);
    return j;
  }
  j["name"] = r.name;
  if (r.kind == ref::RegistrationKind::Module) {
    j["methods"] = MethodsJson(r.methods, ids);
    return j;
  }
  j["super"] = r.super ? Json(*r.super) : Json(nullptr);
  j["flags"] = r.flags;
  j["data_size"] = r.dataSize;
  j["constructor"] = ids.Id(r.constructor);
  j["destructor"] = ids.Id(r.destructor);
  Json props = Json::array();
  for (const ref::PropertyRecord& p : r.properties) {
    Json q;
    q["group"] = p.group ? Json(*p.group) : Json(nullptr);
    q["name"] = p.name;
    q["type"] = p.type;
    q["flags"] = p.flags;
    q["getter"] = ids.PropertyRoutine(p.getter);
    q["setter"] = ids.PropertyRoutine(p.setter);
    q["param"] = p.param;
    props.push_back(q);
  }
  j["properties"] = props;
  j["methods"] = MethodsJson(r.methods, ids);
  Json events = Json::array();
  for (const ref::EventRecord& e : r.events) events.push_back(Json{{"declaration", e.declaration}});
  j["events"] = events;
  j["shared_methods"] = MethodsJson(r.sharedMethods, ids);
  return j;
}

}  // namespace

// The callback runs inside app.parse, after this function has returned. Its copy of the shared
// pointer keeps alive the struct that the options write into.
void AddDescribeCommand(CLI::App& app) {
  auto args = std::make_shared<PluginArgs>();
  CLI::App* command =
      AddPluginCommand(app, "describe", "what the host received while loading", args.get());
  command->callback([args] {
    StartedHost started = StartHost(*args);
    ref::Host& host = *started.host;
    Step step("describe " + args->plugin);
    Json doc;
    doc["plugin"] = started.plugin;
    doc["host_version"] = Number(host.Version());
    auto version = host.InterfaceVersion();
    doc["interface_version"] = version ? Json(*version) : Json(nullptr);
    Json calls = Json::array();
    const std::vector<std::string>& log = host.CallLog();
    // Starting at firstCall leaves out what the preloads logged: if they made 40 entries, the
    // output begins at index 40.
    for (size_t i = started.firstCall; i < log.size(); ++i) calls.push_back(log[i]);
    doc["calls"] = calls;
    // One numbering serves the whole document, so ids can be compared across registrations.
    RoutineIds ids;
    Json registrations = Json::array();
    for (const ref::Registration& r : host.Registrations())
      if (r.load == started.load) registrations.push_back(RegistrationJson(r, ids));
    doc["registrations"] = registrations;
    Print(doc);
    ReportHostErrors(host);
  });
}

}  // namespace plughost
