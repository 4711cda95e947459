// plughost check, passes 2 to 4: every member called on a fresh receiver
// with neutral and edge arguments (one at a time, and in pairs), with live
// objects, after each other member of its class, and on a large picture;
// then, for every call shape whose host calls differ, with each host call it
// makes that can fail failed in turn, and likewise for its Windows calls,
// and the same for its receiver's constructors. After each call everything
// is given back, the host's accounting must be where it was, and no Windows
// resource may be left (by a repeat of the call: see Call).
#include <cmath>
#include <functional>
#include <algorithm>
#include <cstdio>
#include <limits>
#include <list>
#include <set>

#include "host/plughost/check.h"
#include "host/plughost/check_guard.h"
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

bool IsPictureType(const std::string& typeName) { return ref::Lower(typeName) == "picture"; }

bool IsNumeric(ref::Type t) {
  return t == ref::Type::Integer || t == ref::Type::Color || t == ref::Type::Single ||
         t == ref::Type::Double;
}

// The edge values of a type beyond its neutral one (0, false, 0.0, nil): for
// an object type, a live object of it where the check can make one.
std::vector<Edge> EdgesOf(const ref::Host& host, ref::Type type, const std::string& typeName) {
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
    case ref::Type::Object: {
      if (IsPictureType(typeName)) {
        std::vector<Edge> pictures;
        for (const PictureShape& s : PictureShapes())
          pictures.push_back({s.what, [&s](ref::Host& h) {
                                return V::Object(h.NewPicture(s.width, s.height, s.format));
                              }});
        return pictures;
      }
      std::string name = typeName;
      if (host.FindClass(typeName) != nullptr)
        return {{"a new " + name, [name](ref::Host& h) { return V::Object(h.NewInstance(name)); }}};
      std::string hostClass = ref::Lower(typeName);
      if (hostClass == "window" || hostClass == "folderitem")
        return {{"a new " + name,
                 [name](ref::Host& h) { return V::Object(ref::ExtensionReceiver(h, name)); }}};
      return {};
    }
    default: return {};
  }
}

// One call to make: a method (its arguments), a property read, a value set
// or assigned, or only the receiver made (its constructors run).
struct Plan {
  enum Kind { Method, Get, Set, Assign, Construct };
  Plan(Kind k, std::string w, std::vector<std::pair<size_t, const Edge*>> e = {})
      : kind(k), what(std::move(w)), edges(std::move(e)) {}
  Kind kind;
  std::string what;  // how the finding names this call
  // The arguments that get an edge value (by index), the others neutral.
  std::vector<std::pair<size_t, const Edge*>> edges;
  const Edge* value = nullptr;           // the value set or assigned; nullptr: neutral
  const PictureShape* receiver = nullptr;  // a picture of this shape as the receiver
  const ref::Member* before = nullptr;   // called first, neutrally, on the same receiver
};

// What one call showed.
struct Outcome {
  std::vector<std::string> problems;
  // The host entries that can fail which the call made, in order (the
  // constructors' for Construct, else the member's own).
  std::vector<std::string> sequence;
  std::vector<std::string> windowsSequence;  // the same of the Windows functions that can fail
  double seconds = 0;  // how long the member's own call took
};

// Each member of a class is called after each other member only while the
// class has at most this many: the calls grow as the square of the count.
constexpr size_t kMostMembersForSequences = 12;

std::string SecondsText(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", s);
  return text;
}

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

// Gives back a result by what the host knows it to be, whatever type it was
// declared: a result of the wrong type is a finding of its own, not a leak
// too. A reference the host does not know cannot be given back.
void GiveBack(ref::Host& host, const ref::Value& v) {
  if (v.ref == nullptr || (v.type != ref::Type::String && v.type != ref::Type::Object) ||
      host.RefCount(v.ref) <= 0)
    return;
  if (!host.ClassName(v.obj()).empty())
    host.UnlockObject(v.obj());
  else
    host.UnlockString(v.str());
}

