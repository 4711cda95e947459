// The interpreter's own functions and the members it gives pictures: what a
// program in the real host gets from the host's own framework, offered only
// this much, from the reference host. One row each: the name, the signature
// the checker holds a call to, and the behaviour the interpreter runs.
#include <algorithm>

#include "host/basic/syntax.h"
#include "host/picture_io.h"

namespace ref::basic {
namespace {

// Pixel(x, y) counts y from the top; the picture stores its bottom row
// first. Outside the picture is an error.
int32_t StoredRow(Runtime& r, const Expr& call, HostObject picture, const Values& a) {
  // Serves both the reading and the assigning form of Pixel, so the two agree on range and
  // orientation. The checker has already made a[0] and a[1] Integers.
  int32_t x = a[0].i, y = a[1].i;
  int32_t w = r.host().PictureWidth(picture), h = r.host().PictureHeight(picture);
  // Both bounds are tested before the row is worked out; y = 4 in a picture 4 high would otherwise
  // give row -1.
  if (x < 0 || y < 0 || x >= w || y >= h)
    throw ProgramError{call.pos, "Pixel(" + std::to_string(x) + ", " + std::to_string(y) +
                                     ") is outside the " + std::to_string(w) + " x " +
                                     std::to_string(h) + " picture"};
  // In a picture 4 high, y = 0 gives stored row 3 and y = 3 gives row 0.
  return h - 1 - y;
}

// Lower lets "Kind5" or "OPAQUE" match, while the error quotes the name as the program wrote it.
// The position reported is that of e, which NewPicture passes as its format argument.
PictureFormat FormatNamed(const Expr& e, const std::string& name) {
  std::string f = Lower(name);
  if (f == "32") return PictureFormat::Bits32;
  if (f == "24") return PictureFormat::Bits24;
  if (f == "kind5") return PictureFormat::Kind5;
  if (f == "opaque") return PictureFormat::Opaque;
  throw ProgramError{e.pos, "NewPicture: unknown format \"" + name +
                                "\" (32, 24, kind5 or opaque)"};
}

// Counts in code points rather than UTF-8 bytes, so a cut cannot fall inside a character.
Value LeftOrRight(Runtime& r, const Values& a, bool left) {
  std::u32string s = Codes(r.Text(a[0]));
  // The sign is tested first because a negative count turned into size_t would be huge and select
  // the whole text. A count past the end is cut to the length.
  size_t n = a[1].i < 0 ? 0 : std::min<size_t>(a[1].i, s.size());
  // For "hello" and n = 2, Left takes "he" and Right starts at 5 - 2 = 3, giving "lo".
  return r.NewText(Utf8Of(left ? s.substr(0, n) : s.substr(s.size() - n)));
}

// None and Printable are the same type value; the place in a row gives the meaning. As a result it
// means no value, as a parameter it makes the checker accept a number, Boolean or Color.
const SType I = SType::Of(Kind::Integer), S = SType::Of(Kind::String),
            D = SType::Of(Kind::Double), Color = SType::Of(Kind::Color),
            None = SType::Of(Kind::None), Printable = SType::Of(Kind::None),
            P = SType::Class("Picture");

// A null receiver marks a function, and the parameter list's length is the largest argument count.
// The flag before the behaviour says that the first parameter is the one that may be left out. The
// table is built once and stays in place, because the checker keeps pointers to its rows.
const std::vector<Builtin>& Builtins() {
  static const std::vector<Builtin> table = {
      {"Len", nullptr, 1, {S}, I, false,
       [](Runtime& r, const Expr&, HostObject, const Values& a) {
         return Value::Int(static_cast<int32_t>(Codes(r.Text(a[0])).size()));
       }},
      {"Left", nullptr, 2, {S, I}, S, false,
       [](Runtime& r, const Expr&, HostObject, const Values& a) { return LeftOrRight(r, a, true); }},
      {"Right", nullptr, 2, {S, I}, S, false,
       [](Runtime& r, const Expr&, HostObject, const Values& a) { return LeftOrRight(r, a, false); }},
      {"Mid", nullptr, 2, {S, I, I}, S, false,
       [](Runtime& r, const Expr&, HostObject, const Values& a) {
         std::u32string s = Codes(r.Text(a[0]));
         // Positions count from 1, and a start below 1 is taken as 1. Mid("hello", 2, 3) gives
         // from = 1 and n = 3, so "ell".
         size_t from = a[1].i < 1 ? 0 : static_cast<size_t>(a[1].i) - 1;
         // substr throws when its start lies beyond the end, so such a start is answered here.
         if (from >= s.size()) return r.NewText("");
         // Without a length the whole size is asked for, and substr stops at the end of the text.
         size_t n = a.size() < 3 ? s.size() : a[2].i < 0 ? 0 : static_cast<size_t>(a[2].i);
         return r.NewText(Utf8Of(s.substr(from, n)));
       }},
      {"InStr", nullptr, 2, {I, S, S}, I, true,
       [](Runtime& r, const Expr&, HostObject, const Values& a) {
         // The optional start comes first, so k is the index of the text to search: 1 when a start
         // is given, otherwise 0.
         size_t k = a.size() == 3 ? 1 : 0;
         size_t from = k && a[0].i > 1 ? static_cast<size_t>(a[0].i) - 1 : 0;
         std::u32string s = Folded(r.Text(a[k])), find = Folded(r.Text(a[k + 1]));
         // An empty search text gives 0, where find would report a match at the start position.
         if (find.empty() || from >= s.size()) return Value::Int(0);
         size_t at = s.find(find, from);
         // InStr(3, "banana", "an") searches from index 2, finds index 3 and returns 4; 0 is left
         // to mean not found.
         return Value::Int(at == std::u32string::npos ? 0 : static_cast<int32_t>(at) + 1);
       }},
      {"Asc", nullptr, 1, {S}, I, false,
       [](Runtime& r, const Expr&, HostObject, const Values& a) {
         std::u32string s = Codes(r.Text(a[0]));
         return Value::Int(s.empty() ? 0 : static_cast<int32_t>(s[0]));
       }},
      {"Chr", nullptr, 1, {I}, S, false,
       [](Runtime& r, const Expr&, HostObject, const Values& a) {
         int32_t c = a[0].i;
         // Numbers outside Unicode and the surrogate range are not characters, so they give an
         // empty text instead of an error.
         if (c < 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return r.NewText("");
         return r.NewText(Utf8Of(std::u32string(1, static_cast<char32_t>(c))));
       }},
      {"Hex", nullptr, 1, {I}, S, false,
       [](Runtime& r, const Expr&, HostObject, const Values& a) {
         static const char digits[] = "0123456789ABCDEF";
         // Unsigned, so that shifting brings in zeros and the loop ends for negative numbers too:
         // -1 gives FFFFFFFF.
         uint32_t v = static_cast<uint32_t>(a[0].i);
         std::string out;
         // The body runs at least once so that 0 gives "0". For 26 it puts down A, then 1 in front
         // of it: "1A".
         do {
           out.insert(out.begin(), digits[v & 15]);
           v >>= 4;
         } while (v);
         return r.NewText(out);
       }},
      {"Str", nullptr, 1, {Printable}, S, false,
       [](Runtime& r, const Expr&, HostObject, const Values& a) { return r.NewText(r.Str(a[0])); }},
      {"Val", nullptr, 1, {S}, D, false,
       [](Runtime& r, const Expr&, HostObject, const Values& a) {
         return Value::Double(ValOf(r.Text(a[0])));
       }},
      {"LoadPicture", nullptr, 1, {S}, P, false,
       [](Runtime& r, const Expr& e, HostObject, const Values& a) {
         StoredImage image;
         std::string error;
         if (!ReadPictureFile(r.Text(a[0]), &image, &error))
           throw ProgramError{e.pos, "LoadPicture: " + error};
         return r.Owned(Value::Object(NewPictureOf(r.host(), image, PictureFormat::Bits32)));
       }},
      {"SavePicture", nullptr, 2, {P, S}, None, false,
       [](Runtime& r, const Expr& e, HostObject, const Values& a) {
         // The checker lets Nil stand for a Picture, so it can arrive here and must be stopped
         // before the image is read.
         if (!a[0].ref) throw ProgramError{e.pos, "SavePicture of a Nil Picture"};
         std::string error;
         if (!WritePictureFile(r.Text(a[1]), ImageOf(r.host(), a[0].obj()), &error))
           throw ProgramError{e.pos, "SavePicture: " + error};
         return Value();
       }},
      {"NewPicture", nullptr, 2, {I, I, S}, P, false,
       [](Runtime& r, const Expr& e, HostObject, const Values& a) {
         // The count is tested before e.args[2] is touched, since that argument exists only when a
         // format was written.
         PictureFormat format =
             a.size() < 3 ? PictureFormat::Bits32 : FormatNamed(*e.args[2], r.Text(a[2]));
         return r.Owned(Value::Object(r.host().NewPicture(a[0].i, a[1].i, format)));
       }},
      {"NewWindow", nullptr, 0, {}, SType::Class("Window"), false,
       [](Runtime& r, const Expr& e, HostObject, const Values&) {
         std::string why;
         HostWindow w = r.host().NewWindow(WindowKind::Native, &why);
         if (w == nullptr) throw ProgramError{e.pos, "NewWindow: " + why};
         return r.Owned(Value::Object(w));
       }},
      {"GetFolderItem", nullptr, 1, {S}, SType::Class("FolderItem"), false,
       [](Runtime& r, const Expr&, HostObject, const Values& a) {
         return r.Owned(Value::Object(r.host().NewFolderItem(r.Text(a[0]))));
       }},
      {"App", nullptr, 0, {}, SType::Class("Application"), false,
       [](Runtime& r, const Expr&, HostObject, const Values&) {
         return r.Owned(Value::Object(r.host().Application()));
       }},
      {"Width", "Picture", 0, {}, I, false,
       [](Runtime& r, const Expr&, HostObject p, const Values&) {
         return Value::Int(r.host().PictureWidth(p));
       }},
      {"Height", "Picture", 0, {}, I, false,
       [](Runtime& r, const Expr&, HostObject p, const Values&) {
         return Value::Int(r.host().PictureHeight(p));
       }},
      {"Pixel", "Picture", 2, {I, I}, Color, false,
       [](Runtime& r, const Expr& e, HostObject p, const Values& a) {
         int32_t row = StoredRow(r, e, p, a);
         return Value::Color(r.host().StoredPixel(p, a[0].i, row));
       },
       [](Runtime& r, const Expr& e, HostObject p, const Values& a,
          const std::function<Value()>& value) {
         // The position is checked before value() is called, so a position outside the picture
         // raises its error without the assigned expression being evaluated.
         int32_t row = StoredRow(r, e, p, a);
         r.host().SetStoredPixel(p, a[0].i, row, static_cast<uint32_t>(value().i));
       }},
  };
  return table;
}

// The two null tests must agree before the names are compared, which keeps Lower from being given
// a null receiver and keeps functions and members apart: Width is not found as a function.
const Builtin* Find(const char* receiver, const std::string& name) {
  for (const Builtin& b : Builtins())
    if ((b.receiver == nullptr) == (receiver == nullptr) &&
        (receiver == nullptr || Lower(b.receiver) == Lower(receiver)) &&
        Lower(b.name) == Lower(name))
      return &b;
  return nullptr;
}

}  // namespace

const Builtin* FindFunction(const std::string& name) { return Find(nullptr, name); }
// Matches the class name alone and does not walk superclasses, unlike the checker's search for
// plug-in members.
const Builtin* FindMember(const std::string& cls, const std::string& name) {
  return Find(cls.c_str(), name);
}

}  // namespace ref::basic
