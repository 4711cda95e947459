// run_fuzz: programs made from the dialect's grammar (docs/dialect.md) and
// the members the seven plug-ins register, many of them then mutated (cut
// short, a character changed, lines dropped, doubled or swapped, nested deep,
// made huge), each run through `plughost run` in a process of its own, and
// every outcome sorted as the contract sorts it: exit 0 with nothing on
// standard error; exit 1 with one line PROGRAM:LINE:COLUMN: message (or one
// "plughost: " line); exit 3 or 4 with their one line. Anything else is
// unsound: another exit, more lines, something left live, a misuse the host
// noticed, a run that never ends. Each unsound program is kept in SCRATCH.
//
// A quarter of the programs run a second time with their lines ended by CR
// alone, CR LF or a mix: a program that ran or was refused must do the same
// again, with the same lines (numbers aside, which may differ from one run
// to the next).
//
// --long-loops runs, instead of programs, loops of calls (into the plug-ins
// and back into the host, or of the interpreter alone) twice, the second
// time eight times as long: each must print "done" and nothing else, and
// its peak private bytes are reported. A loop of the interpreter alone must
// not grow by more than 1 MiB from the short run to the long; a loop that
// calls into the host is held to --host-growth KIB where given.
//
// Usage: run_fuzz PLUGHOST.exe PLUGIN_DIR SCRATCH SEED COUNT [MUTATED_PERCENT (50)]
//                 [--long-loops [--host-growth KIB]]
// (RUN_FUZZ_VERBOSE=1 prints every outcome).
// Prints one line per unsound program and a summary; exits 1 if any.
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/files.h"
#include "host/host.h"

namespace {

// splitmix64: the same programs from a seed with any compiler and library.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  // The sequence depends on the state alone and each call moves it one step, so an extra or
  // reordered draw anywhere in the generator changes everything drawn after it for the same seed.
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Gives 0 to n - 1. For n = 0 it returns 0 without drawing, so the state stays where it was.
  size_t Below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(Next() % n); }
  // Below(100) gives 0 to 99, so 0 is never true and 100 always is.
  bool Percent(int p) { return static_cast<int>(Below(100)) < p; }
  // Returns a reference into v, so v must outlive its use. It must also hold at least one element:
  // for an empty list Below gives 0 and v[0] does not exist.
  template <typename T>
  const T& Pick(const std::vector<T>& v) { return v[Below(v.size())]; }

 private:
  uint64_t state_;
};

// A member a program can reach: a method (or property) and how it is reached.
struct Member {
  // Global is written by its bare name, Module after the owner's name and a dot, Object after an
  // expression that yields a receiver. Shared methods of a class count as Module, since the class
  // name stands before the dot.
  enum Where { Global, Module, Object } where;
  std::string owner;  // the module, or the class (or extended host class) of the receiver
  // One of the two pointers is set, the other null; code tells a property from a method by testing
  // method. Both point into the host's registrations, so the host must outlive every Member.
  const ref::MethodRecord* method = nullptr;
  const ref::PropertyRecord* property = nullptr;
};

const char* const kHostClasses[] = {"Picture", "Window", "FolderItem", "Application"};

// Matches without regard to case and returns the spelling of kHostClasses, so "picture" gives
// "Picture". Callers use the empty result as the answer "not one of these host classes".
std::string HostClassNamed(const std::string& name) {
  for (const char* c : kHostClasses)
    if (ref::Lower(c) == ref::Lower(name)) return c;
  return "";
}

struct Variable {
  std::string name, type;
};

// Expression methods return text, while statement methods append finished lines to out_. A
// statement's own line is appended only after its expressions are built, which lets an expression
// that needs a variable put a Dim in out_ ahead of it. Code that appends the start of a line early
// would break this.
class Generator {
 public:
  Generator(const ref::Host& host, Random& random) : random_(random) {
    // What each registration is, from what the host offers and the
    // records' own shape: a class the host knows by name, an extension of a
    // host class, a global method (one method of its own name), or a module.
    for (const ref::Registration& r : host.Registrations()) {
      // Compares addresses, not names: only the registration the host itself finds under that name
      // is the class. Another registration sharing the name falls through to the tests below.
      bool isClass = host.FindClass(r.name) == &r;
      std::string extended = isClass ? "" : HostClassNamed(r.name);
      // An extension of a host class is ruled out first, so a lone method there is still reached
      // through a receiver. A registration "Foo" whose one method is "Foo" is global; with a
      // second method or a property it would be a module.
      bool global = !isClass && extended.empty() && r.methods.size() == 1 &&
                    r.methods[0].parsed.name == r.name && r.properties.empty();
      if (isClass) classes_.push_back(r.name);
      Member::Where where = isClass || !extended.empty() ? Member::Object
                            : global                   ? Member::Global
                                                       : Member::Module;
      // An extension takes the host class's usual spelling, the one Made compares against when it
      // creates a receiver.
      std::string owner = extended.empty() ? r.name : extended;
      // Constructors are left out because a program reaches them through New, which Made writes,
      // and not as a member after a dot.
      for (const ref::MethodRecord& m : r.methods)
        if (m.parsed.name != "Constructor") members_.push_back(Member{where, owner, &m, nullptr});
      for (const ref::PropertyRecord& p : r.properties)
        members_.push_back(Member{where, owner, nullptr, &p});
      // Owner is the registered name and the access Module, even for a class: a shared method
      // needs no receiver.
      for (const ref::MethodRecord& m : r.sharedMethods)
        members_.push_back(Member{Member::Module, r.name, &m, nullptr});
    }
  }

