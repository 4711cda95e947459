// Declaration texts as the host language writes them:
//   Name[( [byref] p as type {, [byref] p as type} )] [as type]
// Blanks may stand between any two tokens; a comma may or may not be
// followed by a blank; keywords and type names match in any letter case.
#include <cctype>

#include "host/declaration.h"

namespace ref {
namespace {

bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

class Reader {
 public:
  explicit Reader(const std::string& text) : text_(text) {}

  void SkipBlanks() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  }
  bool AtEnd() {
    SkipBlanks();
    return pos_ >= text_.size();
  }
  bool Peek(char c) {
    SkipBlanks();
    return pos_ < text_.size() && text_[pos_] == c;
  }
  bool Take(char c) {
    if (!Peek(c)) return false;
    ++pos_;
    return true;
  }
  // A name, or "" when none starts here.
  std::string Name() {
    SkipBlanks();
    size_t start = pos_;
    if (pos_ < text_.size() && IsNameStart(text_[pos_])) {
      while (pos_ < text_.size() && IsNameChar(text_[pos_])) ++pos_;
    }
    return text_.substr(start, pos_ - start);
  }
  // The next name if it is the keyword (any letter case); otherwise nothing is consumed.
  bool Keyword(const char* word) {
    size_t saved = pos_;
    std::string name = Name();
    if (!name.empty() && Lower(name) == word) return true;
    pos_ = saved;
    return false;
  }
  size_t Position() const { return pos_; }

 private:
  const std::string& text_;
  size_t pos_ = 0;
};

}  // namespace

Type TypeFromName(const std::string& typeName) {
  std::string t = Lower(typeName);
  if (t == "integer") return Type::Integer;
  if (t == "boolean") return Type::Boolean;
  if (t == "single") return Type::Single;
  if (t == "double") return Type::Double;
  if (t == "color") return Type::Color;
  if (t == "string") return Type::String;
  if (t.empty()) return Type::None;
  return Type::Object;
}

std::string Lower(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

namespace {
const char* const kHostClasses[] = {"Picture",     "Window", "FolderItem", "Application",
                                    "MemoryBlock", "Object", "Graphics"};
const size_t kExtensibleHostClasses = 4;  // the first four
}  // namespace

std::string HostClassNamed(const std::string& name) {
  for (const char* c : kHostClasses)
    if (Lower(c) == Lower(name)) return c;
  return "";
}

bool IsExtensibleHostClass(const std::string& name) {
  for (size_t i = 0; i < kExtensibleHostClasses; ++i)
    if (Lower(kHostClasses[i]) == Lower(name)) return true;
  return false;
}

bool ParseDeclaration(const std::string& text, Declaration* out, std::string* error) {
  Declaration decl;
  Reader in(text);
  auto fail = [&](const std::string& what) {
    if (error) *error = what + " at character " + std::to_string(in.Position() + 1);
    return false;
  };
  decl.name = in.Name();
  if (decl.name.empty()) return fail("no member name");
  if (in.Take('(')) {
    if (!in.Take(')')) {
      for (;;) {
        Param p;
        p.byref = in.Keyword("byref");
        if (!p.byref) in.Keyword("byval");
        p.name = in.Name();
        if (p.name.empty()) return fail("no parameter name");
        if (!in.Keyword("as")) return fail("no \"as\" after parameter " + p.name);
        p.typeName = in.Name();
        if (p.typeName.empty()) return fail("no type for parameter " + p.name);
        p.type = TypeFromName(p.typeName);
        decl.params.push_back(p);
        if (in.Take(')')) break;
        if (!in.Take(',')) return fail("expected \",\" or \")\"");
      }
    }
  }
  if (in.Keyword("as")) {
    decl.resultName = in.Name();
    if (decl.resultName.empty()) return fail("no result type");
    decl.result = TypeFromName(decl.resultName);
  }
  if (!in.AtEnd()) return fail("unexpected text");
  *out = decl;
  return true;
}

}  // namespace ref
