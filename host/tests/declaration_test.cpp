// The declaration reader: every form the plug-ins register, and the texts it
// must refuse.
#include <gtest/gtest.h>

#include "host/host.h"

namespace {

struct ParseCase {
  const char* text;
  const char* expected;  // name(params)->result, with "&" for byref and types as read
};

// Flattens a parsed declaration into one line, so that a single string comparison covers the name,
// the parameters and the result, and a failure prints both forms in full.
std::string Render(const ref::Declaration& d) {
  // Indexed by the numeric value of ref::Type, so the order here must follow that enum, and a type
  // added there needs a name here.
  static const char* names[] = {"none", "integer", "boolean", "single", "double",
                                "color", "string", "object"};
  std::string out = d.name + "(";
  for (size_t i = 0; i < d.params.size(); ++i) {
    const ref::Param& p = d.params[i];
    if (i) out += ",";
    out += (p.byref ? "&" : "") + p.name + ":" + names[static_cast<int>(p.type)];
    // Only an object carries a type name: "p as Picture" gives "p:object=Picture", while "x as
    // Integer" gives "x:integer".
    if (p.type == ref::Type::Object) out += "=" + p.typeName;
  }
  out += ")->";
  out += names[static_cast<int>(d.result)];
  if (d.result == ref::Type::Object) out += "=" + d.resultName;
  return out;
}

TEST(Declaration, ReadsTheHostLanguageForms) {
  // Keywords and built-in types are matched in any case, so "Value As SINGLE" reads as single.
  // Names keep their spelling, and a type name that is not built in counts as an object class.
  const ParseCase cases[] = {
      {"UpdateNowXKZ", "UpdateNowXKZ()->none"},
      {"Rotate90XKZ as picture", "Rotate90XKZ()->object=picture"},
      {"RotateXKZ(angle as double,background as color) as picture",
       "RotateXKZ(angle:double,background:color)->object=picture"},
      {"CloneXKZ(width as integer, height as integer) as picture",
       "CloneXKZ(width:integer,height:integer)->object=picture"},
      {"DrawPicture( p as Picture, x as Integer, y as Integer, dw as Integer, dh as Integer, "
       "sx as Integer, sy as Integer, sw as Integer, sh as Integer )",
       "DrawPicture(p:object=Picture,x:integer,y:integer,dw:integer,dh:integer,sx:integer,"
       "sy:integer,sw:integer,sh:integer)->none"},
      {"GetFile(byref file as folderitem, byref type as string, byref creator as string, byref "
       "flags as integer) as boolean",
       "GetFile(&file:object=folderitem,&type:string,&creator:string,&flags:integer)->boolean"},
      {"Value As SINGLE", "Value()->single"},
      {"Set(v as Boolean,ByRef w as DOUBLE) AS Color", "Set(v:boolean,&w:double)->color"},
      {"Edit as CFMutableStringXKZ", "Edit()->object=CFMutableStringXKZ"},
      {"Make(s as CFStringXKZ) as CFStringXKZ", "Make(s:object=CFStringXKZ)->object=CFStringXKZ"},
      {"Operator_Convert as String", "Operator_Convert()->string"},
      {"Empty() as integer", "Empty()->integer"},
      {"  Spaced  (  a  as  integer  ,b as integer )  as  integer  ",
       "Spaced(a:integer,b:integer)->integer"},
      {"CFObjectXKZ_Create(m as memoryblock)", "CFObjectXKZ_Create(m:object=memoryblock)->none"},
  };
  for (const ParseCase& c : cases) {
    ref::Declaration d;
    std::string error;
    // Stops at the first text that is refused, since there is then no declaration to render.
    ASSERT_TRUE(ref::ParseDeclaration(c.text, &d, &error)) << c.text << ": " << error;
    EXPECT_EQ(Render(d), c.expected) << "declaration: " << c.text;
  }
}

TEST(Declaration, RefusesWhatItCannotRead) {
  // Covers a missing name, parameter, type, "as" or closing bracket, a stray comma on either side,
  // text left over after the result, and a name starting with a digit.
  const char* cases[] = {
      "",
      "   ",
      "(x as integer)",
      "Broken(x integer)",
      "Broken(x as)",
      "Broken(x as integer",
      "Broken(x as integer,)",
      "Broken(,x as integer)",
      "Broken as",
      "Broken as integer extra",
      "Broken(x as integer) integer",
      "9Lives as integer",
  };
  for (const char* text : cases) {
    ref::Declaration d;
    std::string error;
    EXPECT_FALSE(ref::ParseDeclaration(text, &d, &error)) << "accepted: \"" << text << "\"";
    // Refusing is not enough: the parser must also say why.
    EXPECT_FALSE(error.empty()) << "no message for: \"" << text << "\"";
  }
}

}  // namespace