  // Each program starts with no text, one empty outermost scope and names counted from v1 again.
  // indent_ needs no reset, because Block and the While case put back what they change. The loop
  // draws 3 to 14 top-level statements, some of which add Dim lines of their own.
  std::string Program() {
    out_.clear();
    scopes_.assign(1, {});
    counter_ = 0;
    int statements = 3 + static_cast<int>(random_.Below(12));
    for (int i = 0; i < statements; ++i) Statement(0);
    return out_;
  }

 private:
  // ---- types and values

  std::string AnyType() {
    static const std::vector<std::string> plain = {"Integer", "Double", "Single", "Boolean",
                                                   "Color", "String", "Picture", "Window",
                                                   "FolderItem"};
    if (!classes_.empty() && random_.Percent(25)) return random_.Pick(classes_);
    return random_.Pick(plain);
  }

  // Gives the word to write after As. The name matters only for types outside the switch, where it
  // is the class name; a host class gets its usual spelling.
  std::string TypeOf(ref::Type t, const std::string& name) {
    switch (t) {
      case ref::Type::Integer: return "Integer";
      case ref::Type::Boolean: return "Boolean";
      case ref::Type::Single: return "Single";
      case ref::Type::Double: return "Double";
      case ref::Type::Color: return "Color";
      case ref::Type::String: return "String";
      default: break;
    }
    std::string host = HostClassNamed(name);
    return host.empty() ? name : host;
  }

  // Searches every open scope, outermost first, and returns copies, so the list stays valid when a
  // Dim is added to scopes_ while the caller still holds it.
  std::vector<Variable> VariablesOf(const std::string& type) const {
    std::vector<Variable> found;
    for (const auto& scope : scopes_)
      for (const Variable& v : scope)
        if (ref::Lower(v.type) == ref::Lower(type)) found.push_back(v);
    return found;
  }

  // Numbers are not reused within a program, so a name from a closed block can't clash with a
  // later one.
  std::string NewName() { return "v" + std::to_string(++counter_); }

  // A Dim of the type before the statement being written, for a byref
  // argument or a receiver.
  std::string Declared(const std::string& type, const std::string& indent) {
    std::string name = NewName();
    out_ += indent + "Dim " + name + " As " + type + "\n";
    scopes_.back().push_back({name, type});
    return name;
  }

  std::string Literal(const std::string& type) {
    // Limits and sign changes are in the list on purpose of range: -2147483648 is read by the
    // parser as one literal, and &hFFFFFFFF skips the range check and becomes the word for -1.
    static const std::vector<std::string> integers = {"0", "1", "-1", "2", "7", "255", "-300",
                                                      "2147483647", "-2147483648", "&hFF",
                                                      "&hFFFFFFFF", "65536", "3"};
    // Infinity and not-a-number have no literal here, so they are written as divisions by 0.0.
    // Single draws from the same list, including values such as 1e300 that lie outside its range.
    static const std::vector<std::string> doubles = {"0.0", "1.5", "-2.25", "1e300", "-1e-15",
                                                     "5e-324", "1.0 / 0.0", "0.0 / 0.0", "90.0",
                                                     "30", "0.1"};
    // The entries include an empty string, doubled quotes, a two-byte UTF-8 character and a line
    // break, which is joined in through Chr(10).
    static const std::vector<std::string> strings = {
        "\"\"", "\"hello\"", "\"say \"\"hi\"\"\"", "\"h\xC3\xA9llo\"", "\"/tmp\"", "\"notes.txt\"",
        "\"32\"", "\"24\"", "\"kind5\"", "\"opaque\"", "\"TEXT\"", "\"a\" + Chr(10) + \"b\"",
        "\"com.example\"", "\"12.5e1 apples\""};
    static const std::vector<std::string> colors = {"&c000000", "&cFF0000", "&c80112233",
                                                    "&cFFFFFFFF", "&c00FF00"};
    if (type == "Integer") return random_.Pick(integers);
    if (type == "Double" || type == "Single") return random_.Pick(doubles);
    if (type == "Boolean") return random_.Percent(50) ? "True" : "False";
    if (type == "Color") return random_.Pick(colors);
    if (type == "String") return random_.Pick(strings);
    // Every type not handled above is an object type, for which Nil is the one literal.
    return "Nil";
  }

  // An object of the class, made afresh.
  std::string Made(const std::string& type, int depth) {
    // Each side is 0 to 8, so pictures stay small and empty sizes occur too. The third argument is
    // given in 30 of 100 cases.
    if (type == "Picture")
      return "NewPicture(" + std::to_string(random_.Below(9)) + ", " +
             std::to_string(random_.Below(9)) +
             (random_.Percent(30) ? ", " + Literal("String") : std::string()) + ")";
    if (type == "Window") return "NewWindow";
    if (type == "FolderItem") return "GetFolderItem(" + Value("String", depth + 1) + ")";
    if (type == "Application") return "App";
    if (!HostClassNamed(type).empty() || std::find(classes_.begin(), classes_.end(), type) == classes_.end())
      return "Nil";  // no program makes the host's other objects
    return "New " + type;
  }

