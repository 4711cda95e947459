// Tokens to the syntax tree. Statements end at a line end; blocks end at the
// word that closes them (ElseIf, Else, End If, Next, Wend).
#include <set>
#include <string>

#include "host/basic/syntax.h"

namespace ref::basic {
namespace {

// The checker, the interpreter and the tree's own destruction walk it
// recursively, as the parser does: deeper nesting would run out of stack.
// No program of this dialect needs more.
constexpr int kMaxNesting = 256;

const std::set<std::string> kReserved = {
    "and", "as", "dim", "else", "elseif", "end", "false", "for", "if", "is", "mod", "new",
    "next", "nil", "not", "or", "print", "step", "then", "to", "true", "wend", "while"};

// One row for each Op, in its order.
constexpr Operator kOperators[] = {
    {Op::Add, "+", 3},    {Op::Sub, "-", 3},   {Op::Mul, "*", 4},   {Op::Div, "/", 4},
    {Op::IntDiv, "\\", 4}, {Op::Mod, "Mod", 4}, {Op::Concat, "&", 3}, {Op::Eq, "=", 2},
    {Op::Ne, "<>", 2},    {Op::Lt, "<", 2},    {Op::Gt, ">", 2},    {Op::Le, "<=", 2},
    {Op::Ge, ">=", 2},    {Op::And, "And", 1}, {Op::Or, "Or", 0},   {Op::Is, "Is", 2},
    {Op::Neg, "-", kBinaryLevels}, {Op::Not, "Not", kBinaryLevels},
};
constexpr bool InOrder() {
  int i = 0;
  for (const Operator& o : kOperators)
    if (static_cast<int>(o.op) != i++) return false;
  return i == static_cast<int>(Op::Not) + 1;
}
static_assert(InOrder(), "kOperators has one row for each Op, in its order");

std::string Describe(const Token& t) {
  switch (t.kind) {
    case Tok::End: return "end of program";
    case Tok::Newline: return "end of line";
    case Tok::String: return "a string";
    default: return "\"" + t.text + "\"";
  }
}

class Parser {
 public:
  explicit Parser(const std::vector<Token>& tokens) : t_(tokens) {}

  Block Program() {
    Block program = Statements({}, false);
    if (At().kind != Tok::End) throw ProgramError{At().pos, "unexpected " + Describe(At())};
    return program;
  }

 private:
  const Token& At(size_t ahead = 0) const {
    size_t k = i_ + ahead;
    return k < t_.size() ? t_[k] : t_.back();
  }
  const Token& Take() {
    const Token& t = At();
    if (i_ < t_.size() - 1) ++i_;
    return t;
  }
  bool IsWord(const char* lower, size_t ahead = 0) const {
    return At(ahead).kind == Tok::Word && At(ahead).lower == lower;
  }
  bool IsSymbol(const char* symbol) const {
    return At().kind == Tok::Symbol && At().text == symbol;
  }
  bool TakeWord(const char* lower) {
    if (!IsWord(lower)) return false;
    Take();
    return true;
  }
  bool TakeSymbol(const char* symbol) {
    if (!IsSymbol(symbol)) return false;
    Take();
    return true;
  }
  // Levels of nesting held while it lives: a block, an expression in
  // parentheses or arguments, an operand, each operator or member of a chain.
  class Nesting {
   public:
    explicit Nesting(Parser& parser) : parser_(parser) {}
    ~Nesting() { parser_.depth_ -= levels_; }
    void Deeper(Pos at) {
      ++levels_;
      if (++parser_.depth_ > kMaxNesting)
        throw ProgramError{at, "nested more than " + std::to_string(kMaxNesting) + " levels deep"};
    }

   private:
    Parser& parser_;
    int levels_ = 0;
  };

