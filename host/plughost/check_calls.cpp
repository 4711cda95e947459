// plughost check, passes 2 and 3: every member called on a fresh receiver
// with neutral and edge arguments, then with each host call it makes that
// can fail failed in turn; after each call everything is given back and the
// host's accounting must be where it was.
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <set>

#include "host/plughost/check.h"
#include "host/plughost/check_windows.h"
#include "host/prober.h"

namespace plughost {
namespace {

// The host entries with a result: the ones a call can fail.
const char* const kFallible[] = {
#define HOST_ENTRY(result, name, params, args, neutral) #name,
#define HOST_VOID_ENTRY(name, params, args)
#include "frame/host_entries.def"
#undef HOST_ENTRY
#undef HOST_VOID_ENTRY
};

// A sweep stops here even if the member still makes further calls.
constexpr int kMostFailurePoints = 1000;
constexpr size_t kLongString = 64 * 1024;

// An argument value the check makes for one call and gives back after it.
struct Edge {
  std::string what;  // "nan", "an empty string", ...
  std::function<ref::Value(ref::Host&)> make;
};

ref::Value Picture(ref::Host& host, ref::PictureFormat format) {
  return ref::Value::Object(host.NewPicture(4, 3, format));
}

bool IsPictureType(const std::string& typeName) { return ref::Lower(typeName) == "picture"; }

// The edge values of a type beyond its neutral one (0, false, 0.0, nil).
std::vector<Edge> EdgesOf(ref::Type type, const std::string& typeName) {
  using V = ref::Value;
  const double inf = std::numeric_limits<double>::infinity();
  switch (type) {
    case ref::Type::Integer:
      return {{"-1", [](ref::Host&) { return V::Int(-1); }},
              {"-2147483648", [](ref::Host&) { return V::Int(std::numeric_limits<int32_t>::min()); }},
              {"2147483647", [](ref::Host&) { return V::Int(std::numeric_limits<int32_t>::max()); }}};
    case ref::Type::Color: return {{"&cFFFFFFFF", [](ref::Host&) { return V::Color(0xFFFFFFFFu); }}};
    case ref::Type::Boolean: return {{"true", [](ref::Host&) { return V::Bool(true); }}};
    case ref::Type::Single:
    case ref::Type::Double: {
      auto number = [type](double d) {
        return [type, d](ref::Host&) { return type == ref::Type::Single ? V::Single(float(d)) : V::Double(d); };
      };
      return {{"nan", number(std::nan(""))}, {"inf", number(inf)}, {"-inf", number(-inf)}};
    }
    case ref::Type::String:
      return {{"an empty string", [](ref::Host& h) { return V::String(h.NewString("")); }},
              {"a 64 KB string",
               [](ref::Host& h) { return V::String(h.NewString(std::string(kLongString, 'x'))); }}};
    case ref::Type::Object:
      if (!IsPictureType(typeName)) return {};
      return {{"a 32-bit picture", [](ref::Host& h) { return Picture(h, ref::PictureFormat::Bits32); }},
              {"a 24-bit picture", [](ref::Host& h) { return Picture(h, ref::PictureFormat::Bits24); }}};
    default: return {};
  }
}

// One call to make: a method (its arguments), a property read, or a value
// assigned through a setter routine.
struct Plan {
  enum Kind { Method, Get, Set, Assign } kind = Method;
  std::string what;                      // how the finding names this call
  size_t edgeParam = SIZE_MAX;           // the argument that gets the edge value
  const Edge* edge = nullptr;            // the edge value (of that argument, or the one set)
  bool picture24 = false;                // a 24-bit picture as the receiver
};

// What one call showed.
struct Outcome {
  std::vector<std::string> problems;
  std::map<std::string, int> fallibleCalls;  // entry: calls during the member's own call
  std::map<std::string, int> windowsCalls;   // the same of the Windows functions that can fail
};

std::string Counts(const ref::LiveCounts& c) {
  return std::to_string(c.objects) + " objects, " + std::to_string(c.strings) + " strings, " +
         std::to_string(c.locks) + " locks";
}

// Why a result is no value of its declared type ("" when it is one).
std::string Unsound(ref::Host& host, const ref::Declaration& d, const ref::Value& v) {
  if (v.ref == nullptr) return "";
  std::string name = host.ClassName(v.obj());
  if (d.result == ref::Type::String)
    return name.empty() && host.RefCount(v.ref) > 0 ? "" : "answered a string the host does not know";
  if (d.result != ref::Type::Object) return "";
  if (name.empty()) return "answered an object the host does not know";
  std::string want = ref::Lower(d.resultName);
  if (want == "object" || want == "memoryblock") return "";
  if (!ref::HostClassNamed(want).empty())
    return ref::Lower(name) == want ? "" : "answered a " + name + " as a " + d.resultName;
  // A class of a plug-in: the object's class or one of its superclasses.
  for (const ref::Registration* r : host.ClassChain(name))
    if (ref::Lower(r->name) == want) return "";
  return "answered a " + name + " as a " + d.resultName;
}

class MemberCheck {
 public:
  MemberCheck(ref::Host& host, const ref::Member& m, CallNotice& notice, std::vector<Finding>* out)
      : host_(host), m_(m), notice_(notice), out_(out) {}