  // Draws one of ten forms: 0 is a literal, 1 a variable (a literal when there is none), 2 a
  // literal or new object, 3 and 4 a member call, the rest an operator or function. Past depth 3
  // only the first three remain, which is what ends the recursion.
  std::string Value(const std::string& type, int depth) {
    std::vector<Variable> vars = VariablesOf(type);
    int choice = static_cast<int>(random_.Below(depth > 3 ? 3 : 10));
    if (choice == 0 || (choice == 1 && vars.empty())) return Literal(type);
    if (choice == 1) return random_.Pick(vars).name;
    if (choice == 2) {
      if (type == "Integer" || type == "Double" || type == "Single" || type == "Boolean" ||
          type == "Color" || type == "String")
        return Literal(type);
      return random_.Percent(60) ? Made(type, depth) : "Nil";
    }
    if (choice <= 4) {
      std::string call = Call(type, depth + 1);
      // An empty result means no fitting member was found, and control goes on to the operator
      // forms below.
      if (!call.empty()) return call;
    }
    // Both operands are drawn before the form is chosen, even for forms that use one or neither.
    // Any Dim written while building an unused operand stays in the program as an ordinary
    // declaration.
    const std::string a = Value(type, depth + 1), b = Value(type, depth + 1);
    if (type == "Integer") {
      static const std::vector<std::string> ops = {" + ", " - ", " * ", " \\ ", " Mod ", " And ",
                                                   " Or "};
      switch (random_.Below(5)) {
        case 0: return "Len(" + Value("String", depth + 1) + ")";
        // The parentheses keep the minus an operator: the parser reads a minus directly before a
        // decimal integer as part of the literal.
        case 1: return "-(" + a + ")";
        case 2: return "InStr(" + Value("String", depth + 1) + ", " + Value("String", depth + 1) + ")";
        default: return "(" + a + random_.Pick(ops) + b + ")";
      }
    }
    if (type == "Double" || type == "Single") {
      static const std::vector<std::string> ops = {" + ", " - ", " * ", " / "};
      if (random_.Percent(20)) return "Val(" + Value("String", depth + 1) + ")";
      return "(" + a + random_.Pick(ops) + b + ")";
    }
    if (type == "Boolean") {
      static const std::vector<std::string> cmp = {" = ", " <> ", " < ", " > ", " <= ", " >= "};
      switch (random_.Below(4)) {
        case 0: return "(" + a + (random_.Percent(50) ? " And " : " Or ") + b + ")";
        case 1: return "Not " + a;
        case 2: {
          // Both sides are drawn with the same type, so the comparison is between two Integers or
          // two Strings.
          std::string t = random_.Percent(50) ? "Integer" : "String";
          return "(" + Value(t, depth + 1) + random_.Pick(cmp) + Value(t, depth + 1) + ")";
        }
        default: {
          // Is compares references, so a type that is not an object is replaced by Picture; String
          // counts among those replaced.
          std::string t = AnyType();
          if (t == "Integer" || t == "Double" || t == "Single" || t == "Boolean" || t == "Color" ||
              t == "String")
            t = "Picture";
          return "(" + Value(t, depth + 1) + " Is Nil)";
        }
      }
    }
    // Half the time an Integer stands where a Color is wanted, which brings in the checker's
    // IntToColor conversion.
    if (type == "Color") return random_.Percent(50) ? Value("Integer", depth + 1) : Literal(type);
    if (type == "String") {
      switch (random_.Below(6)) {
        case 0: return "(" + a + " + " + b + ")";
        // The Integer operand of & needs the checker's ToText conversion, unlike the String +
        // String form above.
        case 1: return "(" + a + " & " + Value("Integer", depth + 1) + ")";
        case 2: return "Mid(" + a + ", " + Value("Integer", depth + 1) + ")";
        case 3: return "Left(" + a + ", " + Value("Integer", depth + 1) + ")";
        case 4: return "Str(" + Value("Double", depth + 1) + ")";
        default: return "Chr(" + Value("Integer", depth + 1) + ")";
      }
    }
    return random_.Percent(70) ? Made(type, depth) : "Nil";
  }

  // A receiver of the class: a variable, or a new object.
  std::string Receiver(const std::string& owner, int depth) {
    std::vector<Variable> vars = VariablesOf(owner);
    if (!vars.empty() && random_.Percent(70)) return random_.Pick(vars).name;
    std::string made = Made(owner, depth);
    // The test includes the space after New, so "New Foo" is put in parentheses while
    // "NewPicture(2, 3)" and "NewWindow" are left as they are.
    return made.rfind("New ", 0) == 0 ? "(" + made + ")" : made;
  }

  std::string Arguments(const ref::Declaration& d, int depth) {
    std::string args;
    for (const std::string& a : ArgumentList(d, depth)) args += (args.empty() ? "" : ", ") + a;
    return args;
  }

  // A byref parameter gets a plain variable name: an existing one of the type in 70 of 100 cases
  // if there is one, otherwise one that Declared adds ahead of the statement. The arguments are
  // returned separately because Statement decides where the parentheses go.
  std::vector<std::string> ArgumentList(const ref::Declaration& d, int depth) {
    std::vector<std::string> args;
    for (size_t i = 0; i < d.params.size(); ++i) {
      const ref::Param& p = d.params[i];
      std::string type = TypeOf(p.type, p.typeName);
      std::string arg;
      if (p.byref) {
        std::vector<Variable> vars = VariablesOf(type);
        arg = !vars.empty() && random_.Percent(70) ? random_.Pick(vars).name : Declared(type, indent_);
      } else {
        arg = Value(type, depth + 1);
      }
      args.push_back(arg);
    }
    return args;
  }

