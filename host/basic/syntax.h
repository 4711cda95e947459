// The interpreter's inside: tokens, the syntax tree the parser builds, what
// the checker writes into it (types, variable slots, the records each call
// reaches) before the interpreter walks it, and the interpreter's own
// functions.
#pragma once
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "host/host.h"

namespace ref::basic {

// Line and column, both counted from 1.
struct Pos {
  int line = 0;
  int column = 0;
};

// A bad program: thrown by the lexer, parser, checker and interpreter alike,
// and reported as one line, PROGRAM:LINE:COLUMN: message.
struct ProgramError {
  Pos pos;
  std::string message;
};

// Memory ran out while a statement ran: reported as one line,
// PROGRAM:LINE:COLUMN: not enough memory to WHAT.
struct OutOfMemory {
  Pos pos;
  std::string what;  // the step and its size where known
};

// ---------------------------------------------------------------------------
// Tokens

enum class Tok { End, Newline, Word, Integer, Double, String, Color, Symbol };

struct Token {
  Tok kind = Tok::End;
  Pos pos;
  std::string text;   // a word as written, a symbol, a string's contents
  std::string lower;  // a word in lower case
  int64_t integer = 0;  // Integer (decimal up to 2^32, or the hex word)
  bool hex = false;     // Integer written &h...
  double number = 0.0;  // Double
  uint32_t color = 0;   // Color
};

std::vector<Token> Lex(const std::string& text);

// ---------------------------------------------------------------------------
// Types as the program sees them. An object type names its class: a class a
// plug-in registered, or one of the host's (Picture, Window, FolderItem,
// Application, MemoryBlock, Graphics, Object).

enum class Kind { None, Integer, Boolean, Single, Double, Color, String, Object, Nil };

struct SType {
  Kind kind = Kind::None;
  std::string cls;  // Object: the class name as registered (host classes in their usual case)
  static SType Of(Kind k) { return SType{k, ""}; }
  static SType Class(const std::string& name) { return SType{Kind::Object, name}; }
  bool IsNumber() const {
    return kind == Kind::Integer || kind == Kind::Single || kind == Kind::Double;
  }
  bool IsReference() const { return kind == Kind::String || kind == Kind::Object; }
};
std::string TypeText(const SType& type);  // "Integer", "CFStringXKZ", "Nil", ...
ref::Type HostType(Kind kind);

// ---------------------------------------------------------------------------
// The tree

// kOperators (parser.cpp) has one row for each, in this order.
enum class Op {
  Add, Sub, Mul, Div, IntDiv, Mod, Concat, Eq, Ne, Lt, Gt, Le, Ge, And, Or, Is, Neg, Not
};

// An operator as a program writes it and how tightly it binds: a binary one
// at its level, from 0 (Or, the loosest) to kBinaryLevels - 1 (* / \ Mod); -
// and Not before an operand at kBinaryLevels, tighter than all of them.
constexpr int kBinaryLevels = 5;
struct Operator {
  Op op;
  const char* text;  // a symbol, or a word in its usual case
  int level;
};
const Operator& OperatorOf(Op op);

struct Builtin;

enum class ExprKind {
  Literal,  // value, or text for a string
  Name,     // name [ (args) ]
  Member,   // object . name [ (args) ]
  New,      // New name [ (args) ]
  Unary,    // op object
  Binary,   // object op right
  Convert,  // made by the checker: object converted to type
};

// What a Name or Member reaches, once checked.
enum class Target { None, Variable, Method, Property, Builtin };

// How a Convert node converts.
enum class Conversion {
  IntToReal,     // Integer to Single or Double
  RealToInt,     // Single or Double to Integer, towards zero
  RealToReal,    // Double to Single or Single to Double
  IntToColor,    // the word as it is
  Retype,        // Nil to a reference type, or a class to its superclass: same value
  ObjectToText,  // the object's Operator_Convert as String
  TextToObject,  // a new object given the text through Operator_Convert(v As String)
  ToText,        // Str of a number, Boolean or Color (operands of &)
};

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

struct Expr {
  ExprKind kind = ExprKind::Literal;
  Pos pos;
  std::string name;     // Name, Member, New: as written
  ExprPtr object;       // Member: receiver; Unary, Convert: operand; Binary: left
  ExprPtr right;        // Binary
  std::vector<ExprPtr> args;
  bool parens = false;  // Name, Member, New: arguments were given in parentheses
  Op op = Op::Add;
  ref::Value literal;   // Literal (not strings)
  std::string text;     // Literal string, UTF-8

