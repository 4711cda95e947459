// Program text to tokens: words, numbers, strings, colours, symbols and line
// ends (LF, CR LF or CR alone); comments (' and //) run to the end of the
// line.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "host/basic/syntax.h"

namespace ref::basic {
namespace {

bool IsWordStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
// A line ends at LF, CR LF or CR alone.
bool LineEnd(char c) { return c == '\n' || c == '\r'; }

class Lexer {
 public:
  explicit Lexer(const std::string& text) : s_(text) {}

  std::vector<Token> Run() {
    while (i_ < s_.size()) {
      char c = s_[i_];
      if (c == '\n' || c == '\r') {
        Add(Tok::Newline, c == '\r' && Peek(1) == '\n' ? 2 : 1);
        ++line_;
        counted_ = i_;
        column_ = 1;
      } else if (c == ' ' || c == '\t') {
        ++i_;
      } else if (c == '\'' || (c == '/' && Peek(1) == '/')) {
        while (i_ < s_.size() && !LineEnd(s_[i_])) ++i_;
      } else if (IsWordStart(c)) {
        Word();
      } else if (IsDigit(c)) {
        Number();
      } else if (c == '"') {
        String();
      } else if (c == '&' && (Peek(1) == 'h' || Peek(1) == 'H') && IsHexDigit(Peek(2))) {
        Hex();
      } else if (c == '&' && (Peek(1) == 'c' || Peek(1) == 'C') && IsHexDigit(Peek(2))) {
        Color();
      } else if ((c == '<' && (Peek(1) == '>' || Peek(1) == '=')) || (c == '>' && Peek(1) == '=')) {
        Add(Tok::Symbol, 2);
      } else if (std::string("+-*/\\=<>(),.&").find(c) != std::string::npos) {
        Add(Tok::Symbol, 1);
      } else {
        throw ProgramError{Here(), "unexpected character " + Shown()};
      }
    }
    Token end;
    end.kind = Tok::End;
    end.pos = Here();
    tokens_.push_back(end);
    return std::move(tokens_);
  }

 private:
  char Peek(size_t ahead) const { return i_ + ahead < s_.size() ? s_[i_ + ahead] : '\0'; }
  // Columns count characters: bytes that do not continue a UTF-8 sequence.
  // The count goes on from where it was last asked for, which never lies
  // ahead of the next, so that a long line is read in one pass.
  Pos Here() {
    for (; counted_ < i_ && counted_ < s_.size(); ++counted_)
      if ((static_cast<unsigned char>(s_[counted_]) & 0xC0) != 0x80) ++column_;
    return Pos{line_, column_};
  }

  // The character here as a message shows it: itself when it is printable
  // ASCII, else its code, so that the message stays one plain line.
  std::string Shown() const {
    char32_t c = Codes(s_.substr(i_, 4))[0];
    if (c >= 0x20 && c < 0x7F) return std::string("\"") + static_cast<char>(c) + "\"";
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    return code;
  }

  Token& Add(Tok kind, size_t length) {
    Token t;
    t.kind = kind;
    t.pos = Here();
    t.text = s_.substr(i_, length);
    i_ += length;
    tokens_.push_back(t);
    return tokens_.back();
  }

  void Word() {
    size_t n = 0;
    while (IsWordChar(Peek(n))) ++n;
    Token& t = Add(Tok::Word, n);
    t.lower = Lower(t.text);
  }

  void Number() {
    size_t n = 0;
    while (IsDigit(Peek(n))) ++n;
    bool real = false;
    if (Peek(n) == '.' && IsDigit(Peek(n + 1))) {
      real = true;
      ++n;
      while (IsDigit(Peek(n))) ++n;
    }
    if (Peek(n) == 'e' || Peek(n) == 'E') {
      size_t m = n + 1;
      if (Peek(m) == '+' || Peek(m) == '-') ++m;
      if (IsDigit(Peek(m))) {
        real = true;
        n = m;
        while (IsDigit(Peek(n))) ++n;
      }
    }
    Pos at = Here();
    if (IsWordChar(Peek(n))) throw ProgramError{at, "malformed number"};
    Token& t = Add(real ? Tok::Double : Tok::Integer, n);
    if (real) {
      t.number = std::strtod(t.text.c_str(), nullptr);
    } else {
      // Anything past 2^32 is out of range whatever the sign; the parser
      // decides on the rest.
      t.integer = 0;
      for (char d : t.text) {
        t.integer = t.integer * 10 + (d - '0');
        if (t.integer > 4294967296LL) throw ProgramError{at, "integer " + t.text + " out of range"};
      }
    }
  }

  void String() {
    Pos at = Here();
    std::string text;
    size_t j = i_ + 1;
    for (;;) {
      if (j >= s_.size() || LineEnd(s_[j])) throw ProgramError{at, "string not closed"};
      if (s_[j] == '"') {
        if (j + 1 < s_.size() && s_[j + 1] == '"') {
          text += '"';
          j += 2;
          continue;
        }
        break;
      }
      text += s_[j++];
    }
    Token& t = Add(Tok::String, j + 1 - i_);
    t.text = text;
  }

  size_t HexDigits(size_t from) const {
    size_t n = 0;
    while (IsHexDigit(Peek(from + n))) ++n;
    return n;
  }

  void Hex() {
    Pos at = Here();
    size_t n = HexDigits(2);
    if (n > 8 || IsWordChar(Peek(2 + n))) throw ProgramError{at, "hex literal needs 1 to 8 digits"};
    Token& t = Add(Tok::Integer, 2 + n);
    t.hex = true;
    t.integer = static_cast<int32_t>(std::strtoul(t.text.c_str() + 2, nullptr, 16));
  }

  void Color() {
    Pos at = Here();
    size_t n = HexDigits(2);
    if ((n != 6 && n != 8) || IsWordChar(Peek(2 + n)))
      throw ProgramError{at, "colour literal needs 6 or 8 hex digits (&cRRGGBB, &cAARRGGBB)"};
    Token& t = Add(Tok::Color, 2 + n);
    t.color = static_cast<uint32_t>(std::strtoul(t.text.c_str() + 2, nullptr, 16));
  }

  const std::string& s_;
  size_t i_ = 0;
  int line_ = 1;
  size_t counted_ = 0;  // the line's characters before this index are in column_
  int column_ = 1;
  std::vector<Token> tokens_;
};

}  // namespace

std::vector<Token> Lex(const std::string& text) { return Lexer(text).Run(); }

}  // namespace ref::basic