  // What stands before the member's name; a statement starts with a name,
  // so its receiver is a variable.
  std::string Reach(const Member& m, int depth, bool statement = false) {
    // With statement set this can write a Dim to out_, so call it before the statement's own line
    // is appended.
    switch (m.where) {
      case Member::Global: return "";
      case Member::Module: return m.owner + ".";
      case Member::Object: {
        if (!statement) return Receiver(m.owner, depth) + ".";
        std::vector<Variable> vars = VariablesOf(m.owner);
        if (!vars.empty() && random_.Percent(70)) return random_.Pick(vars).name + ".";
        // Made comes before the Dim line is started, because building the object may itself write
        // Dims, and those have to stand above the one that uses them.
        std::string made = Made(m.owner, depth);
        std::string name = NewName();
        out_ += indent_ + "Dim " + name + " As " + m.owner + " = " + made + "\n";
        scopes_.back().push_back({name, m.owner});
        return name + ".";
      }
    }
    return "";
  }

  // A call of a member whose result is of the type ("" for any), or "" when
  // none is found quickly.
  std::string Call(const std::string& type, int depth) {
    // Together with the limit in Value this bounds how deep calls nest inside arguments.
    if (depth > 4) return "";
    for (int tries = 0; tries < 20; ++tries) {
      const Member& m = random_.Pick(members_);
      // A method without a result yields "", which matches no type that was asked for. A property
      // counts by its declared type.
      std::string result = m.method ? (m.method->parsed.result == ref::Type::None
                                           ? ""
                                           : TypeOf(m.method->parsed.result, m.method->parsed.resultName))
                                    : TypeOf(ref::TypeFromName(m.property->type), m.property->type);
      if (!type.empty() && ref::Lower(result) != ref::Lower(type)) continue;
      if (type.empty() && !m.method) continue;
      // Reach and Arguments may add Dims, so they run only once a member has been accepted; a
      // rejected try leaves out_ untouched.
      std::string e = Reach(m, depth);
      if (m.property) return e + m.property->name;
      e += m.method->parsed.name;
      if (!m.method->parsed.params.empty()) e += "(" + Arguments(m.method->parsed, depth) + ")";
      return e;
    }
    return "";
  }

  // ---- statements

  void Line(const std::string& text) { out_ += indent_ + text + "\n"; }

  // Writes 1 to most statements, one level deeper, in a scope of their own. Closing the scope
  // keeps later statements from naming variables declared inside, and the caller writes the lines
  // that open and close the block.
  void Block(int depth, int most) {
    scopes_.emplace_back();
    std::string outer = indent_;
    indent_ += "  ";
    int n = 1 + static_cast<int>(random_.Below(most));
    for (int i = 0; i < n; ++i) Statement(depth + 1);
    indent_ = outer;
    scopes_.pop_back();
  }

  // From depth 3 on only the first six cases can be drawn, none of which opens a block. Blocks
  // therefore open at depths 0, 1 and 2, at most three inside one another.
  void Statement(int depth) {
    switch (random_.Below(depth > 2 ? 6 : 10)) {
      case 0:
      case 1: {
        std::string type = AnyType();
        // The initial value is built before the variable enters scopes_, so it can't refer to the
        // variable being declared.
        std::string value = random_.Percent(70) ? " = " + Value(type, 0) : "";
        std::string name = NewName();
        Line("Dim " + name + " As " + type + value);
        scopes_.back().push_back({name, type});
        return;
      }
      case 2: {
        std::string type = AnyType();
        std::vector<Variable> vars = VariablesOf(type);
        // Nothing of this type is in scope, so another statement is drawn in place of this one, at
        // the same depth.
        if (vars.empty()) return Statement(depth);
        Line(random_.Pick(vars).name + " = " + Value(type, 0));
        return;
      }
      case 3: {
        std::string items = Value(random_.Percent(50) ? "String" : "Integer", 0);
        if (random_.Percent(40)) items += ", " + Value(random_.Percent(50) ? "Double" : "Boolean", 0);
        Line("Print " + items);
        return;
      }
      case 4:
      case 5: {
        // A call as a statement, its arguments in parentheses, without them,
        // or with the first one in parentheses of its own.
        for (int tries = 0; tries < 20; ++tries) {
          const Member& m = random_.Pick(members_);
          if (!m.method) {
            // A property without a setter can't be assigned, so another member is tried. If twenty
            // tries find nothing usable, no statement is written.
            if (m.property->setter == nullptr) continue;
            std::string type = TypeOf(ref::TypeFromName(m.property->type), m.property->type);
            std::string target = Reach(m, 0, true) + m.property->name;
            Line(target + " = " + Value(type, 0));
            return;
          }
          const ref::Declaration& d = m.method->parsed;
          // Arguments and receiver may both write Dims, so both are finished before any of the
          // Line calls below.
          std::vector<std::string> args = ArgumentList(d, 0);
          std::string head = Reach(m, 0, true) + d.name;
          if (args.empty()) return Line(head);
          std::string rest;
          for (size_t i = 1; i < args.size(); ++i) rest += ", " + args[i];
          // The forms are f(a, b) in 40 of 100 cases, then f (a), b and f a, b in 30 each; a byref
          // first parameter rules out the middle one, leaving 40 and 60. In the middle form the
          // parser first takes (a) as the whole argument list, then goes back to the parenthesis
          // when it finds more.
          if (random_.Percent(40)) Line(head + "(" + args[0] + rest + ")");
          else if (random_.Percent(50) && !d.params[0].byref) Line(head + " (" + args[0] + ")" + rest);
          else Line(head + " " + args[0] + rest);
          return;
        }
        return;
      }
      case 6: {
        Line("If " + Value("Boolean", 0) + " Then");
        Block(depth, 3);
        if (random_.Percent(40)) {
          Line("ElseIf " + Value("Boolean", 0) + " Then");
          Block(depth, 2);
        }
        if (random_.Percent(40)) {
          Line("Else");
          Block(depth, 2);
        }
        Line("End If");
        return;
      }
      case 7: {
        std::string name = NewName();
        // Start is 0 to 2 and limit 0 to 3, so a loop such as 2 To 0, with its start past its
        // limit, also occurs.
        Line("For " + name + " As Integer = " + std::to_string(random_.Below(3)) + " To " +
             std::to_string(random_.Below(4)) + (random_.Percent(30) ? " Step 2" : ""));
        // The loop variable has a scope around the block's own, so the body can read and assign it
        // and statements after Next can't name it.
        scopes_.emplace_back();
        scopes_.back().push_back({name, "Integer"});
        Block(depth, 3);
        scopes_.pop_back();
        Line("Next");
        return;
      }
      case 8: {
        // The counter is declared ahead of the loop and raised as the first line of the body. It
        // stays in scope for the block that follows, which may set it back; such a loop runs until
        // the time limit, an outcome Sort accepts.
        std::string name = Declared("Integer", indent_);
        Line("While " + name + " < " + std::to_string(1 + random_.Below(3)));
        std::string outer = indent_;
        indent_ += "  ";
        Line(name + " = " + name + " + 1");
        indent_ = outer;
        Block(depth, 2);
        Line("Wend");
        return;
      }
      default: {
        std::vector<Variable> pictures = VariablesOf("Picture");
        if (pictures.empty()) return Statement(depth);
        // Pixel is written out by name because members_ is filled only from registrations, and
        // this member is the interpreter's own.
        Line(random_.Pick(pictures).name + ".Pixel(" + Value("Integer", 1) + ", " +
             Value("Integer", 1) + ") = " + Value("Color", 1));
        return;
      }
    }
  }