class MemberCheck {
 public:
  MemberCheck(ref::Host& host, const ref::Member& m, const CheckOptions& options,
              CallNotice& notice, std::vector<Finding>* out)
      : host_(host), m_(m), options_(options), notice_(notice), out_(out) {}

  void Run() {
    std::vector<Plan> plans = Plans();
    std::vector<Outcome> outcomes;
    for (const Plan& plan : plans) outcomes.push_back(Call(Pass::Calls, plan, nullptr, 0));
    // The failures pass (host calls) and the windows pass (Windows calls)
    // each sweep the neutral call, then every other call shape whose calls
    // of theirs differ from those already swept; the calls after another
    // member are not swept.
    for (Pass pass : {Pass::Failures, Pass::Windows}) {
      std::set<std::vector<std::string>> swept;
      for (size_t i = 0; i < plans.size(); ++i) {
        if (plans[i].before != nullptr) continue;
        const std::vector<std::string>& calls = Calls(pass, outcomes[i]);
        if (i > 0 && (calls.empty() || swept.count(calls))) continue;
        swept.insert(calls);
        Sweep(pass, plans[i], outcomes[i], i == 0 ? "" : plans[i].what + ", ");
      }
    }
  }

  // The receiver alone, made and given back, then with each host call its
  // constructors make failed in turn.
  void RunConstructors() {
    Plan construct{Plan::Construct, "making its receiver"};
    Outcome made = Call(Pass::Calls, construct, nullptr, 0);
    Sweep(Pass::Failures, construct, made, construct.what + ", ");
    Sweep(Pass::Windows, construct, made, construct.what + ", ");
  }

  double slowest() const { return slowest_; }
  const std::string& slowestCall() const { return slowestCall_; }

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
  const std::vector<Edge>& Edges(ref::Type type, const std::string& typeName) {
    edges_.push_back(EdgesOf(host_, type, typeName));
    return edges_.back();
  }
  std::vector<Plan> Plans() {
    std::vector<Plan> plans;
    if (m_.property) {
      plans.push_back(Plan{Plan::Get, "read"});
      // A setter routine gets the neutral value and the edges; a direct
      // field is written by the host, and the receiver's destructor must
      // then give back what it holds.
      if (m_.property->setter != nullptr) {
        plans.push_back(Plan{Plan::Set, "set to the neutral value"});
        for (const Edge& e : Edges(ref::TypeFromName(m_.property->type), m_.property->type)) {
          Plan set{Plan::Set, "set to " + e.what};
          set.value = &e;
          plans.push_back(set);
        }
      }
    } else {
      const ref::Declaration& d = *Decl();
      plans.push_back(Plan{Plan::Method, "called with neutral arguments"});
      std::vector<const std::vector<Edge>*> of;
      for (size_t i = 0; i < d.params.size(); ++i) {
        of.push_back(&Edges(d.params[i].type, d.params[i].typeName));
        if (PictureReceiver() && d.params[i].type == ref::Type::Integer)
          for (const auto& [value, what] : ReceiverSize())
            edges_.back().push_back({std::to_string(value) + " (the receiver's " + what + ")",
                                     [value = value](ref::Host&) { return ref::Value::Int(value); }});
        for (const Edge& e : *of.back())
          plans.push_back(Plan{Plan::Method, "with " + d.params[i].name + " = " + e.what, {{i, &e}}});
      }
      // Two or three numbers: every pair of their edge values too.
      bool numbers = d.params.size() == 2 || d.params.size() == 3;
      for (const ref::Param& p : d.params) numbers = numbers && IsNumeric(p.type) && !p.byref;
      for (size_t i = 0; numbers && i < d.params.size(); ++i)
        for (size_t j = i + 1; j < d.params.size(); ++j)
          for (const Edge& a : *of[i])
            for (const Edge& b : *of[j])
              plans.push_back(Plan{Plan::Method,
                                   "with " + d.params[i].name + " = " + a.what + ", " +
                                       d.params[j].name + " = " + b.what,
                                   {{i, &a}, {j, &b}}});
      if (PictureReceiver())  // beyond the neutral receiver, the first shape
        for (size_t i = 1; i < PictureShapes().size(); ++i) {
          Plan on{Plan::Method, std::string("on ") + PictureShapes()[i].what};
          on.receiver = &PictureShapes()[i];
          plans.push_back(on);
        }
      if (m_.method->setter != nullptr && d.result != ref::Type::None) {
        plans.push_back(Plan{Plan::Assign, "assigned the neutral value"});
        for (const Edge& e : Edges(d.result, d.resultName)) {
          Plan assign{Plan::Assign, "assigned " + e.what};
          assign.value = &e;
          plans.push_back(assign);
        }
      }
    }
    // After each other member of its class, on one receiver.
    if (m_.owner->kind == ref::RegistrationKind::Class && m_.HasReceiver()) {
      std::vector<ref::Member> others;
      for (const ref::Member& o : ref::MembersOf(*m_.owner))
        if (o.HasReceiver() && !(o.method == m_.method && o.property == m_.property)) others.push_back(o);
      if (others.size() + 1 <= kMostMembersForSequences) {
        others_ = others;
        for (const ref::Member& o : others_) {
          Plan after = plans[0];
          after.what += " after " + o.Label();
          after.before = &o;
          plans.push_back(after);
        }
      }
    }
    return plans;
  }