  [[noreturn]] void Expected(const std::string& what) const {
    throw ProgramError{At().pos, "expected " + what + ", found " + Describe(At())};
  }
  void ExpectWord(const char* lower, const char* shown) {
    if (!TakeWord(lower)) Expected(std::string("\"") + shown + "\"");
  }
  void ExpectSymbol(const char* symbol) {
    if (!TakeSymbol(symbol)) Expected(std::string("\"") + symbol + "\"");
  }
  // A name the program gives: a word that is not reserved.
  const Token& Name(const char* what) {
    if (At().kind != Tok::Word || kReserved.count(At().lower)) Expected(what);
    return Take();
  }
  bool AtLineEnd() const { return At().kind == Tok::Newline || At().kind == Tok::End; }
  void EndOfStatement() {
    if (!AtLineEnd()) Expected("end of line");
  }

  // Statements up to one of the closing words (not taken) or the end; those
  // of a block inside a statement are one level deeper.
  Block Statements(const std::set<std::string>& closers, bool inner = true) {
    Nesting nesting(*this);
    Block block;
    for (;;) {
      while (At().kind == Tok::Newline) Take();
      if (At().kind == Tok::End) return block;
      if (At().kind == Tok::Word && closers.count(At().lower)) return block;
      if (inner && block.empty()) nesting.Deeper(At().pos);
      block.push_back(Statement());
      EndOfStatement();
    }
  }

  StmtPtr Statement() {
    if (IsWord("dim")) return Dim();
    if (IsWord("if")) return If();
    if (IsWord("for")) return For();
    if (IsWord("while")) return While();
    return Simple();
  }

  // A statement that fits on one line: Print, an assignment or a call.
  StmtPtr Simple() {
    auto s = std::make_unique<Stmt>();
    s->pos = At().pos;
    if (TakeWord("print")) {
      s->kind = StmtKind::Print;
      if (!AtLineEnd() && !IsWord("else")) {
        s->items.push_back(Expression());
        while (TakeSymbol(",")) s->items.push_back(Expression());
      }
      return s;
    }
    if (At().kind != Tok::Word || kReserved.count(At().lower)) Expected("a statement");
    ExprPtr e = Postfix();
    if (TakeSymbol("=")) {
      s->kind = StmtKind::Assign;
      s->target = std::move(e);
      s->value = Expression();
      return s;
    }
    s->kind = StmtKind::Call;
    if (!AtLineEnd() && !IsWord("else")) {
      // A call as a statement may give its arguments without parentheses.
      // Parentheses right after the name hold all of them only when the
      // statement ends there; where more follows, they open the first
      // argument, as in any expression: "w.Show (False), True".
      if (!(e->kind == ExprKind::Name || e->kind == ExprKind::Member)) Expected("end of line");
      if (e->parens) {
        i_ = lastParenthesis_;
        e->parens = false;
        e->args.clear();
      }
      e->args.push_back(Nested());
      while (TakeSymbol(",")) e->args.push_back(Nested());
    }
    s->value = std::move(e);
    return s;
  }

  StmtPtr Dim() {
    auto s = std::make_unique<Stmt>();
    s->kind = StmtKind::Dim;
    s->pos = Take().pos;
    s->namePos = At().pos;
    s->name = Name("a variable name").text;
    ExpectWord("as", "As");
    if (IsWord("new")) {
      s->value = NewExpression();
      s->typeName = s->value->name;
      s->typePos = s->value->pos;
      return s;
    }
    s->typePos = At().pos;
    s->typeName = Name("a type name").text;
    if (TakeSymbol("=")) s->value = Expression();
    return s;
  }