  // Shared with main and Mutated, so generating and mutating draw from a single stream.
  Random& random_;
  std::vector<std::string> classes_;
  std::vector<Member> members_;
  // The innermost scope is last, and Program puts the outermost in place. New variables go to
  // back(), so the list must not be empty while statements are written.
  std::vector<std::vector<Variable>> scopes_;
  std::string out_, indent_;
  int counter_ = 0;
};

// ---- mutations

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Ends every line with a line break, so text that was cut off in mid-line gains one when it passes
// through Lines and Joined.
std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

std::string Repeat(const std::string& text, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += text;
  return out;
}

std::string Mutated(std::string program, Random& random) {
  static const std::vector<std::string> tokens = {
      "(", ")", ",", ".", "=", "+", "-", "&", "\"", "\n", " If ", " Then ", " End ", " Next ",
      " Wend ", " Dim ", " As ", " New ", " Nil ", " Not ", " Print ", "byref", "1e999",
      "99999999999", "&h", "&c", "'", "//", "\xC3", "\t", "Step 0", " Is ", " Mod ",
      "\r", "\r\n"};
  int n = 1 + static_cast<int>(random.Below(3));
  for (int k = 0; k < n; ++k) {
    std::vector<std::string> lines = Lines(program);
    if (lines.empty()) lines.push_back("");
    size_t at = random.Below(program.size() + 1);
    size_t line = random.Below(lines.size());
    switch (random.Below(9)) {
      case 0: program = program.substr(0, at); break;  // cut short
      case 1:                                          // a character changed
        if (!program.empty()) program[at % program.size()] = random.Pick(tokens)[0];
        break;
      case 2: program.insert(at, random.Pick(tokens)); break;
      case 3:  // a line dropped
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(line));
        program = Joined(lines);
        break;
      case 4:  // a line doubled, or two swapped
        if (random.Percent(50)) lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(line), lines[line]);
        else std::swap(lines[line], lines[random.Below(lines.size())]);
        program = Joined(lines);
        break;
      case 5: {  // nested near the limit and past it
        size_t depth = random.Percent(50) ? 250 + random.Below(12) : 1000 + random.Below(20000);
        program = Repeat("If True Then\n", depth) + program + Repeat("End If\n", depth);
        break;
      }
      case 6: {
        size_t depth = random.Percent(50) ? 250 + random.Below(12) : 1000 + random.Below(20000);
        program += "Print " + Repeat(random.Percent(50) ? "(" : "- ", depth) + "1" +
                   Repeat(")", depth) + "\n";
        break;
      }
      case 7:  // huge: a long line, a long string, many lines
        switch (random.Below(3)) {
          case 0: program += "Print \"" + Repeat("x", 100000 + random.Below(1000000)) + "\"\n"; break;
          case 1: program += "Print 1" + Repeat(" + 1", 10000 + random.Below(100000)) + "\n"; break;
          default: program += Repeat(lines[line] + "\n", 1000 + random.Below(20000)); break;
        }
        break;
      default:  // a string grown in a loop
        program += "Dim g As String = \"ab\"\nFor i As Integer = 1 To " +
                   std::to_string(5 + random.Below(40)) + "\n  g = g + g\nNext\nPrint Len(g)\n";
        break;
    }
  }
  return program;
}