  HostObject NewReceiver(const Plan& plan) {
    if (plan.receiver)
      return host_.NewPicture(plan.receiver->width, plan.receiver->height, plan.receiver->format);
    return ref::NewReceiver(host_, m_);
  }

  // The neutral picture receiver's width and height, which integer
  // parameters of a Picture member get too.
  std::vector<std::pair<int32_t, std::string>> ReceiverSize() {
    HostObject p = NewReceiver(Plan{Plan::Method, ""});
    std::vector<std::pair<int32_t, std::string>> size{{host_.PictureWidth(p), "width"},
                                                      {host_.PictureHeight(p), "height"}};
    host_.UnlockObject(p);
    return size;
  }

  // The fallible host entries called since the log held `from` entries.
  std::vector<std::string> FallibleSince(size_t from) const {
    std::vector<std::string> sequence;
    const std::vector<std::string>& log = host_.CallLog();
    for (size_t i = from; i < log.size(); ++i)
      if (fallible_.count(log[i])) sequence.push_back(log[i]);
    return sequence;
  }

  // Another member called neutrally on the receiver, all it answers given back.
  void CallBefore(const ref::Member& other, HostObject receiver) {
    if (other.property != nullptr) {
      host_.Release(host_.Get(receiver, *other.owner, *other.property));
      return;
    }
    std::vector<ref::Arg> args = ref::NeutralArgs(other.method->parsed);
    GiveBack(host_, host_.CallRecord(receiver, *other.method, true, args));
    for (const ref::Arg& a : args)
      if (a.byref) host_.Release(a.value);
  }

  // The calls a pass fails in turn: host entries, or Windows functions.
  static const std::vector<std::string>& Calls(Pass pass, const Outcome& o) {
    return pass == Pass::Windows ? o.windowsSequence : o.sequence;
  }

  // The nth call of the host entry (the failures pass) or of the Windows
  // function (the windows pass) from now on fails.
  void FailOn(Pass pass, const char* failEntry, int nth) {
    if (failEntry == nullptr) return;
    if (pass == Pass::Windows) FailWindowsCall(failEntry, nth);
    else host_.FailOn(failEntry, nth);
  }

  // The Windows functions that can fail called since the call held `from`.
  static std::vector<std::string> WindowsSince(size_t from) {
    std::vector<std::string> calls = FallibleWindowsCalls();
    calls.erase(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(std::min(from, calls.size())));
    return calls;
  }

