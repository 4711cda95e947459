// Checks a program against what the plug-ins registered before any of it
// runs, as the host's compiler does: every name resolves (variables, the
// interpreter's functions, global methods, modules, classes), every member exists
// in the receiver's class or a superclass or an extension of it, overloads
// are chosen by argument count and types, and values are converted where the
// language converts them. Names match in any letter case.
#include <map>
#include <optional>

#include "host/basic/syntax.h"

namespace ref::basic {
namespace {

bool Same(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

// Points into the host's registrations instead of copying them. The checked expressions keep these
// pointers, so the registrations must stay in place as long as the checked program is used.
struct Candidate {
  const Registration* owner = nullptr;
  const MethodRecord* method = nullptr;
  // True for candidates from Methods, which need the object before the dot; shared, module and
  // global methods leave it false.
  bool passReceiver = false;
};

struct FoundProperty {
  const Registration* owner = nullptr;
  const PropertyRecord* property = nullptr;
};

// Classes, modules and global methods as the host received them.
class ClassModel {
 public:
  // Keeps a reference, so the host must outlive the model.
  explicit ClassModel(const Host& host) : host_(host) {}

  // Only a registration of kind Class counts; one of another kind with the same name does not make
  // the name a plug-in class. Null when there is none.
  const Registration* PluginClass(const std::string& name) const {
    for (const Registration& r : host_.Registrations())
      if (r.kind == RegistrationKind::Class && Same(r.name, name)) return &r;
    return nullptr;
  }

  // A class type as registered (plug-in classes) or in its usual case (the host's).
  std::optional<std::string> ClassNamed(const std::string& name) const {
    // Plug-in classes are asked first, so one that shares its name with a host class wins.
    if (const Registration* r = PluginClass(name)) return r->name;
    std::string host = HostClassNamed(name);
    if (!host.empty()) return host;
    return std::nullopt;
  }

  // The class, then its superclasses.
  std::vector<std::string> Chain(const std::string& cls) const {
    // A class that no plug-in registered gets a chain of just its own name. The loop starts at 1
    // because the class itself is already in the list.
    std::vector<std::string> chain{cls};
    if (const Registration* r = PluginClass(cls)) {
      std::vector<const Registration*> classes = host_.ClassChain(r->name);
      for (size_t i = 1; i < classes.size(); ++i) chain.push_back(classes[i]->name);
    }
    return chain;
  }

  bool IsA(const std::string& cls, const std::string& base) const {
    // Every class counts as an Object, even though its chain does not list that name.
    if (Same(base, "Object")) return true;
    for (const std::string& c : Chain(cls))
      if (Same(c, base)) return true;
    return false;
  }

  // Methods of a name in the class, its extensions and its superclasses', the
  // class's own first, so that an override is found before what it overrides.
  std::vector<Candidate> Methods(const std::string& cls, const std::string& name) const {
    // Every class-like registration with the name contributes, not just the first, which is how
    // extensions join in. The outer loop follows the chain, so nearer classes come first; Call
    // depends on that order when two overloads score the same.
    std::vector<Candidate> out;
    for (const std::string& c : Chain(cls))
      for (const Registration& r : host_.Registrations())
        if (r.IsClassLike() && Same(r.name, c))
          Collect(r, r.methods, name, true, &out);
    return out;
  }

  // Looks only at the class registrations along the chain, so shared methods listed by other
  // registrations of the name are not found here.
  std::vector<Candidate> SharedMethods(const std::string& cls, const std::string& name) const {
    std::vector<Candidate> out;
    for (const std::string& c : Chain(cls))
      if (const Registration* r = PluginClass(c)) Collect(*r, r->sharedMethods, name, false, &out);
    return out;
  }

  // The nearest class that has the name wins, so a subclass's property hides one of its
  // superclass.
  std::optional<FoundProperty> Property(const std::string& cls, const std::string& name) const {
    for (const std::string& c : Chain(cls))
      if (const Registration* r = PluginClass(c))
        for (const PropertyRecord& p : r->properties)
          if (Same(p.name, name)) return FoundProperty{r, &p};
    return std::nullopt;
  }

  const Registration* Module(const std::string& name) const {
    for (const Registration& r : host_.Registrations())
      if (r.kind == RegistrationKind::Module && Same(r.name, name)) return &r;
    return nullptr;
  }

  // Gathers from every module registration of the name, so several registrations under one name
  // act as a single module.
  std::vector<Candidate> ModuleMethods(const std::string& module, const std::string& name) const {
    std::vector<Candidate> out;
    for (const Registration& r : host_.Registrations())
      if (r.kind == RegistrationKind::Module && Same(r.name, module))
        Collect(r, r.methods, name, false, &out);
    return out;
  }

  std::vector<Candidate> Globals(const std::string& name) const {
    std::vector<Candidate> out;
    for (const Registration& r : host_.Registrations())
      if (r.kind == RegistrationKind::Method) Collect(r, r.methods, name, false, &out);
    return out;
  }

  // The program's type for a declared parameter or result type.
  SType Declared(Type t, const std::string& typeName) const {
    switch (t) {
      case Type::None: return SType::Of(Kind::None);
      case Type::Integer: return SType::Of(Kind::Integer);
      case Type::Boolean: return SType::Of(Kind::Boolean);
      case Type::Single: return SType::Of(Kind::Single);
      case Type::Double: return SType::Of(Kind::Double);
      case Type::Color: return SType::Of(Kind::Color);
      case Type::String: return SType::Of(Kind::String);
      case Type::Object: break;
    }
    // A class no plug-in registered keeps its name: only Nil is of it.
    return SType::Class(ClassNamed(typeName).value_or(typeName));
  }

  // A type as a Dim or For names it.
  std::optional<SType> TypeNamed(const std::string& name) const {
    // Keys are in lower case to match Lower(name). These names are tried before classes, so a
    // class called Integer could not be named in a Dim.
    static const std::map<std::string, Kind> kinds = {
        {"integer", Kind::Integer}, {"boolean", Kind::Boolean}, {"single", Kind::Single},
        {"double", Kind::Double},   {"color", Kind::Color},     {"string", Kind::String}};
    auto it = kinds.find(Lower(name));
    if (it != kinds.end()) return SType::Of(it->second);
    if (auto c = ClassNamed(name)) return SType::Class(*c);
    return std::nullopt;
  }

 private:
  // The list must be the registration's own vector, passed by reference, because the addresses of
  // its elements are kept.
  static void Collect(const Registration& r, const std::vector<MethodRecord>& list,
                      const std::string& name, bool passReceiver, std::vector<Candidate>* out) {
    for (const MethodRecord& m : list)
      if (Same(m.parsed.name, name)) out->push_back(Candidate{&r, &m, passReceiver});
  }

  const Host& host_;
};

// How well a value of one type serves where another is wanted; 0 when it
// cannot. Overloads are chosen by the best total over the arguments.
struct Fit {
  // 4 for the same type, 3 for Nil or a subclass where a class is wanted, 2 for a conversion
  // between numbers or from Integer to Color, 1 for a conversion through Operator_Convert.
  int score = 0;
  bool convert = false;
  // Has a meaning only when a conversion is needed; Wrap copies it into the new expression.
  Conversion conversion = Conversion::Retype;
  Candidate op;     // the Operator_Convert member used
  std::string cls;  // TextToObject: the class made
};

// The class name is compared only for objects. Byref arguments rely on this exact match, because
// no conversion is made for them.
bool SameType(const SType& a, const SType& b) {
  return a.kind == b.kind && (a.kind != Kind::Object || Same(a.cls, b.cls));
}

std::string Arguments(size_t n) {
  return std::to_string(n) + (n == 1 ? " argument" : " arguments");
}

// Walks the program once and rewrites it in place: each expression gets its type and what it
// refers to, and conversions are inserted as new expressions. The first error is thrown as a
// ProgramError, which leaves the rest unchecked. A Checker gathers scopes and slots as it goes, so
// it serves one program.
class Checker {
 public:
  explicit Checker(const Host& host) : model_(host) {}

  Checked Run(Block& program) {
    // The outermost scope must exist before the first statement, since Declare writes to
    // scopes_.back().
    scopes_.emplace_back();
    Statements(program);
    return checked_;
  }

 private:
  // ---- variables: a Dim is seen from its statement to the end of its block

  int Lookup(const std::string& name) const {
    // Searches from the innermost scope outwards, so an inner variable hides an outer one of the
    // same name. Gives -1 when there is none.
    std::string key = Lower(name);
    for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
      auto found = it->find(key);
      if (found != it->end()) return found->second;
    }
    return -1;
  }

  int Declare(const std::string& name, const SType& type, Pos pos) {
    // Only the current scope is searched, so an inner block may declare a name again.
    if (scopes_.back().count(Lower(name)))
      throw ProgramError{pos, "\"" + name + "\" is declared already"};
    // Slots are numbered through the whole program and not reused when a scope closes. If two
    // branches of an If each declare x first, they get slots 0 and 1, and each slot keeps one
    // type.
    int slot = static_cast<int>(checked_.slots.size());
    checked_.slots.push_back(type);
    scopes_.back()[Lower(name)] = slot;
    return slot;
  }

  SType TypeOf(const std::string& name, Pos pos) const {
    if (auto t = model_.TypeNamed(name)) return *t;
    throw ProgramError{pos, "unknown type \"" + name + "\""};
  }

  // ---- statements

  void Statements(Block& block) {
    for (StmtPtr& s : block) Statement(*s);
  }
  void Scoped(Block& block) {
    scopes_.emplace_back();
    Statements(block);
    scopes_.pop_back();
  }

  void Statement(Stmt& s) {
    switch (s.kind) {
      case StmtKind::Dim: {
        // The type is settled first because the value is converted to it.
        s.type = TypeOf(s.typeName, s.typePos);
        if (s.value) {
          Value(s.value);
          Coerce(s.value, s.type, "value of " + s.name);
        }
        // Declared after its value is checked, so in "Dim x As Integer = x" the second x is an
        // outer variable or an unknown name.
        s.slot = Declare(s.name, s.type, s.namePos);
        break;
      }
      case StmtKind::Assign: Assignment(s); break;
      case StmtKind::Call: {
        // Expression and not Value, because a method that gives no result is allowed as a
        // statement.
        Expression(s.value);
        const Expr& e = *s.value;
        // Variables, properties, literals and operators have another target and are refused.
        if (!(e.target == Target::Method || e.target == Target::Builtin))
          throw ProgramError{e.pos, "\"" + e.name + "\" is a value, not a statement"};
        break;
      }
      case StmtKind::If:
      case StmtKind::While:
        for (Branch& b : s.branches) {
          // A branch without a condition goes straight to its body. Each body gets its own scope,
          // so variables of one branch are not seen in the next.
          if (b.condition) {
            Value(b.condition);
            Coerce(b.condition, SType::Of(Kind::Boolean),
                   s.kind == StmtKind::If ? "If condition" : "While condition");
          }
          Scoped(b.body);
        }
        break;
      case StmtKind::For: For(s); break;
      case StmtKind::Print:
        for (ExprPtr& item : s.items) {
          Value(item);
          const SType& t = item->type;
          if (t.kind == Kind::Object) {
            // FitOf is tried before Coerce only to give Print its own message. Numbers, Booleans,
            // Colors and Strings are left as they are, without a conversion.
            Fit fit = FitOf(t, SType::Of(Kind::String));
            if (fit.score == 0) throw ProgramError{item->pos, "cannot Print a " + TypeText(t)};
            Coerce(item, SType::Of(Kind::String), "Print");
          } else if (t.kind == Kind::Nil) {
            throw ProgramError{item->pos, "cannot Print Nil"};
          }
        }
        break;
    }
  }

  void For(Stmt& s) {
    scopes_.emplace_back();  // a variable the For declares is its own
    // Start, end and step are checked before the variable is declared, so they cannot refer to a
    // variable that this For introduces.
    Value(s.value);
    Value(s.limit);
    if (s.step) Value(s.step);
    if (!s.typeName.empty()) {
      s.type = TypeOf(s.typeName, s.typePos);
      s.slot = Declare(s.name, s.type, s.namePos);
    } else {
      // Without a type the For uses a variable already in sight, with the type it was declared
      // with.
      s.slot = Lookup(s.name);
      if (s.slot < 0) throw ProgramError{s.namePos, "unknown name \"" + s.name + "\""};
      s.type = checked_.slots[s.slot];
    }
    if (!s.type.IsNumber())
      throw ProgramError{s.namePos, "For variable \"" + s.name + "\" is " + TypeText(s.type) +
                                    ", not a number"};
    // The bounds wait until the variable's type is known: with an Integer variable, a Double start
    // is converted to Integer.
    Coerce(s.value, s.type, "For start");
    Coerce(s.limit, s.type, "For end");
    if (s.step) Coerce(s.step, s.type, "For Step");
    // The body has a scope inside the For's own, so a Dim there may reuse the variable's name.
    Scoped(s.body);
    scopes_.pop_back();
  }

  void Assignment(Stmt& s) {
    Expr& t = *s.target;
    // The value is checked before the target, so its errors come first; it is converted only at
    // the end, when the target's type is known.
    Value(s.value);
    if (t.kind == ExprKind::Name) {
      int slot = Lookup(t.name);
      // The order follows Name: a variable hides the interpreter's functions, and these hide
      // global methods.
      if (slot >= 0 && !t.parens && t.args.empty()) {
        t.target = Target::Variable;
        t.slot = slot;
        t.type = checked_.slots[slot];
      } else if (slot < 0 && !FindFunction(t.name) && !model_.Globals(t.name).empty()) {
        AssignableCall(t, model_.Globals(t.name));
      } else {
        // This throws for an unknown name and for a variable written with parentheses. When it
        // returns, the name is one of the interpreter's functions, and the next line refuses it.
        Expression(s.target);  // reports an unknown name, or what the name is
        throw ProgramError{t.pos, "cannot assign to \"" + t.name + "\""};
      }
    } else if (t.kind == ExprKind::Member) {
      AssignMember(t);
    } else {
      throw ProgramError{t.pos, "cannot assign to this"};
    }
    // For an assignable method the type is its declared result. Assigning an Integer to Pixel is
    // converted to Color here.
    Coerce(s.value, t.type, "value of " + t.name);
  }

  void AssignMember(Expr& t) {
    Receiver r = CheckReceiver(t);
    if (r.where == Receiver::Module) {
      // Nothing before the dot has to be evaluated for a module member, so the expression is
      // dropped. r.cls is a copy and survives this.
      t.object.reset();
      return AssignableCall(t, Need(model_.ModuleMethods(r.cls, t.name), "module " + r.cls, t));
    }
    if (r.where == Receiver::Shared) {
      t.object.reset();
      return AssignableCall(t, Need(model_.SharedMethods(r.cls, t.name), r.cls, t));
    }
    // The interpreter's own members are tried first, so a plug-in member of the same name on that
    // class is not reached.
    if (const Builtin* b = FindMember(r.cls, t.name)) {
      UseBuiltin(t, *b);
      if (b->assign == nullptr)
        throw ProgramError{t.pos, t.name + " of " + b->receiver + " is read-only"};
      return;
    }
    auto property = model_.Property(r.cls, t.name);
    // Written with parentheses or arguments, the name is looked for among the methods instead.
    if (property && !t.parens && t.args.empty()) {
      if (property->property->setter == nullptr)
        throw ProgramError{t.pos, "property \"" + property->property->name + "\" of " + r.cls +
                                      " is read-only"};
      return UseProperty(t, *property);
    }
    AssignableCall(t, Need(model_.Methods(r.cls, t.name), r.cls, t));
  }

  // The members of a name that can be assigned to; overloads by arguments.
  void AssignableCall(Expr& t, const std::vector<Candidate>& all) {
    // The list must not be empty, because the error reads its first entry. Methods without a
    // setter are left out before the choice, so a better-fitting one that cannot be assigned to
    // does not win.
    std::vector<Candidate> assignable;
    for (const Candidate& c : all)
      if (c.method->setter != nullptr) assignable.push_back(c);
    if (assignable.empty())
      throw ProgramError{t.pos, "\"" + all.front().method->parsed.name + "\" cannot be assigned to"};
    Call(t, assignable);
  }

  // ---- expressions

  void Value(ExprPtr& e) {
    // Used wherever a result is needed, so that a method without one is caught at its own
    // position.
    Expression(e);
    if (e->type.kind == Kind::None)
      throw ProgramError{e->pos, "\"" + e->name + "\" gives no value"};
  }

  void Expression(ExprPtr& e) {
    switch (e->kind) {
      case ExprKind::Literal:
        // The type test is needed for the literal "", whose text is empty and would otherwise not
        // be recognised as a String. A literal of type None is Nil.
        if (!e->text.empty() || e->literal.type == Type::String) e->type = SType::Of(Kind::String);
        else if (e->literal.type == Type::None) e->type = SType::Of(Kind::Nil);
        else e->type = model_.Declared(e->literal.type, "");
        break;
      case ExprKind::Name: Name(*e); break;
      case ExprKind::Member: Member(*e); break;
      case ExprKind::New: New(*e); break;
      case ExprKind::Unary: Unary(*e); break;
      case ExprKind::Binary: Binary(*e); break;
      // Wrap sets the type when it makes such an expression, so there is nothing left to find out.
      case ExprKind::Convert: break;
    }
  }

  void Name(Expr& e) {
    int slot = Lookup(e.name);
    if (slot >= 0) {
      // A variable hides methods of its name completely: with parentheses it is an error, not a
      // call of the hidden method.
      if (e.parens || !e.args.empty())
        throw ProgramError{e.pos, "\"" + e.name + "\" is a variable, not a method"};
      e.target = Target::Variable;
      e.slot = slot;
      e.type = checked_.slots[slot];
      return;
    }
    if (const Builtin* b = FindFunction(e.name)) return UseBuiltin(e, *b);
    std::vector<Candidate> globals = model_.Globals(e.name);
    if (!globals.empty()) return Call(e, globals);
    // Modules and classes are looked up here only to give a clearer message than "unknown name".
    if (const Registration* m = model_.Module(e.name))
      throw ProgramError{e.pos, "module " + m->name + " is used through its members (" +
                                    m->name + ".Member)"};
    if (const Registration* c = model_.PluginClass(e.name))
      throw ProgramError{e.pos, "class " + c->name + " is a type (New " + c->name +
                                    " makes one)"};
    throw ProgramError{e.pos, "unknown name \"" + e.name + "\""};
  }

  struct Receiver {
    enum Where { Object, Module, Shared } where = Object;
    std::string cls;  // the receiver's class, or the module's name
  };

  // What stands before the dot: a module, a class (for its shared methods),
  // or an object.
  Receiver CheckReceiver(Expr& e) {
    // A bare name is taken as a module or class only when nothing that gives a value has it. The
    // order must agree with Name, or the same word would mean different things alone and before a
    // dot.
    Expr& o = *e.object;
    if (o.kind == ExprKind::Name && !o.parens && o.args.empty() && Lookup(o.name) < 0 &&
        !FindFunction(o.name) && model_.Globals(o.name).empty()) {
      if (const Registration* m = model_.Module(o.name)) return Receiver{Receiver::Module, m->name};
      if (const Registration* c = model_.PluginClass(o.name))
        return Receiver{Receiver::Shared, c->name};
    }
    // Anything else must be an object. Nil has no class to search, so it is refused with the
    // numbers and strings.
    Value(e.object);
    const SType& t = e.object->type;
    if (t.kind != Kind::Object)
      throw ProgramError{e.pos, TypeText(t) + " has no member \"" + e.name + "\""};
    return Receiver{Receiver::Object, t.cls};
  }

  std::vector<Candidate> Need(std::vector<Candidate> found, const std::string& owner,
                              const Expr& e) {
    // Ensures that the list passed on to Call or AssignableCall has at least one entry, as both
    // require.
    if (found.empty()) throw ProgramError{e.pos, owner + " has no member \"" + e.name + "\""};
    return found;
  }

  void Member(Expr& e) {
    Receiver r = CheckReceiver(e);
    if (r.where == Receiver::Module) {
      e.object.reset();
      return Call(e, Need(model_.ModuleMethods(r.cls, e.name), "module " + r.cls, e));
    }
    if (r.where == Receiver::Shared) {
      e.object.reset();
      return Call(e, Need(model_.SharedMethods(r.cls, e.name), r.cls, e));
    }
    // Same order as in AssignMember: the interpreter's members, then properties, then methods.
    if (const Builtin* b = FindMember(r.cls, e.name)) return UseBuiltin(e, *b);
    auto property = model_.Property(r.cls, e.name);
    bool plain = !e.parens && e.args.empty();
    // A plain name takes the property even when a method has the same name, and even when the
    // property comes from a superclass.
    if (property && plain) {
      if (property->property->getter == nullptr)
        throw ProgramError{e.pos, "property \"" + property->property->name + "\" of " + r.cls +
                                      " cannot be read"};
      return UseProperty(e, *property);
    }
    std::vector<Candidate> methods = model_.Methods(r.cls, e.name);
    // A property followed by arguments gets this message only if no method of the name could take
    // them.
    if (methods.empty() && property)
      throw ProgramError{e.pos, "property \"" + property->property->name + "\" of " + r.cls +
                                    " takes no arguments"};
    Call(e, Need(methods, r.cls, e));
  }

  // The caller has already made sure of the getter or the setter, whichever its use needs. The
  // property's type is registered as text, so it is turned into a Type first, and a class name is
  // looked up by Declared.
  void UseProperty(Expr& e, const FoundProperty& p) {
    e.target = Target::Property;
    e.owner = p.owner;
    e.property = p.property;
    e.display = p.property->name;
    e.type = model_.Declared(TypeFromName(p.property->type), p.property->type);
  }

  // A function's arguments are all checked before they are counted; a
  // member's are counted first, then checked one by one.
  void UseBuiltin(Expr& e, const Builtin& b) {
    bool member = b.receiver != nullptr;
    if (!member)
      for (ExprPtr& a : e.args) Value(a);
    size_t n = e.args.size();
    if (member && b.params.empty() && n > 0)
      throw ProgramError{e.pos, std::string(b.name) + " takes no arguments"};
    // Mid needs 2 and allows 3, so one argument gives "Mid takes 2 or 3 arguments, not 1". The
    // wording with "or" fits because no row has more than one optional parameter.
    if (n < b.minArgs || n > b.params.size()) {
      std::string wanted = b.minArgs == b.params.size()
                               ? Arguments(b.minArgs)
                               : std::to_string(b.minArgs) + " or " + Arguments(b.params.size());
      throw ProgramError{e.pos, std::string(b.name) + " takes " + wanted + ", not " +
                                    std::to_string(n)};
    }
    std::vector<SType> params = b.params;
    // For InStr("abc", "b") the leading Integer is dropped and both arguments are held to String.
    // The change is made to a copy, because the table is shared.
    if (b.optionalFirst && n < params.size()) params.erase(params.begin());
    for (size_t i = 0; i < n; ++i) {
      if (member) Value(e.args[i]);
      std::string what = "argument " + std::to_string(i + 1) + " of " + b.name;
      // Kind None as a parameter stands for anything printable. The argument is not converted, so
      // the behaviour receives the value in its own type.
      if (params[i].kind == Kind::None) {
        const SType& t = e.args[i]->type;
        if (!(t.IsNumber() || t.kind == Kind::Boolean || t.kind == Kind::Color))
          throw ProgramError{e.args[i]->pos,
                             what + ": expected a number, Boolean or Color, got " + TypeText(t)};
      } else {
        Coerce(e.args[i], params[i], what);
      }
    }
    e.target = Target::Builtin;
    // Points into the static table, which stays in place for the whole run.
    e.builtin = &b;
    e.display = b.name;
    e.type = b.result;
  }

  void New(Expr& e) {
    const Registration* c = model_.PluginClass(e.name);
    if (c == nullptr) {
      // The name is not a plug-in class, so if ClassNamed still finds it, it belongs to the host.
      if (auto host = model_.ClassNamed(e.name))
        throw ProgramError{e.pos, "New makes plug-in classes; " + *host + " is the host's"};
      throw ProgramError{e.pos, "unknown class \"" + e.name + "\""};
    }
    e.cls = c->name;
    // Methods follows the superclasses, so an inherited Constructor can be used and takes part in
    // the choice.
    std::vector<Candidate> constructors = model_.Methods(c->name, "Constructor");
    if (!constructors.empty()) {
      Call(e, constructors);
    } else if (!e.args.empty()) {
      throw ProgramError{e.pos, c->name + " has no Constructor: New " + c->name +
                                    " takes no arguments"};
    }
    // Set after Call, which puts the Constructor's declared result into e.type.
    e.type = SType::Class(c->name);
  }

  // Chooses among the members of one name by argument count and types, then
  // converts the arguments to the chosen member's parameters.
  void Call(Expr& e, const std::vector<Candidate>& candidates) {
    // The arguments need their types before any candidate can be scored, and they are checked once
    // for all candidates.
    for (ExprPtr& a : e.args) Value(a);
    const Candidate* best = nullptr;
    const Candidate* firstOfCount = nullptr;
    int bestScore = 0;
    for (const Candidate& c : candidates) {
      const std::vector<Param>& params = c.method->parsed.params;
      if (params.size() != e.args.size()) continue;
      if (firstOfCount == nullptr) firstOfCount = &c;
      // Starts at 1 so that a method without parameters beats bestScore = 0. For two Integer
      // arguments, (Integer, Integer) scores 1 + 4 + 4 = 9 and (Integer, Double) 1 + 4 + 2 = 7.
      // One argument that does not fit makes the whole score 0.
      int score = 1;
      for (size_t i = 0; i < params.size() && score > 0; ++i) {
        int s = ArgumentFit(params[i], *e.args[i]);
        score = s == 0 ? 0 : score + s;
      }
      // Strictly greater, so on equal scores the earlier candidate stays. With the order Methods
      // gives, an override wins over the method it overrides.
      if (score > bestScore) {
        best = &c;
        bestScore = score;
      }
    }
    std::string name = candidates.front().method->parsed.name;
    if (best == nullptr && firstOfCount == nullptr) {
      // When every overload takes the same number of arguments the message can name that number;
      // otherwise it says that no form takes the number given.
      bool oneCount = true;
      for (const Candidate& c : candidates)
        oneCount = oneCount && c.method->parsed.params.size() ==
                                   candidates.front().method->parsed.params.size();
      if (oneCount)
        throw ProgramError{e.pos, name + " takes " +
                                      Arguments(candidates.front().method->parsed.params.size()) +
                                      ", not " + std::to_string(e.args.size())};
      throw ProgramError{e.pos, "no form of " + name + " takes " + Arguments(e.args.size())};
    }
    if (best == nullptr) best = firstOfCount;  // its first argument that does not fit is reported
    const Declaration& d = best->method->parsed;
    // One flag for each argument, set below for those passed as variables.
    e.byref.assign(e.args.size(), false);
    for (size_t i = 0; i < d.params.size(); ++i) {
      const Param& p = d.params[i];
      SType wanted = model_.Declared(p.type, p.typeName);
      std::string what = "argument " + std::to_string(i + 1) + " of " + name;
      if (p.byref) {
        const Expr& a = *e.args[i];
        // A byref argument must be a variable of exactly the wanted type; a converted value would
        // be a separate one, not the variable itself.
        if (a.target != Target::Variable || !SameType(a.type, wanted))
          throw ProgramError{a.pos, what + ": expected a variable of type " + TypeText(wanted) +
                                        " (byref), got " +
                                        (a.target == Target::Variable
                                             ? "a variable of type " + TypeText(a.type)
                                             : std::string("a value"))};
        e.byref[i] = true;
      } else {
        Coerce(e.args[i], wanted, what);
      }
    }
    e.target = Target::Method;
    e.method = best->method;
    e.owner = best->owner;
    e.passReceiver = best->passReceiver;
    e.display = d.name;
    e.type = model_.Declared(d.result, d.resultName);
  }

  // Must accept exactly what Call accepts when it converts the arguments. Otherwise a chosen
  // overload could be refused, or the fallback to firstOfCount could pass without an error.
  int ArgumentFit(const Param& p, const Expr& a) const {
    SType wanted = model_.Declared(p.type, p.typeName);
    if (p.byref) return a.target == Target::Variable && SameType(a.type, wanted) ? 4 : 0;
    return FitOf(a.type, wanted).score;
  }

  // The member that converts: "Operator_Convert as String" of the class, or
  // "Operator_Convert(v As String)".
  std::optional<Candidate> Converter(const std::string& cls, bool toText) const {
    // The signature tells the direction: no parameters and a String result turns the object into
    // text, one String parameter by value makes an object from text. The first match is taken, so
    // the class's own member comes before a superclass's.
    for (const Candidate& c : model_.Methods(cls, "Operator_Convert")) {
      const Declaration& d = c.method->parsed;
      if (toText && d.params.empty() && d.result == Type::String) return c;
      if (!toText && d.params.size() == 1 && d.params[0].type == Type::String &&
          !d.params[0].byref)
        return c;
    }
    return std::nullopt;
  }

  // Only judges and changes nothing, so overloads can be scored before one is chosen. A score left
  // at 0 means that the value cannot serve.
  Fit FitOf(const SType& from, const SType& to) const {
    Fit f;
    if (SameType(from, to)) {
      f.score = 4;
      return f;
    }
    // Completes f and returns it, so the op and cls fields must be filled in before it is called.
    auto conversion = [&](int score, Conversion c) {
      f.score = score;
      f.convert = true;
      f.conversion = c;
      return f;
    };
    switch (to.kind) {
      case Kind::Object:
        // Nil fits every class. This and the subclass case below only change the type the checker
        // sees, as no converting method is involved.
        if (from.kind == Kind::Nil) return conversion(3, Conversion::Retype);
        if (from.kind == Kind::Object && model_.IsA(from.cls, to.cls))
          return conversion(3, Conversion::Retype);
        if (from.kind == Kind::String) {
          if (auto c = Converter(to.cls, false)) {
            f.op = *c;
            // The class wanted is recorded because the source is only a String and does not tell
            // which object to make.
            f.cls = to.cls;
            return conversion(1, Conversion::TextToObject);
          }
        }
        break;
      case Kind::String:
        if (from.kind == Kind::Object) {
          if (auto c = Converter(from.cls, true)) {
            f.op = *c;
            return conversion(1, Conversion::ObjectToText);
          }
        }
        break;
      case Kind::Integer:
        // Booleans, Colors and Strings have no conversion to Integer, so passing one is an error.
        if (from.kind == Kind::Single || from.kind == Kind::Double)
          return conversion(2, Conversion::RealToInt);
        break;
      case Kind::Single:
      case Kind::Double:
        if (from.kind == Kind::Integer) return conversion(2, Conversion::IntToReal);
        // Equal kinds were answered at the top, so this is Single to Double or the reverse.
        if (from.kind == Kind::Single || from.kind == Kind::Double)
          return conversion(2, Conversion::RealToReal);
        break;
      case Kind::Color:
        // There is no way back: a Color does not convert to Integer.
        if (from.kind == Kind::Integer) return conversion(2, Conversion::IntToColor);
        break;
      default: break;
    }
    return f;
  }

  // Puts a Convert expression in the place of e and makes the old one its object. Position and
  // name are copied before e is moved, so later errors still point at the source. The new
  // expression is not a Variable target.
  void Wrap(ExprPtr& e, const SType& to, const Fit& fit) {
    auto c = std::make_unique<Expr>();
    c->kind = ExprKind::Convert;
    c->pos = e->pos;
    c->name = e->name;
    c->type = to;
    c->conversion = fit.conversion;
    c->method = fit.op.method;
    c->owner = fit.op.owner;
    c->passReceiver = fit.op.passReceiver;
    c->cls = fit.cls;
    c->object = std::move(e);
    e = std::move(c);
  }

  // Leaves e alone when the types already match, so an exact argument gains no extra step.
  void Coerce(ExprPtr& e, const SType& to, const std::string& what) {
    Fit fit = FitOf(e->type, to);
    if (fit.score == 0)
      throw ProgramError{e->pos, what + ": expected " + TypeText(to) + ", got " + TypeText(e->type)};
    if (fit.convert) Wrap(e, to, fit);
  }

  void ToDouble(ExprPtr& e, const std::string& what) { Coerce(e, SType::Of(Kind::Double), what); }

  // Both operands must have their types already. It does not return, so callers need no statement
  // after it.
  [[noreturn]] void Mismatch(const Expr& e, const char* op) const {
    throw ProgramError{e.pos, std::string("operands of ") + op + ": " + TypeText(e.object->type) +
                                  " and " + TypeText(e.right->type) + " do not combine"};
  }

  void Unary(Expr& e) {
    Value(e.object);
    const SType& t = e.object->type;
    if (e.op == Op::Neg && t.IsNumber()) {
      // The result keeps the operand's type: minus a Single is a Single, and Not of an Integer is
      // an Integer.
      e.type = t;
    } else if (e.op == Op::Not && (t.kind == Kind::Boolean || t.kind == Kind::Integer)) {
      e.type = t;
    } else {
      throw ProgramError{e.pos, std::string(OperatorOf(e.op).text) + ": expected " +
                                    (e.op == Op::Neg ? "a number" : "Boolean or Integer") +
                                    ", got " + TypeText(t)};
    }
  }

  // Operands of &: strings as they are, numbers, Booleans and colours as Str
  // gives them, objects through their Operator_Convert as String.
  void Textual(ExprPtr& e) {
    const SType& t = e->type;
    if (t.kind == Kind::String) return;
    if (t.IsNumber() || t.kind == Kind::Boolean || t.kind == Kind::Color) {
      // Made by hand because FitOf has no conversion from numbers to String. So "a" & 5 works,
      // while assigning 5 to a String variable is an error.
      Fit f;
      f.conversion = Conversion::ToText;
      Wrap(e, SType::Of(Kind::String), f);
      return;
    }
    // Objects without a converter, and Nil, end in an error here.
    Coerce(e, SType::Of(Kind::String), "operand of &");
  }

  void Binary(Expr& e) {
    Value(e.object);
    Value(e.right);
    // Copies of the types as written, since the conversions below put new expressions in e.object
    // and e.right.
    const SType a = e.object->type, b = e.right->type;
    bool numbers = a.IsNumber() && b.IsNumber();
    bool integers = a.kind == Kind::Integer && b.kind == Kind::Integer;
    const char* name = OperatorOf(e.op).text;
    switch (e.op) {
      case Op::Add:
        // + joins two strings, but a string and a number fall through to the mismatch; & is the
        // operator that converts.
        if (a.kind == Kind::String && b.kind == Kind::String) {
          e.type = a;
          return;
        }
        [[fallthrough]];
      case Op::Sub:
      case Op::Mul:
        if (!numbers) Mismatch(e, name);
        // Two Integers give an Integer. Every other pair is converted to Double, so even Single
        // with Single gives a Double.
        if (integers) {
          e.type = a;
        } else {
          ToDouble(e.object, name);
          ToDouble(e.right, name);
          e.type = SType::Of(Kind::Double);
        }
        return;
      case Op::Div:
        if (!numbers) Mismatch(e, name);
        // Two Integers are converted as well, so 7 / 2 is worked out on Doubles.
        ToDouble(e.object, name);
        ToDouble(e.right, name);
        e.type = SType::Of(Kind::Double);
        return;
      case Op::IntDiv:
      case Op::Mod:
        if (!numbers) Mismatch(e, name);
        // Real operands are converted to Integer before the operation, not the result after it.
        Coerce(e.object, SType::Of(Kind::Integer), name);
        Coerce(e.right, SType::Of(Kind::Integer), name);
        e.type = SType::Of(Kind::Integer);
        return;
      case Op::Concat:
        Textual(e.object);
        Textual(e.right);
        e.type = SType::Of(Kind::String);
        return;
      case Op::Eq:
      case Op::Ne:
      case Op::Lt:
      case Op::Gt:
      case Op::Le:
      case Op::Ge: {
        // Strings can be ordered, while Booleans and Colors can only be tested for equality with
        // their own kind.
        bool equality = e.op == Op::Eq || e.op == Op::Ne;
        if (numbers) {
          // Two Integers are compared as they are; a mixed or real pair is first brought to
          // Double.
          if (!integers) {
            ToDouble(e.object, name);
            ToDouble(e.right, name);
          }
        } else if (!(a.kind == Kind::String && b.kind == Kind::String) &&
                   !(equality && a.kind == b.kind &&
                     (a.kind == Kind::Boolean || a.kind == Kind::Color))) {
          if (a.kind == Kind::Object || b.kind == Kind::Object || a.kind == Kind::Nil)
            throw ProgramError{e.pos, std::string(name) + " compares values; Is compares objects"};
          Mismatch(e, name);
        }
        e.type = SType::Of(Kind::Boolean);
        return;
      }
      case Op::And:
      case Op::Or:
        // Two Booleans give a Boolean and two Integers an Integer; one of each does not combine.
        if (a.kind == Kind::Boolean && b.kind == Kind::Boolean) e.type = a;
        else if (integers) e.type = a;
        else Mismatch(e, name);
        return;
      case Op::Is: {
        // Nil may stand on either side, and the classes of two objects need not be related.
        auto object = [](const SType& t) { return t.kind == Kind::Object || t.kind == Kind::Nil; };
        if (!object(a) || !object(b)) Mismatch(e, name);
        e.type = SType::Of(Kind::Boolean);
        return;
      }
      default: Mismatch(e, name);
    }
  }

  ClassModel model_;
  // The innermost scope is last. Each maps a name in lower case to its index in checked_.slots.
  std::vector<std::map<std::string, int>> scopes_;
  Checked checked_;
};

}  // namespace

std::string TypeText(const SType& type) {
  switch (type.kind) {
    case Kind::None: return "no value";
    case Kind::Integer: return "Integer";
    case Kind::Boolean: return "Boolean";
    case Kind::Single: return "Single";
    case Kind::Double: return "Double";
    case Kind::Color: return "Color";
    case Kind::String: return "String";
    case Kind::Object: return type.cls;
    case Kind::Nil: return "Nil";
  }
  // Reached only by a value outside the enumeration, since each kind above returns.
  return "?";
}

// The reverse of Declared, except that the class name is lost. Nil counts as Object, because the
// host's types have no kind of its own for it.
ref::Type HostType(Kind kind) {
  switch (kind) {
    case Kind::Integer: return Type::Integer;
    case Kind::Boolean: return Type::Boolean;
    case Kind::Single: return Type::Single;
    case Kind::Double: return Type::Double;
    case Kind::Color: return Type::Color;
    case Kind::String: return Type::String;
    case Kind::Object:
    case Kind::Nil: return Type::Object;
    case Kind::None: break;
  }
  return Type::None;
}

// Each call gets a new Checker, so no scopes or slots pass from one program to the next. The
// program itself is changed, and the result holds the types of its variable slots.
Checked Check(const Host& host, Block& program) { return Checker(host).Run(program); }

}  // namespace ref::basic