// The program with every line end made CR alone, CR LF, or one of LF, CR
// and CR LF line by line; `style` names which.
std::string Ended(const std::string& program, Random& random, std::string* style) {
  static const char* const ends[] = {"\n", "\r", "\r\n"};
  const size_t choice = random.Below(3);
  *style = choice == 0 ? "CR" : choice == 1 ? "CR LF" : "mixed";
  std::string out;
  for (char c : program) {
    if (c != '\n') {
      out += c;
      continue;
    }
    out += choice == 0 ? "\r" : choice == 1 ? "\r\n" : ends[random.Below(3)];
  }
  return out;
}

// Output with every run of digits as one '#': what a member reports of the
// machine (memory, times) may change from one run to the next.
std::string Masked(const std::string& text) {
  std::string out;
  for (char c : text) {
    bool digit = c >= '0' && c <= '9';
    if (!digit || out.empty() || out.back() != '#') out += digit ? '#' : c;
  }
  return out;
}

// ---- running and sorting

struct Outcome {
  DWORD exit = 0;
  bool hung = false;
  std::string out, err;
  SIZE_T peakBytes = 0;  // the most private bytes the process had, as far as was seen
};

SIZE_T PeakPrivateBytes(HANDLE process) {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  return GetProcessMemoryInfo(process, &counters, sizeof counters) ? counters.PeakPagefileUsage : 0;
}

// Sharing for write and delete lets the file be opened while another process still holds it. A
// file that can't be opened reads as empty text.
std::string ReadAll(const std::wstring& path) {
  std::string text;
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return text;
  char buffer[65536];
  DWORD n = 0;
  while (ReadFile(h, buffer, sizeof buffer, &n, nullptr) && n > 0) text.append(buffer, n);
  CloseHandle(h);
  return text;
}

HANDLE Inheritable(const std::wstring& path) {
  // The TRUE makes the handle inheritable; with the TRUE passed to CreateProcessW, that is what
  // lets the child write through it.
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     &sa, CREATE_ALWAYS, 0, nullptr);
}

// The output files are new for each run: a process Wine starts on the side
// may keep what it inherited open.
Outcome Run(const std::wstring& commandLine, const std::wstring& folder, long run) {
  Outcome o;
  std::wstring outPath = folder + L"\\stdout-" + std::to_wstring(run) + L".txt",
               errPath = folder + L"\\stderr-" + std::to_wstring(run) + L".txt";
  HANDLE out = Inheritable(outPath), err = Inheritable(errPath);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = out;
  si.hStdError = err;
  PROCESS_INFORMATION pi{};
  std::wstring line = commandLine;
  if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(), &si,
                      &pi)) {
    o.hung = true;
    o.err = "run_fuzz: cannot start plughost (" + ref::WindowsReason(GetLastError()) + ")";
  } else {
    // The peak is read while the process runs: an ended one may have none.
    DWORD waited = 0;
    for (;; waited += 10) {
      DWORD r = WaitForSingleObject(pi.hProcess, 10);
      o.peakBytes = std::max(o.peakBytes, PeakPrivateBytes(pi.hProcess));
      if (r != WAIT_TIMEOUT) break;
      if (waited >= 120000) {
        o.hung = true;
        TerminateProcess(pi.hProcess, 99);
        WaitForSingleObject(pi.hProcess, 10000);
        break;
      }
    }
    GetExitCodeProcess(pi.hProcess, &o.exit);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  CloseHandle(out);
  CloseHandle(err);
  if (!o.hung || o.err.empty()) o.err = ReadAll(errPath);
  o.out = ReadAll(outPath);
  DeleteFileW(outPath.c_str());
  DeleteFileW(errPath.c_str());
  return o;
}

// Moves *at past a run of digits and is true only if there was at least one, so an empty line or
// column number is refused.
bool Digits(const std::string& s, size_t* at) {
  size_t from = *at;
  while (*at < s.size() && s[*at] >= '0' && s[*at] <= '9') ++*at;
  return *at > from;
}

// "p.bas:LINE:COLUMN: message"
bool ProgramLine(const std::string& line, const std::string& name, std::string* message) {
  if (line.rfind(name + ":", 0) != 0) return false;
  size_t at = name.size() + 1;
  // For "p.bas:3:7: expected" at starts at 6, the line number moves it to 7, the colon to 8 and
  // the column to 9, where ": " must stand; the message then begins at 11. An empty message is
  // refused below.
  if (!Digits(line, &at) || at >= line.size() || line[at++] != ':' || !Digits(line, &at)) return false;
  if (line.compare(at, 2, ": ") != 0 || line.size() <= at + 2) return false;
  *message = line.substr(at + 2);
  return true;
}

