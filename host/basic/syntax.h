// The program runner's inside: tokens, the syntax tree the parser builds, and
// what the checker writes into it (types, variable slots, the records each
// call reaches) before the interpreter walks it.
#pragma once
#include <cstdint>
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

enum class Op {
  Add, Sub, Mul, Div, IntDiv, Mod, Concat, Eq, Ne, Lt, Gt, Le, Ge, And, Or, Is, Neg, Not
};

// The runner's own functions and the members it gives pictures.
enum class Builtin {
  Len, Left, Right, Mid, InStr, Asc, Chr, Hex, Str, Val,
  LoadPicture, SavePicture, NewPicture, NewWindow, GetFolderItem, App,
  PictureWidth, PictureHeight, PicturePixel
};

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
  Builtin builtin = Builtin::Len;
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
// before a run-time error leaves as a ProgramError.
void Execute(Host& host, Block& program, const Checked& checked, std::ostream& out);

// ---------------------------------------------------------------------------
// Text as Str gives it and Val reads it

std::string IntegerText(int32_t value);
// Shortest digits that read back; plain notation from 1e-7 up to 1e21,
// exponent form outside ("1e+21", "1.5e-8"); "inf", "-inf", "nan".
std::string DoubleText(double value);
std::string SingleText(float value);
std::string ColorText(uint32_t value);  // "&cAARRGGBB"
double ValOf(const std::string& text);
// UTF-8 to code points and back; bytes that are not UTF-8 count one each.
std::u32string Codes(const std::string& utf8);
std::string Utf8Of(const std::u32string& codes);

}  // namespace ref::basic