  // One call on a fresh receiver, the nth call of failEntry failed (none when
  // failEntry is null), and everything given back after it. Windows
  // resources a call leaves are judged on a second call of the same kind
  // (a repeat, given the first call's problems): what a plug-in keeps for
  // the process it acquires once.
  Outcome Call(Pass pass, const Plan& plan, const char* failEntry, int nth,
               const std::vector<std::string>* firstProblems = nullptr) {
    const bool repeat = firstProblems != nullptr;
    Outcome o;
    if (repeat) o.problems = *firstProblems;
    notice_.Calling(pass, plan.what);
    BeginWindowsCall(m_.Where());
    const ref::LiveCounts before = host_.Live();
    const size_t errorsBefore = host_.Errors().size();
    if (plan.kind == Plan::Construct) FailOn(pass, failEntry, nth);
    host_.ClearCallLog();  // the log holds this call's host calls alone
    HostObject receiver = NewReceiver(plan);
    if (plan.before != nullptr) CallBefore(*plan.before, receiver);
    GuardedCall guarded(host_, receiver,
                        m_.method && plan.kind == Plan::Method && IsPictureType(Decl()->resultName));
    std::vector<ref::Value> made;  // the check's own references, given back after the call
    std::vector<std::pair<std::string, ref::Value>> lent;  // live objects passed as arguments
    ref::Value result;
    // The calls judged: the constructors' for Construct (all since the log
    // was cleared), else the member's own, from here on.
    size_t logged = 0, windowsLogged = 0;
    if (plan.kind != Plan::Construct) {
      logged = host_.CallLogSize();
      windowsLogged = FallibleWindowsCalls().size();
    }
    const double started = Seconds();
    if (plan.kind == Plan::Construct) {
      // Only the receiver.
    } else if (m_.property) {
      ref::Value value = ref::Value::Nil(ref::TypeFromName(m_.property->type));
      if (plan.value) made.push_back(value = plan.value->make(host_));
      FailOn(pass, failEntry, nth);
      if (plan.kind == Plan::Get) result = host_.Get(receiver, *m_.owner, *m_.property);
      else host_.Set(receiver, *m_.owner, *m_.property, value);
    } else if (plan.kind == Plan::Assign) {
      const ref::Declaration& d = *Decl();
      ref::Value value = ref::Value::Nil(d.result);
      if (plan.value) made.push_back(value = plan.value->make(host_));
      FailOn(pass, failEntry, nth);
      host_.Assign(receiver, ref::OwnerName(*m_.owner), m_.method->declaration, value);
    } else {
      const ref::Declaration& d = *Decl();
      std::vector<ref::Arg> args = ref::NeutralArgs(d);
      for (const auto& [i, edge] : plan.edges) {
        ref::Value v = edge->make(host_);
        args[i].value = v;
        guarded.Argument(d.params[i].name, v);
        // A byref variable's reference goes with the variable.
        if (args[i].byref) continue;
        if (v.type == ref::Type::Object && v.ref != nullptr && !IsPictureType(d.params[i].typeName))
          lent.push_back({d.params[i].name, v});
        else
          made.push_back(v);
      }
      FailOn(pass, failEntry, nth);
      result = host_.CallRecord(receiver, *m_.method, m_.HasReceiver(), args);
      for (const ref::Arg& a : args)
        if (a.byref) made.push_back(a.value);
    }
    o.seconds = Seconds() - started;
    host_.ClearFaults();
    ClearWindowsFaults();
    // Seen at the call, before anything is given back; reported first.
    const std::vector<std::string> breached = guarded.Breaches();
    o.sequence = FallibleSince(logged);
    o.windowsSequence = WindowsSince(windowsLogged);
    if (plan.kind == Plan::Method || plan.kind == Plan::Get) {
      std::string why = Unsound(host_, ResultDeclaration(), result);
      if (!why.empty()) o.problems.push_back(why);
    }
    GiveBack(host_, result);
    for (const auto& [name, v] : lent)
      if (host_.RefCount(v.ref) <= 0)
        o.problems.push_back("dropped a reference to " + name + " that it did not take");
    host_.UnlockObject(receiver);
    for (const auto& [name, v] : lent) {
      if (host_.RefCount(v.ref) <= 0) continue;
      if (host_.RefCount(v.ref) > 1) {
        o.problems.push_back("kept a reference to " + name + " after its receiver was destroyed");
        // That is the finding; the references kept are not a leak too.
        while (host_.RefCount(v.ref) > 1) host_.UnlockObject(v.obj());
      }
      made.push_back(v);
    }
    for (const ref::Value& v : made) host_.Release(v);
    // What the destructors breached as the receiver and the values went.
    for (const std::string& b : host_.Breaches()) o.problems.push_back(b);
    host_.ClearBreaches();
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
    if (plan.kind != Plan::Construct && !failEntry) {
      if (o.seconds > options_.slow)
        o.problems.push_back("took " + SecondsText(o.seconds) + ", more than --slow " +
                             SecondsText(options_.slow));
      if (o.seconds > slowest_) {
        slowest_ = o.seconds;
        slowestCall_ = plan.what;
      }
    }
    o.problems.insert(o.problems.begin(), breached.begin(), breached.end());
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
  // the call shape makes fails in turn: the ones it called with nothing
  // failed, and those it calls only on a failed path once that path is taken.
  void Sweep(Pass pass, const Plan& shape, const Outcome& first, const std::string& prefix) {
    std::vector<std::string> entries;
    std::set<std::string> seen;
    auto add = [&](const Outcome& o) {
      for (const std::string& e : Calls(pass, o))
        if (seen.insert(e).second) entries.push_back(e);
    };
    add(first);
    for (size_t i = 0; i < entries.size(); ++i) {
      for (int n = 1; n <= kMostFailurePoints; ++n) {
        Plan plan = shape;
        plan.what = prefix + "when call " + std::to_string(n) + " of " + entries[i] + " fails";
        Outcome o = Call(pass, plan, entries[i].c_str(), n);
        const std::vector<std::string>& calls = Calls(pass, o);
        if (std::count(calls.begin(), calls.end(), entries[i]) < n) break;  // no nth call: done
        notice_.FailurePoint(pass);
        add(o);
      }
    }
  }

  ref::Host& host_;
  const ref::Member& m_;
  const CheckOptions& options_;
  CallNotice& notice_;
  std::vector<Finding>* out_;
  std::set<std::string> fallible_{std::begin(kFallible), std::end(kFallible)};
  std::list<std::vector<Edge>> edges_;  // the plans point into these
  std::vector<ref::Member> others_;     // and into these
  std::set<std::string> reported_;
  double slowest_ = -1;
  std::string slowestCall_;
};

}  // namespace

MemberTimes CheckMember(ref::Host& host, const ref::Member& member, const CheckOptions& options,
                        CallNotice& notice, std::vector<Finding>* out) {
  MemberCheck check(host, member, options, notice, out);
  check.Run();
  return MemberTimes{check.slowest(), check.slowestCall()};
}

bool SweepsConstructors(const ref::Host& host, const ref::Member& member) {
  if (member.owner->kind != ref::RegistrationKind::Class || !member.HasReceiver()) return false;
  bool constructed = false;
  for (const ref::Registration* c : host.ClassChain(member.owner->name))
    constructed = constructed || c->constructor != nullptr;
  if (!constructed) return false;
  for (const ref::Member& other : ref::MembersOf(*member.owner))
    if (other.HasReceiver()) return other.method == member.method && other.property == member.property;
  return false;
}

void CheckConstructors(ref::Host& host, const ref::Member& member, const CheckOptions& options,
                       CallNotice& notice, std::vector<Finding>* out) {
  MemberCheck(host, member, options, notice, out).RunConstructors();
}

}  // namespace plughost