// The outcome's class as the contract has it, or "" when it is unsound.
std::string Sort(const Outcome& o, const std::string& name) {
  if (o.hung) return "";
  // Looked for before the exit code, since something left live is reported even when the program
  // ran to its end and the status is 0.
  if (o.err.find("host noticed") != std::string::npos || o.err.find("live: ") != std::string::npos)
    return "";
  if (o.exit == 0) return o.err.empty() ? "ran" : "";
  size_t newline = o.err.find('\n');
  // The first line break must be the last character: this refuses text without one, empty text and
  // a second line in a single test.
  if (newline == std::string::npos || newline + 1 != o.err.size()) return "";
  std::string line = o.err.substr(0, newline), message;
  bool ours = ProgramLine(line, name, &message);
  bool plughost = line.rfind("plughost: ", 0) == 0;
  switch (o.exit) {
    case 1:
      // A program stopped by the time limit also exits with 1, so only the start of its message
      // sets it apart. This test must come before the general one.
      if (ours && message.rfind("still running after ", 0) == 0) return "still running";
      if (ours) return "bad program";
      return plughost ? "refused" : "";
    case 3:
      return plughost && (line.find(" faulted in ") != std::string::npos ||
                          line.find(" did not return from ") != std::string::npos)
                 ? "plug-in misbehaved"
                 : "";
    case 4:
      return (ours && message.rfind("not enough memory to ", 0) == 0) ||
                     line.rfind("plughost: not enough memory", 0) == 0
                 ? "out of memory"
                 : "";
    // Any other code is unsound, including the exception code Windows reports for a process that
    // crashed.
    default: return "";
  }
}

// Writes the bytes as they are, without changing line ends, and replaces an earlier file of that
// name. A short write counts as failure.
bool WriteFileText(const std::wstring& path, const std::string& text) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD n = 0;
  bool ok = WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &n, nullptr) && n == text.size();
  CloseHandle(h);
  return ok;
}

// Writes the program into the folder as `name` and runs it; a program that
// cannot be written ends the whole run, with exit 2.
Outcome RunText(const std::wstring& commandLine, const std::wstring& folder, const wchar_t* name,
                const std::string& text, long run) {
  if (!WriteFileText(folder + L"\\" + name, text)) {
    std::fprintf(stderr, "run_fuzz: cannot write the program into the scratch folder\n");
    std::exit(2);
  }
  return Run(commandLine, folder, run);
}

// Whether two runs of one program must agree: both ended as the program
// decides, not by its time or its memory running out.
bool Decided(const std::string& cls) { return cls == "ran" || cls == "bad program" || cls == "refused"; }

// A loop of calls, its setup, and the iterations of its short run, about a
// twentieth of a second of calls.
struct Loop {
  const char* what;
  const char* setup;
  const char* body;
  long iterations;
  bool host;  // calls into a plug-in that calls back into the host
};

const Loop kLoops[] = {
    {"a global that asks the host", "", "LogicalRAMXKZ", 100000, true},
    {"a quarter turn of a small picture", "Dim p As Picture = NewPicture(2, 2)",
     "Dim q As Picture = p.Rotate90XKZ", 1500, true},
    {"a module's string result", "", "Dim t As String = SystemInformationXKZ.OSVersionString",
     40000, true},
    {"an object made and given back", "", "Dim s As New CFStringXKZ", 100000, true},
    {"strings of the interpreter", "Dim s As String", "s = Left(\"abc\" + Str(i), 2)", 50000,
     false},
    {"arithmetic and a branch of the interpreter", "Dim d As Double",
     "d = d + i * 0.5\n  If d < 0 Then Print d", 60000, false},
};

// After the loop, a tenth of a second or so of counting that allocates
// nothing, so that the peak the loop reached is seen before the process ends.
std::string LoopProgram(const Loop& loop, long iterations) {
  return std::string(loop.setup) + "\nFor i As Integer = 1 To " + std::to_string(iterations) +
         "\n  " + loop.body +
         "\nNext\nDim k As Integer\nFor j As Integer = 1 To 200000\n  k = k + 1\nNext\n"
         "Print \"done\"\n";
}

}  // namespace