  void Run() {
    std::vector<Plan> plans = Plans();
    Outcome neutral = Call(Pass::Calls, plans[0], nullptr, 0);
    for (size_t i = 1; i < plans.size(); ++i) Call(Pass::Calls, plans[i], nullptr, 0);
    Sweep(Pass::Failures, plans[0], neutral);
    Sweep(Pass::Windows, plans[0], neutral);
  }

 private:
  const ref::Declaration* Decl() const { return m_.method ? &m_.method->parsed : nullptr; }
  // What a call answers: the method's declared result, or the property's type.
  ref::Declaration ResultDeclaration() const {
    if (m_.method) return m_.method->parsed;
    ref::Declaration d;
    d.name = m_.property->name;
    d.resultName = m_.property->type;
    d.result = ref::TypeFromName(m_.property->type);
    return d;
  }
  bool PictureReceiver() const {
    return m_.owner->kind == ref::RegistrationKind::Extension && IsPictureType(m_.owner->name);
  }

  std::vector<Plan> Plans() {
    std::vector<Plan> plans;
    if (m_.property) {
      plans.push_back(Plan{Plan::Get, "read", SIZE_MAX, nullptr, false});
      // A setter routine is plug-in code: it gets the neutral value and the edges.
      if (m_.property->setter != nullptr && m_.property->setter != kDirectField) {
        ref::Type t = ref::TypeFromName(m_.property->type);
        plans.push_back(Plan{Plan::Set, "set to the neutral value", SIZE_MAX, nullptr, false});
        edges_.push_back(EdgesOf(t, m_.property->type));
        for (const Edge& e : edges_.back())
          plans.push_back(Plan{Plan::Set, "set to " + e.what, SIZE_MAX, &e, false});
      }
      return plans;
    }
    const ref::Declaration& d = *Decl();
    plans.push_back(Plan{Plan::Method, "called with neutral arguments", SIZE_MAX, nullptr, false});
    for (size_t i = 0; i < d.params.size(); ++i) {
      edges_.push_back(EdgesOf(d.params[i].type, d.params[i].typeName));
      for (const Edge& e : edges_.back())
        plans.push_back(
            Plan{Plan::Method, "with " + d.params[i].name + " = " + e.what, i, &e, false});
    }
    if (PictureReceiver())
      plans.push_back(Plan{Plan::Method, "on a 24-bit picture", SIZE_MAX, nullptr, true});
    if (m_.method->setter != nullptr && d.result != ref::Type::None) {
      plans.push_back(Plan{Plan::Assign, "assigned the neutral value", SIZE_MAX, nullptr, false});
      edges_.push_back(EdgesOf(d.result, d.resultName));
      for (const Edge& e : edges_.back())
        plans.push_back(Plan{Plan::Assign, "assigned " + e.what, SIZE_MAX, &e, false});
    }
    return plans;
  }

  HostObject NewReceiver(const Plan& plan) {
    if (plan.picture24) return host_.NewPicture(4, 3, ref::PictureFormat::Bits24);
    return ref::NewReceiver(host_, m_);
  }

  // The nth call of the host entry (the failures pass) or of the Windows
  // function (the windows pass) from now on fails.
  void FailOn(Pass pass, const char* failEntry, int nth) {
    if (failEntry == nullptr) return;
    if (pass == Pass::Windows) FailWindowsCall(failEntry, nth);
    else host_.FailOn(failEntry, nth);
  }

