// Runs a checked program through the host, as the host runs a compiled one.
//
// References are held the way the host holds them: each variable holding an
// object or a string holds one reference of its own; storing drops the old
// one; every call result carries one reference the program owns, kept with
// the statement's temporaries and given back when the statement ends.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <new>
#include <ostream>
#include <stdexcept>

#include <windows.h>

#include "host/basic/syntax.h"

namespace ref::basic {
namespace {

bool IsReference(const Value& v) { return v.type == Type::String || v.type == Type::Object; }

// Towards zero; NaN and whatever lies outside the Integer range give
// -2147483648, as the processor's own conversion does.
int32_t Truncate(double d) {
  if (!(d > -2147483649.0 && d < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(d);
}

int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

class Interpreter final : public Runtime {
 public:
  Interpreter(Host& host, const Checked& checked, std::ostream& out, double seconds)
      : host_(host), out_(out), seconds_(seconds) {
    // Capped at 1e15 ms (some 30000 years), as the plug-in watch caps it.
    if (std::isfinite(seconds))
      deadline_ = GetTickCount64() + static_cast<ULONGLONG>(std::ceil(std::min(seconds * 1000.0, 1e15)));
    for (const SType& t : checked.slots) slots_.push_back(Default(t));
    cells_.resize(slots_.size());
  }

  void Run(Block& program) {
    try {
      Statements(program);
    } catch (...) {
      Finish();
      throw;
    }
    Finish();
  }

 private:
  // ---- references

  static Value Default(const SType& t) {
    switch (t.kind) {
      case Kind::Integer: return Value::Int(0);
      case Kind::Boolean: return Value::Bool(false);
      case Kind::Single: return Value::Single(0.0f);
      case Kind::Double: return Value::Double(0.0);
      case Kind::Color: return Value::Color(0);
      case Kind::String: return Value::Nil(Type::String);
      default: return Value::Nil(Type::Object);
    }
  }

  Value Temp(Value v) {
    if (IsReference(v) && v.ref) temps_.push_back(v);
    return v;
  }

  // Where among the statement's temporaries v's reference is, the last
  // first; temps_.size() when the statement does not own it.
  size_t TempAt(const Value& v) const {
    for (size_t i = temps_.size(); i-- > 0;)
      if (temps_[i].ref == v.ref) return i;
    return temps_.size();
  }

  // The value with a reference the statement owns: its own when it is a
  // temporary, one more when it is borrowed from a variable.
  Value Held(Value v) {
    if (!IsReference(v) || !v.ref || TempAt(v) < temps_.size()) return v;
    AddReference(v);
    return Temp(v);
  }

  void AddReference(const Value& v) {
    if (v.type == Type::Object) host_.LockObject(v.obj());
    else host_.LockString(v.str());
  }


  void ReleaseTemps(size_t mark) {
    while (temps_.size() > mark) {
      Value v = temps_.back();
      temps_.pop_back();
      host_.Release(v);
    }
  }

  // A value with a reference of its own for a variable: a temporary's is
  // taken over, a borrowed one gets one more.
  Value Keep(Value v, Kind kind) {
    v.type = HostType(kind);
    if (!IsReference(v) || !v.ref) return v;
    size_t i = TempAt(v);
    if (i < temps_.size()) temps_.erase(temps_.begin() + static_cast<std::ptrdiff_t>(i));
    else AddReference(v);
    return v;
  }

  void Store(int slot, Value v) {
    Value old = slots_[slot];
    slots_[slot] = v;
    host_.Release(old);
  }

  void Finish() {
    ReleaseTemps(0);
    for (Value& v : slots_) {
      Value old = v;
      v = Value::Nil(v.type);
      host_.Release(old);
    }
    Flush();
  }

  // Texts the plug-ins showed since the last line, where a user would see
  // the boxes: before the next line of the program's own.
  void Flush() {
    for (const std::string& text : host_.Messages()) out_ << "MsgBox: " << text << '\n';
    host_.ClearMessages();  // a long run shows many
  }

  // ---- what the interpreter's own functions are given

  Host& host() override { return host_; }
  std::string Text(const Value& v) override { return v.ref ? host_.Utf8(v.str()) : std::string(); }
  Value NewText(const std::string& utf8) override {
    return Temp(Value::String(host_.NewString(utf8, kEncodingUTF8)));
  }
  Value Owned(Value v) override { return Temp(v); }

  std::string Str(const Value& v) override {
    switch (v.type) {
      case Type::Integer: return IntegerText(v.i);
      case Type::Boolean: return v.i ? "True" : "False";
      case Type::Single: return SingleText(static_cast<float>(v.d));
      case Type::Double: return DoubleText(v.d);
      case Type::Color: return ColorText(static_cast<uint32_t>(v.i));
      case Type::String: return Text(v);
      default: return "";
    }
  }

  // ---- statements

  void Statements(Block& block) {
    for (StmtPtr& s : block) {
      size_t mark = temps_.size();
      Tick(*s);
      try {
        Statement(*s);
        Flush();  // what the statement showed, before a long loop piles it up
      } catch (const std::bad_alloc&) {
        throw OutOfMemory{s->pos, "run this statement"};
      } catch (const std::length_error&) {
        throw OutOfMemory{s->pos, "run this statement"};
      }
      ReleaseTemps(mark);
    }
  }

  // Before each statement and each round of a loop: a program still running
  // when its time is up stops where it is. The tick count is a read of
  // memory the system keeps, cheap enough for every statement.
  void Tick(const Stmt& s) {
    if (!std::isfinite(seconds_) || GetTickCount64() < deadline_) return;
    char text[64];
    std::snprintf(text, sizeof text, "still running after %g s", seconds_);
    throw ProgramError{s.pos, text};
  }

  bool Condition(Expr& e) {
    size_t mark = temps_.size();
    bool yes = Eval(e).i != 0;
    ReleaseTemps(mark);
    return yes;
  }

  void Statement(Stmt& s) {
    switch (s.kind) {
      case StmtKind::Dim:
        Store(s.slot, s.value ? Keep(Eval(*s.value), s.type.kind) : Default(s.type));
        break;
      case StmtKind::Assign: Assign(s); break;
      case StmtKind::Call: Eval(*s.value); break;
      case StmtKind::If:
        for (Branch& b : s.branches)
          if (!b.condition || Condition(*b.condition)) {
            Statements(b.body);
            break;
          }
        break;
      case StmtKind::While:
        while (Condition(*s.branches[0].condition)) Round(s, s.branches[0].body);
        break;
      case StmtKind::For: For(s); break;
      case StmtKind::Print: {
        std::string line;
        for (size_t i = 0; i < s.items.size(); ++i) {
          if (i) line += ' ';
          line += Str(Eval(*s.items[i]));
        }
        Flush();
        out_ << line << '\n';
        break;
      }
    }
  }

  // One round of a loop. Its body's statements watch the time; a loop
  // without any watches it itself.
  void Round(const Stmt& loop, Block& body) {
    if (body.empty()) Tick(loop);
    Statements(body);
  }

  void For(Stmt& s) {
    Value start = Eval(*s.value), limit = Eval(*s.limit);
    if (s.type.kind == Kind::Integer) {
      int64_t step = s.step ? Eval(*s.step).i : 1;
      if (step == 0) throw ProgramError{s.step->pos, "For Step is 0"};
      Store(s.slot, Value::Int(start.i));
      for (;;) {
        int64_t at = slots_[s.slot].i;
        if (step > 0 ? at > limit.i : at < limit.i) break;
        Round(s, s.body);
        int64_t next = static_cast<int64_t>(slots_[s.slot].i) + step;
        if (next > INT32_MAX || next < INT32_MIN) break;
        Store(s.slot, Value::Int(static_cast<int32_t>(next)));
      }
      return;
    }
    bool single = s.type.kind == Kind::Single;
    auto make = [&](double d) { return single ? Value::Single(static_cast<float>(d)) : Value::Double(d); };
    double step = s.step ? Eval(*s.step).d : 1.0;
    if (step == 0) throw ProgramError{s.step->pos, "For Step is 0"};
    Store(s.slot, make(start.d));
    for (;;) {
      double at = slots_[s.slot].d;
      if (!(step > 0 ? at <= limit.d : at >= limit.d)) break;
      Round(s, s.body);
      Store(s.slot, make(slots_[s.slot].d + step));
    }
  }

  void Assign(Stmt& s) {
    Expr& t = *s.target;
    switch (t.target) {
      case Target::Variable: Store(t.slot, Keep(Eval(*s.value), t.type.kind)); return;
      case Target::Property: {
        HostObject object = Receiver(t, "set on");
        host_.Set(object, *t.owner, *t.property, Eval(*s.value));
        return;
      }
      case Target::Method: {
        HostObject object = t.object ? Receiver(t, "set on") : nullptr;
        // The arguments chose the member; its setter takes the value alone.
        for (size_t i = 0; i < t.args.size(); ++i)
          if (!t.byref[i]) Eval(*t.args[i]);
        Value v = Eval(*s.value);
        bool global = t.owner->kind == RegistrationKind::Method;
        host_.Assign(object, global ? "" : t.owner->name, t.method->declaration, v);
        return;
      }
      case Target::Builtin: {  // a picture's Pixel
        HostObject receiver = Receiver(t, "set on");
        t.builtin->assign(*this, t, receiver, BuiltinArguments(t), [&] { return Eval(*s.value); });
        return;
      }
      default: throw ProgramError{t.pos, "cannot assign to \"" + t.name + "\""};
    }
  }

  // ---- expressions

  HostObject Receiver(Expr& e, const char* how) {
    Value v = Eval(*e.object);
    if (!v.ref)
      throw ProgramError{e.pos, e.display + " " + how + " a Nil " + TypeText(e.object->type)};
    return v.obj();
  }

  // The values first, in order, then the byref variables as they are at the
  // call: each the address of its variable's one cell, however often it is
  // named. While a member may change a variable it was given, every value
  // it was given holds a reference of the statement's, so that a string or
  // object passed both ways outlives what the member does to the variable.
  std::vector<Arg> Arguments(Expr& e) {
    std::vector<Arg> args;
    bool anyByref = std::find(e.byref.begin(), e.byref.end(), true) != e.byref.end();
    for (size_t i = 0; i < e.args.size(); ++i) {
      if (e.byref[i]) {
        args.push_back(Arg::ByRef(Value()));
        continue;
      }
      Value v = Eval(*e.args[i]);
      args.push_back(anyByref ? Held(v) : v);
    }
    for (size_t i = 0; i < e.args.size(); ++i)
      if (e.byref[i]) {
        int slot = e.args[i]->slot;
        args[i] = Arg::ByRef(slots_[slot], &cells_[slot]);
      }
    return args;
  }

  // Whatever a byref variable holds after the call is the program's.
  void WriteBack(Expr& e, const std::vector<Arg>& args) {
    for (size_t i = 0; i < args.size(); ++i)
      if (e.byref[i]) slots_[e.args[i]->slot] = args[i].value;
  }

  Value CallMethod(Expr& e, HostObject receiver) {
    std::vector<Arg> args = Arguments(e);
    Value result = host_.CallRecord(receiver, *e.method, e.passReceiver, args);
    WriteBack(e, args);
    return Temp(result);
  }

  Value Eval(Expr& e) {
    switch (e.kind) {
      case ExprKind::Literal:
        if (e.type.kind == Kind::String) return NewText(e.text);
        if (e.type.kind == Kind::Nil) return Value::Nil(Type::Object);
        return e.literal;
      case ExprKind::Name:
      case ExprKind::Member:
        switch (e.target) {
          case Target::Variable: return slots_[e.slot];
          case Target::Method:
            return CallMethod(e, e.object ? Receiver(e, "called on") : nullptr);
          case Target::Property: {
            HostObject object = Receiver(e, "read from");
            return Temp(host_.Get(object, *e.owner, *e.property));
          }
          case Target::Builtin: return CallBuiltin(e);
          default: break;
        }
        break;
      case ExprKind::New: {
        HostObject object = NewObject(e);
        if (e.method) CallMethod(e, object);
        return Value::Object(object);
      }
      case ExprKind::Unary: return Unary(e);
      case ExprKind::Binary: return Binary(e);
      case ExprKind::Convert: return Convert(e);
    }
    throw ProgramError{e.pos, "cannot evaluate \"" + e.name + "\""};
  }

  // A new instance of the class e makes, owned by the statement.
  HostObject NewObject(const Expr& e) {
    HostObject object = host_.NewInstance(e.cls);
    if (object == nullptr) throw ProgramError{e.pos, "the host could not make a " + e.cls};
    Temp(Value::Object(object));
    return object;
  }

  Value Convert(Expr& e) {
    Value v = Eval(*e.object);
    bool single = e.type.kind == Kind::Single;
    switch (e.conversion) {
      case Conversion::IntToReal:
        return single ? Value::Single(static_cast<float>(v.i)) : Value::Double(v.i);
      case Conversion::RealToInt: return Value::Int(Truncate(v.d));
      case Conversion::RealToReal:
        return single ? Value::Single(static_cast<float>(v.d)) : Value::Double(v.d);
      case Conversion::IntToColor: return Value::Color(static_cast<uint32_t>(v.i));
      case Conversion::Retype: v.type = HostType(e.type.kind); return v;
      case Conversion::ToText: return NewText(Str(v));
      case Conversion::ObjectToText: {
        if (!v.ref)
          throw ProgramError{e.pos, "Operator_Convert called on a Nil " + TypeText(e.object->type)};
        std::vector<Arg> none;
        return Temp(host_.CallRecord(v.obj(), *e.method, e.passReceiver, none));
      }
      case Conversion::TextToObject: {
        HostObject object = NewObject(e);
        std::vector<Arg> args{v};
        Temp(host_.CallRecord(object, *e.method, e.passReceiver, args));
        return Value::Object(object);
      }
    }
    return v;
  }

  Value Unary(Expr& e) {
    Value v = Eval(*e.object);
    if (e.op == Op::Not)
      return v.type == Type::Boolean ? Value::Bool(!v.i) : Value::Int(~v.i);
    if (v.type == Type::Integer) return Value::Int(Wrap(-static_cast<int64_t>(v.i)));
    return v.type == Type::Single ? Value::Single(static_cast<float>(-v.d)) : Value::Double(-v.d);
  }

  // Two strings joined, where a program's strings grow: when memory runs
  // out, the line says how large the string would have been.
  Value Join(const Value& a, const Value& b, const Expr& e) {
    std::string left, right;
    try {
      left = Text(a);
      right = Text(b);
    } catch (const std::bad_alloc&) {
      throw OutOfMemory{e.pos, "read the two strings to join"};
    }
    uint64_t bytes = uint64_t{left.size()} + right.size();
    try {
      left += right;
      return NewText(left);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    throw OutOfMemory{e.pos, "join two strings into one of " + std::to_string(bytes) + " bytes"};
  }

  static int Compare(double a, double b) { return a < b ? -1 : a > b ? 1 : 0; }

  Value Binary(Expr& e) {
    if ((e.op == Op::And || e.op == Op::Or) && e.object->type.kind == Kind::Boolean) {
      bool left = Eval(*e.object).i != 0;
      if (e.op == Op::And ? !left : left) return Value::Bool(left);
      return Value::Bool(Eval(*e.right).i != 0);
    }
    Value a = Eval(*e.object), b = Eval(*e.right);
    Kind kind = e.object->type.kind;  // both operands are of it, once checked
    switch (e.op) {
      case Op::Add:
        if (kind == Kind::String) return Join(a, b, e);
        if (kind == Kind::Integer) return Value::Int(Wrap(int64_t(a.i) + b.i));
        return Value::Double(a.d + b.d);
      case Op::Sub:
        if (kind == Kind::Integer) return Value::Int(Wrap(int64_t(a.i) - b.i));
        return Value::Double(a.d - b.d);
      case Op::Mul:
        if (kind == Kind::Integer) return Value::Int(Wrap(int64_t(a.i) * b.i));
        return Value::Double(a.d * b.d);
      case Op::Div: return Value::Double(a.d / b.d);
      case Op::IntDiv:
      case Op::Mod:
        if (b.i == 0) throw ProgramError{e.pos, "integer division by zero"};
        if (b.i == -1) return Value::Int(e.op == Op::Mod ? 0 : Wrap(-int64_t(a.i)));
        return Value::Int(e.op == Op::Mod ? a.i % b.i : a.i / b.i);
      case Op::Concat: return Join(a, b, e);
      case Op::And: return Value::Int(a.i & b.i);
      case Op::Or: return Value::Int(a.i | b.i);
      case Op::Is: return Value::Bool(a.ref == b.ref);
      default: break;
    }
    // Comparisons: strings in any letter case, as the language compares them.
    int order = 0;
    bool unordered = false;
    switch (kind) {
      case Kind::String: {
        std::u32string x = Folded(Text(a)), y = Folded(Text(b));
        order = x < y ? -1 : x > y ? 1 : 0;
        break;
      }
      case Kind::Single:
      case Kind::Double:
        unordered = std::isnan(a.d) || std::isnan(b.d);
        order = Compare(a.d, b.d);
        break;
      default: order = a.i < b.i ? -1 : a.i > b.i ? 1 : 0; break;
    }
    switch (e.op) {
      case Op::Eq: return Value::Bool(!unordered && order == 0);
      case Op::Ne: return Value::Bool(unordered || order != 0);
      case Op::Lt: return Value::Bool(!unordered && order < 0);
      case Op::Gt: return Value::Bool(!unordered && order > 0);
      case Op::Le: return Value::Bool(!unordered && order <= 0);
      case Op::Ge: return Value::Bool(!unordered && order >= 0);
      default: throw ProgramError{e.pos, "cannot evaluate this operator"};
    }
  }

  Values BuiltinArguments(Expr& e) {
    Values args;
    for (ExprPtr& arg : e.args) args.push_back(Eval(*arg));
    return args;
  }

  Value CallBuiltin(Expr& e) {
    HostObject receiver = e.builtin->receiver ? Receiver(e, "read from") : nullptr;
    return e.builtin->run(*this, e, receiver, BuiltinArguments(e));
  }

  Host& host_;
  std::ostream& out_;
  double seconds_;  // how long the program may run, infinity: no limit
  ULONGLONG deadline_ = 0;  // the tick count when it is up
  std::vector<Value> slots_;
  std::vector<uint64_t> cells_;  // each variable's cell while a member has it byref
  std::vector<Value> temps_;  // references the current statement owns
};

}  // namespace

void Execute(Host& host, Block& program, const Checked& checked, std::ostream& out,
             double seconds) {
  Interpreter(host, checked, out, seconds).Run(program);
}

}  // namespace ref::basic