int main(int argc, char** argv) {
  bool longLoops = false;
  long hostGrowthKiB = -1;  // none judged
  int positional = argc;
  for (int k = 6; k < argc; ++k) {
    std::string a = argv[k];
    if (a == "--long-loops" || a == "--host-growth") {
      if (positional == argc) positional = k;
      if (a == "--long-loops") longLoops = true;
      else if (++k < argc) hostGrowthKiB = std::strtol(argv[k], nullptr, 10);
    }
  }
  if (positional != 6 && positional != 7) {
    std::fprintf(stderr,
                 "usage: run_fuzz PLUGHOST.exe PLUGIN_DIR SCRATCH SEED COUNT [MUTATED%%] "
                 "[--long-loops [--host-growth KIB]]\n");
    return 2;
  }
  const int mutatedPercent = positional == 7 ? std::atoi(argv[6]) : 50;
  const bool verbose = std::getenv("RUN_FUZZ_VERBOSE") != nullptr;  // every outcome's line
  const std::string plughost = argv[1], plugins = argv[2], scratch = argv[3];
  const uint64_t seed = std::strtoull(argv[4], nullptr, 10);
  const long count = std::strtol(argv[5], nullptr, 10);
  static const char* const kNames[] = {XKZ_PLUGIN_NAMES};

  ref::Host host;
  std::wstring plugs;
  for (const char* name : kNames) {
    std::string dll = plugins + "/" + name + ".dll";
    std::string error;
    if (!host.Load(ref::WindowsPath(dll), &error)) {
      std::fprintf(stderr, "run_fuzz: %s\n", error.c_str());
      return 2;
    }
    plugs += L" --plugin " + ref::CommandLineArgument(ref::WideFromUtf8(dll));
  }
  const std::wstring plughostArgument = ref::CommandLineArgument(ref::WidePath(plughost));
  const std::wstring command = plughostArgument + L" run p.bas --timeout 1" + plugs;
  const std::wstring loopCommand = plughostArgument + L" run loop.bas --timeout 60" + plugs;
  std::wstring folder = ref::WidePath(scratch);
  CreateDirectoryW(folder.c_str(), nullptr);

  if (longLoops) {
    // The peak of a short run holds what every run needs; the long run's
    // holds that and what grew with the count.
    long unsound = 0;
    for (const Loop& loop : kLoops) {
      Outcome runs[2];
      for (int k = 0; k < 2; ++k) {
        const long iterations = loop.iterations * (k == 0 ? 1 : 8);
        runs[k] = RunText(loopCommand, folder, L"loop.bas", LoopProgram(loop, iterations), k);
      }
      const double grownKiB =
          (static_cast<double>(runs[1].peakBytes) - static_cast<double>(runs[0].peakBytes)) / 1024;
      const double perCall = grownKiB * 1024 / static_cast<double>(7 * loop.iterations);
      const long most = loop.host ? hostGrowthKiB : 1024;
      std::string fault;
      for (const Outcome& o : runs)
        if (o.hung || o.exit != 0 || o.out != "done\n" || !o.err.empty())
          fault = "exit " + std::to_string(o.exit) + (o.hung ? " (never ended)" : "") +
                  ", stdout: " + o.out.substr(0, 200) + ", stderr: " + o.err.substr(0, 400);
      if (fault.empty() && (runs[0].peakBytes == 0 || runs[1].peakBytes == 0))
        fault = "the peak private bytes cannot be read";
      if (fault.empty() && most >= 0 && grownKiB > static_cast<double>(most))
        fault = "grew more than " + std::to_string(most) + " KiB";
      std::printf("%s loop, %s: %ld and %ld iterations, peak private bytes %.0f and %.0f KiB "
                  "(%+.0f KiB, %.1f bytes an iteration)%s%s\n",
                  fault.empty() ? "sound" : "UNSOUND", loop.what, loop.iterations,
                  loop.iterations * 8, static_cast<double>(runs[0].peakBytes) / 1024,
                  static_cast<double>(runs[1].peakBytes) / 1024, grownKiB, perCall,
                  fault.empty() ? "" : ": ", fault.c_str());
      if (!fault.empty()) ++unsound;
    }
    std::fflush(stdout);
    return unsound == 0 ? 0 : 1;
  }

  Random random(seed);
  Random endsRandom(seed ^ 0x5EED1E5Dull);  // apart, so that the programs stay the seed's
  Generator generator(host, random);
  std::map<std::string, long> classes;
  long unsound = 0, mutated = 0;
  for (long i = 0; i < count; ++i) {
    std::string program = generator.Program();
    if (random.Percent(mutatedPercent)) {
      program = Mutated(program, random);
      ++mutated;
    }
    Outcome o = RunText(command, folder, L"p.bas", program, i);
    std::string cls = Sort(o, "p.bas");
    if (verbose) std::printf("%ld %s: %.300s", i, cls.c_str(), o.err.empty() ? "\n" : o.err.c_str());
    if (cls.empty()) {
      ++unsound;
      std::string kept = "unsound-" + std::to_string(i) + ".bas";
      WriteFileText(folder + L"\\" + ref::WidePath(kept), program);
      std::printf("UNSOUND program %ld (kept as %s/%s): exit %lu%s, stderr: %.400s\n", i,
                  scratch.c_str(), kept.c_str(), static_cast<unsigned long>(o.exit),
                  o.hung ? " (never ended)" : "", o.err.c_str());
      continue;
    }
    ++classes[cls];
    if (!Decided(cls) || !endsRandom.Percent(25)) continue;
    std::string style;
    const std::string ended = Ended(program, endsRandom, &style);
    Outcome again = RunText(command, folder, L"p.bas", ended, i);
    const std::string againCls = Sort(again, "p.bas");
    const bool differs = Decided(againCls) && (again.exit != o.exit || again.err != o.err ||
                                               Masked(again.out) != Masked(o.out));
    if (againCls.empty() || differs) {
      ++unsound;
      std::string kept = "unsound-" + std::to_string(i) + "-ends.bas";
      WriteFileText(folder + L"\\" + ref::WidePath(kept), ended);
      std::printf("UNSOUND program %ld with %s line ends (kept as %s/%s): exit %lu (%lu with LF), "
                  "stderr: %.400s (with LF: %.400s), %zu bytes on stdout (%zu with LF)\n",
                  i, style.c_str(), scratch.c_str(), kept.c_str(),
                  static_cast<unsigned long>(again.exit), static_cast<unsigned long>(o.exit),
                  again.err.c_str(), o.err.c_str(), again.out.size(), o.out.size());
    } else {
      // A run the time limit ended is not compared.
      ++classes[(Decided(againCls) ? "same again with " : "not compared with ") + style +
                " line ends"];
    }
  }
  std::printf("%ld programs (seed %llu, %ld mutated):", count, static_cast<unsigned long long>(seed),
              mutated);
  for (const auto& [cls, n] : classes) std::printf(" %s %ld,", cls.c_str(), n);
  std::printf(" unsound %ld\n", unsound);
  std::fflush(stdout);
  return unsound == 0 ? 0 : 1;
}