  // One call on a fresh receiver, the nth call of failEntry failed (none when
  // failEntry is null), and everything given back after it. Windows
  // resources a call leaves are judged on a second call of the same kind
  // (repeat): what a plug-in keeps for the process it acquires once.
  Outcome Call(Pass pass, const Plan& plan, const char* failEntry, int nth,
               const std::vector<std::string>* firstProblems = nullptr) {
    const bool repeat = firstProblems != nullptr;
    Outcome o;
    if (repeat) o.problems = *firstProblems;
    notice_.Calling(pass, plan.what);
    BeginWindowsCall(m_.Where());
    const ref::LiveCounts before = host_.Live();
    const size_t errorsBefore = host_.Errors().size();
    HostObject receiver = NewReceiver(plan);
    std::vector<ref::Value> made;  // the check's own references, given back after the call
    ref::Value result;
    std::map<std::string, int> callsBefore;
    for (const char* e : kFallible) callsBefore[e] = host_.CallCount(e);
    const std::map<std::string, int> windowsBefore = FallibleWindowsCalls();
    if (m_.property) {
      ref::Value value = ref::Value::Nil(ref::TypeFromName(m_.property->type));
      if (plan.edge) made.push_back(value = plan.edge->make(host_));
      FailOn(pass, failEntry, nth);
      if (plan.kind == Plan::Get) result = host_.Get(receiver, *m_.owner, *m_.property);
      else host_.Set(receiver, *m_.owner, *m_.property, value);
    } else if (plan.kind == Plan::Assign) {
      const ref::Declaration& d = *Decl();
      ref::Value value = ref::Value::Nil(d.result);
      if (plan.edge) made.push_back(value = plan.edge->make(host_));
      FailOn(pass, failEntry, nth);
      host_.Assign(receiver, ref::OwnerName(*m_.owner), m_.method->declaration, value);
    } else {
      std::vector<ref::Arg> args = ref::NeutralArgs(*Decl());
      if (plan.edge) {
        ref::Value v = plan.edge->make(host_);
        args[plan.edgeParam].value = v;
        // A byref variable's reference goes with the variable.
        if (!args[plan.edgeParam].byref) made.push_back(v);
      }
      FailOn(pass, failEntry, nth);
      result = host_.CallRecord(receiver, *m_.method, m_.HasReceiver(), args);
      for (const ref::Arg& a : args)
        if (a.byref) made.push_back(a.value);
    }
    host_.ClearFaults();
    ClearWindowsFaults();
    if (plan.kind == Plan::Method || plan.kind == Plan::Get) {
      std::string why = Unsound(host_, ResultDeclaration(), result);
      if (!why.empty()) o.problems.push_back(why);
    }
    for (const char* e : kFallible) {
      int n = host_.CallCount(e) - callsBefore[e];
      if (n > 0) o.fallibleCalls[e] = n;
    }
    for (const auto& e : FallibleWindowsCalls()) {
      auto was = windowsBefore.find(e.first);
      int n = e.second - (was == windowsBefore.end() ? 0 : was->second);
      if (n > 0) o.windowsCalls[e.first] = n;
    }
    // A result that is not the host's own cannot be given back.
    if (o.problems.empty()) host_.Release(result);
    for (const ref::Value& v : made) host_.Release(v);
    host_.UnlockObject(receiver);
    const std::vector<std::string> left = EndWindowsCall();
    for (const StrayHostCall& stray : TakeStrayHostCalls()) {
      if (stray.member == m_.Where()) o.problems.push_back(stray.finding);
      else out_->push_back(Finding{pass, stray.member, stray.finding});
    }
    const ref::LiveCounts after = host_.Live();
    for (size_t i = errorsBefore; i < host_.Errors().size(); ++i)
      o.problems.push_back("the host noticed: " + host_.Errors()[i]);
    if (!(after == before)) {
      ref::LiveCounts d{after.objects - before.objects, after.strings - before.strings,
                        after.locks - before.locks};
      if (d.objects >= 0 && d.strings >= 0 && d.locks >= 0)
        o.problems.push_back("did not give back " + Counts(d));
      else
        o.problems.push_back("gave back more than it took: live went from " + Counts(before) +
                             " to " + Counts(after));
    }
    if (!left.empty() && !repeat) {
      host_.ClearErrors();
      Call(pass, plan, failEntry, nth, &o.problems);
      return o;
    }
    o.problems.insert(o.problems.end(), left.begin(), left.end());
    Report(pass, plan.what, o.problems);
    host_.ClearErrors();
    return o;
  }

  // One finding a call, naming each problem once per member: with the first
  // call that showed it.
  void Report(Pass pass, const std::string& call, const std::vector<std::string>& problems) {
    std::string text;
    for (const std::string& p : problems)
      if (reported_.insert(p).second) text += (text.empty() ? "" : "; ") + p;
    if (!text.empty()) out_->push_back(Finding{pass, m_.Where(), call + ": " + text});
  }

  // Every call of a fallible entry (failures) or Windows function (windows)
  // the member makes fails in turn: the ones it called with nothing failed,
  // and those it calls only on a failed path once that path is taken.
  void Sweep(Pass pass, const Plan& neutral, const Outcome& first) {
    std::vector<std::string> entries;
    std::set<std::string> seen;
    auto calls = [pass](const Outcome& o) -> const std::map<std::string, int>& {
      return pass == Pass::Windows ? o.windowsCalls : o.fallibleCalls;
    };
    auto add = [&](const Outcome& o) {
      for (const auto& e : calls(o))
        if (seen.insert(e.first).second) entries.push_back(e.first);
    };
    add(first);
    for (size_t i = 0; i < entries.size(); ++i) {
      for (int n = 1; n <= kMostFailurePoints; ++n) {
        Plan plan = neutral;
        plan.what = "when call " + std::to_string(n) + " of " + entries[i] + " fails";
        Outcome o = Call(pass, plan, entries[i].c_str(), n);
        auto it = calls(o).find(entries[i]);
        if (it == calls(o).end() || it->second < n) break;  // no nth call: done
        notice_.FailurePoint(pass);
        add(o);
      }
    }
  }

  ref::Host& host_;
  const ref::Member& m_;
  CallNotice& notice_;
  std::vector<Finding>* out_;
  std::vector<std::vector<Edge>> edges_;  // the plans point into these
  std::set<std::string> reported_;
};

}  // namespace

void CheckMember(ref::Host& host, const ref::Member& member, CallNotice& notice,
                 std::vector<Finding>* out) {
  MemberCheck(host, member, notice, out).Run();
}

}  // namespace plughost