  StmtPtr If() {
    auto s = std::make_unique<Stmt>();
    s->kind = StmtKind::If;
    s->pos = Take().pos;
    Branch first;
    first.condition = Expression();
    ExpectWord("then", "Then");
    if (!AtLineEnd()) {
      // One line: If condition Then statement [Else statement]
      first.body.push_back(Simple());
      s->branches.push_back(std::move(first));
      if (TakeWord("else")) {
        Branch otherwise;
        otherwise.body.push_back(Simple());
        s->branches.push_back(std::move(otherwise));
      }
      return s;
    }
    first.body = Statements({"elseif", "else", "end"});
    s->branches.push_back(std::move(first));
    while (IsWord("elseif")) {
      Take();
      Branch b;
      b.condition = Expression();
      ExpectWord("then", "Then");
      EndOfStatement();
      b.body = Statements({"elseif", "else", "end"});
      s->branches.push_back(std::move(b));
    }
    if (TakeWord("else")) {
      EndOfStatement();
      Branch otherwise;
      otherwise.body = Statements({"end"});
      s->branches.push_back(std::move(otherwise));
    }
    ExpectWord("end", "End If");
    ExpectWord("if", "End If");
    return s;
  }

  StmtPtr For() {
    auto s = std::make_unique<Stmt>();
    s->kind = StmtKind::For;
    s->pos = Take().pos;
    s->namePos = At().pos;
    s->name = Name("a variable name").text;
    if (TakeWord("as")) {
      s->typePos = At().pos;
      s->typeName = Name("a type name").text;
    }
    ExpectSymbol("=");
    s->value = Expression();
    ExpectWord("to", "To");
    s->limit = Expression();
    if (TakeWord("step")) s->step = Expression();
    EndOfStatement();
    s->body = Statements({"next"});
    ExpectWord("next", "Next");
    if (At().kind == Tok::Word && !IsWord("else")) {
      const Token& n = Take();
      if (n.lower != Lower(s->name))
        throw ProgramError{n.pos, "Next " + n.text + " closes For " + s->name};
    }
    return s;
  }

  StmtPtr While() {
    auto s = std::make_unique<Stmt>();
    s->kind = StmtKind::While;
    s->pos = Take().pos;
    Branch b;
    b.condition = Expression();
    EndOfStatement();
    b.body = Statements({"wend"});
    ExpectWord("wend", "Wend");
    s->branches.push_back(std::move(b));
    return s;
  }

  // ---- expressions: the binary operators by level (kOperators), loosest
  // first, then - and Not, then member access.

  ExprPtr BinaryNode(Op op, ExprPtr left, ExprPtr right, Pos pos) {
    auto e = std::make_unique<Expr>();
    e->kind = ExprKind::Binary;
    e->op = op;
    e->pos = pos;
    e->object = std::move(left);
    e->right = std::move(right);
    return e;
  }

  // The binary operator of the level that stands here, if any.
  const Operator* BinaryAt(int level) const {
    const Token& t = At();
    for (const Operator& o : kOperators) {
      if (o.level != level) continue;
      if (t.kind == Tok::Symbol ? t.text == o.text : t.kind == Tok::Word && t.lower == Lower(o.text))
        return &o;
    }
    return nullptr;
  }

  ExprPtr Expression() { return Operands(0); }

  // An expression in parentheses or arguments: one level deeper.
  ExprPtr Nested() {
    Nesting nesting(*this);
    nesting.Deeper(At().pos);
    return Expression();
  }

  // Operands of the level's operators, from left to right.
  ExprPtr Operands(int level) {
    if (level == kBinaryLevels) return Unary();
    Nesting chain(*this);
    ExprPtr left = Operands(level + 1);
    while (const Operator* o = BinaryAt(level)) {
      Pos at = Take().pos;
      chain.Deeper(at);
      left = BinaryNode(o->op, std::move(left), Operands(level + 1), at);
    }
    return left;
  }

  ExprPtr Unary() {
    if (IsSymbol("-") || IsWord("not")) {
      Pos at = At().pos;
      Op op = IsSymbol("-") ? Op::Neg : Op::Not;
      Take();
      Nesting operand(*this);
      operand.Deeper(at);
      // -2147483648 is an Integer literal of its own.
      if (op == Op::Neg && At().kind == Tok::Integer && !At().hex)
        return Postfix(IntegerLiteral(Take(), true, at));
      auto e = std::make_unique<Expr>();
      e->kind = ExprKind::Unary;
      e->op = op;
      e->pos = at;
      e->object = Unary();
      return e;
    }
    return Postfix();
  }