  // Written by the checker.
  SType type;
  Target target = Target::None;
  int slot = -1;  // Variable
  const Builtin* builtin = nullptr;  // Builtin
  const ref::MethodRecord* method = nullptr;  // Method, and a New's Constructor
  const ref::Registration* owner = nullptr;   // of the method or property
  const ref::PropertyRecord* property = nullptr;
  bool passReceiver = false;
  std::vector<bool> byref;  // per argument
  Conversion conversion = Conversion::Retype;
  std::string cls;  // New, TextToObject: the class made
  std::string display;  // a member's name for run-time messages
};

enum class StmtKind { Dim, Assign, Call, If, For, While, Print };

struct Stmt;
using StmtPtr = std::unique_ptr<Stmt>;
using Block = std::vector<StmtPtr>;

struct Branch {
  ExprPtr condition;  // null for Else
  Block body;
};

struct Stmt {
  StmtKind kind = StmtKind::Call;
  Pos pos;
  // Dim name As [New] type [= value]; For name [As type] = value To limit [Step step]
  std::string name;
  Pos namePos;
  std::string typeName;  // "" when not given
  Pos typePos;
  ExprPtr target;  // Assign: a Name or Member
  ExprPtr value;   // Dim's initial value, Assign's value, Call's call, For's start
  ExprPtr limit;
  ExprPtr step;
  std::vector<Branch> branches;  // If: in order, Else last; While: one
  Block body;                    // For
  std::vector<ExprPtr> items;    // Print
  // Written by the checker.
  int slot = -1;
  SType type;
};

Block Parse(const std::vector<Token>& tokens);

// ---------------------------------------------------------------------------
// Checking and running

// Every variable of the checked program, by slot.
struct Checked {
  std::vector<SType> slots;
};
// Resolves every name against what the host has registered, types every
// expression and converts arguments and values where the language does.
Checked Check(const Host& host, Block& program);

// Runs a checked program, Print lines and message-box texts going to out.
// Every reference the program holds is given back before it returns, and
// before a run-time error leaves as a ProgramError (or an OutOfMemory). A
// program still running after seconds (infinity: no limit) stops at the
// statement it is in with the ProgramError "still running after N s".
void Execute(Host& host, Block& program, const Checked& checked, std::ostream& out,
             double seconds);

// ---------------------------------------------------------------------------
// The interpreter's own functions and the members it gives pictures, one row
// each (builtins.cpp): name, signature and behaviour together.

// What a builtin's behaviour is given: the interpreter's way with values.
class Runtime {
 public:
  virtual Host& host() = 0;
  virtual std::string Text(const Value& v) = 0;         // a string's UTF-8, "" for nil
  virtual Value NewText(const std::string& utf8) = 0;   // a string the statement owns
  virtual Value Owned(Value v) = 0;                     // a result the statement owns
  virtual std::string Str(const Value& v) = 0;          // as Str writes it

 protected:
  ~Runtime() = default;
};

using Values = std::vector<Value>;
struct Builtin {
  const char* name;      // as the program writes it
  const char* receiver;  // a member of this host class, or null: a function
  size_t minArgs;        // the arguments after these are optional
  std::vector<SType> params;  // Kind::None: a number, Boolean or Color (Str's)
  SType result;               // Kind::None: no value
  bool optionalFirst;         // the optional argument comes first (InStr's start)
  // The arguments are evaluated in order, after the receiver (null for a
  // function).
  Value (*run)(Runtime& r, const Expr& call, HostObject receiver, const Values& args);
  // An assignable member: stores what value gives, null when read-only.
  void (*assign)(Runtime& r, const Expr& call, HostObject receiver, const Values& args,
                 const std::function<Value()>& value) = nullptr;
};
const Builtin* FindFunction(const std::string& name);
const Builtin* FindMember(const std::string& cls, const std::string& name);

// ---------------------------------------------------------------------------
// Text as Str gives it and Val reads it

std::string IntegerText(int32_t value);
// Shortest digits that read back; plain notation from 1e-6 up to 1e21,
// exponent form outside ("1e+21", "1.5e-8"); "inf", "-inf", "nan".
std::string DoubleText(double value);
std::string SingleText(float value);
std::string ColorText(uint32_t value);  // "&cAARRGGBB"
double ValOf(const std::string& text);
// UTF-8 to code points and back; bytes that are not UTF-8 count one each.
std::u32string Codes(const std::string& utf8);
std::string Utf8Of(const std::u32string& codes);
// The code points in lower case, as strings compare and InStr finds.
std::u32string Folded(const std::string& utf8);

}  // namespace ref::basic