  ExprPtr Literal(Pos pos, ref::Value v) {
    auto e = std::make_unique<Expr>();
    e->kind = ExprKind::Literal;
    e->pos = pos;
    e->literal = v;
    return e;
  }

  ExprPtr IntegerLiteral(const Token& t, bool negative, Pos pos) {
    int64_t v = negative ? -t.integer : t.integer;
    if (!t.hex && (v > 2147483647LL || v < -2147483648LL))
      throw ProgramError{pos, "integer " + std::string(negative ? "-" : "") + t.text +
                                  " out of range"};
    return Literal(pos, ref::Value::Int(static_cast<int32_t>(v)));
  }

  // Arguments in parentheses, for a name or member (or New) that has them.
  void ArgumentsOf(Expr& e) {
    size_t at = i_;
    e.parens = true;
    e.args = Arguments();
    lastParenthesis_ = at;
  }

  std::vector<ExprPtr> Arguments() {
    std::vector<ExprPtr> args;
    ExpectSymbol("(");
    if (TakeSymbol(")")) return args;
    args.push_back(Nested());
    while (TakeSymbol(",")) args.push_back(Nested());
    ExpectSymbol(")");
    return args;
  }

  ExprPtr NewExpression() {
    auto e = std::make_unique<Expr>();
    e->kind = ExprKind::New;
    Take();
    e->pos = At().pos;
    e->name = Name("a class name").text;
    if (IsSymbol("(")) ArgumentsOf(*e);
    return e;
  }

  ExprPtr Primary() {
    const Token& t = At();
    switch (t.kind) {
      case Tok::Integer: return IntegerLiteral(Take(), false, t.pos);
      case Tok::Double: Take(); return Literal(t.pos, ref::Value::Double(t.number));
      case Tok::Color: Take(); return Literal(t.pos, ref::Value::Color(t.color));
      case Tok::String: {
        Take();
        ExprPtr e = Literal(t.pos, ref::Value::Nil(ref::Type::String));
        e->text = t.text;
        return e;
      }
      case Tok::Word: {
        if (t.lower == "true" || t.lower == "false") {
          Take();
          return Literal(t.pos, ref::Value::Bool(t.lower == "true"));
        }
        if (t.lower == "nil") {
          Take();
          return Literal(t.pos, ref::Value::Nil(ref::Type::None));
        }
        if (t.lower == "new") return NewExpression();
        auto e = std::make_unique<Expr>();
        e->kind = ExprKind::Name;
        e->pos = t.pos;
        e->name = Name("an expression").text;
        if (IsSymbol("(")) ArgumentsOf(*e);
        return e;
      }
      case Tok::Symbol:
        if (t.text == "(") {
          Take();
          ExprPtr inner = Nested();
          ExpectSymbol(")");
          return inner;
        }
        break;
      default: break;
    }
    Expected("an expression");
  }

  ExprPtr Postfix(ExprPtr e = nullptr) {
    if (!e) e = Primary();
    Nesting chain(*this);
    while (TakeSymbol(".")) {
      if (At().kind != Tok::Word) Expected("a member name");
      chain.Deeper(At().pos);
      auto m = std::make_unique<Expr>();
      m->kind = ExprKind::Member;
      m->pos = At().pos;
      m->name = Take().text;  // any word, reserved or not, names a member
      m->object = std::move(e);
      if (IsSymbol("(")) ArgumentsOf(*m);
      e = std::move(m);
    }
    return e;
  }

  const std::vector<Token>& t_;
  size_t i_ = 0;
  int depth_ = 0;  // levels of nesting the parse is in
  size_t lastParenthesis_ = 0;  // where the arguments in parentheses parsed last began
};

}  // namespace

const Operator& OperatorOf(Op op) { return kOperators[static_cast<int>(op)]; }

Block Parse(const std::vector<Token>& tokens) { return Parser(tokens).Program(); }

}  // namespace ref::basic
