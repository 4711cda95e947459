// Programs in the host's dialect, run in process through the reference host:
// each construct through the real plug-ins or run_plugin, the one line a bad
// program gets, and the warning for a program that leaves something live.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "host/basic/program.h"
#include "host/files.h"
#include "host/host.h"

namespace {

// PLUGIN_DIR and TEST_PLUGIN_DIR are macros that the build must supply. The second is joined to
// the text beside it by the compiler, so it has to expand to a string literal.
const std::string kPlugins = PLUGIN_DIR;
const std::string kRunPlugin = TEST_PLUGIN_DIR "/run_plugin.dll";

// The paths come back in the order of the names, and RunIn loads them in that order, so the list
// also fixes the load order: lists naming both lattice and tidings put lattice first. "gyre"
// becomes PLUGIN_DIR, a slash and gyre.dll; the conversion to a Windows path waits until the file
// is loaded.
std::vector<std::string> Plugins(std::initializer_list<const char*> names) {
  std::vector<std::string> paths;
  for (const char* n : names) paths.push_back(kPlugins + "/" + n + ".dll");
  return paths;
}

// Zero or a negative count gives an empty string.
std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// status starts at -1, which no test expects, so a run that ended before the program started fails
// the caller's status check as well.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Each run makes its own host, loads the plug-ins into it and then runs the program under the name
// prog.bas, which is why expected error lines begin with that name. The default limit is infinite,
// so a program that never ends would hang the test unless the caller passes a number of seconds.
Outcome RunIn(const std::string& program, const std::vector<std::string>& dlls,
            bool debugMode = false,
            double seconds = std::numeric_limits<double>::infinity()) {
  ref::HostOptions options;
  options.debugMode = debugMode;
  ref::Host host(options);
  Outcome o;
  for (const std::string& dll : dlls) {
    std::string error;
    // ADD_FAILURE and a return stand in for ASSERT_TRUE, which works only in functions returning
    // void. The test is marked as failed and the caller receives the untouched Outcome.
    if (!host.Load(ref::WindowsPath(dll), &error)) {
      ADD_FAILURE() << error;
      return o;
    }
  }
  std::ostringstream out, err;
  o.status = ref::basic::RunProgram(host, "prog.bas", program, out, err, seconds);
  o.out = out.str();
  o.err = err.str();
  // Misuse noticed by the host fails the test whatever the program's status was, so programs that
  // are expected to stop with an error are held to this too.
  for (const std::string& e : host.Errors()) ADD_FAILURE() << "host noticed: " << e;
  return o;
}

struct GoodCase {
  std::string what;
  std::vector<std::string> dlls;
  std::string program;
  std::string out;
  bool debugMode = false;
};

// Uses EXPECT rather than ASSERT so that one failing case does not hide the ones after it; the
// trace names the case. Message boxes are part of the expected output, as lines starting with
// "MsgBox: ", so their order among the printed lines is checked too.
void ExpectRuns(const std::vector<GoodCase>& cases) {
  for (const GoodCase& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome o = RunIn(c.program, c.dlls, c.debugMode);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "") << "nothing on standard error, no live warning";
    EXPECT_EQ(o.out, c.out);
  }
}

TEST(RunProgram, LanguageConstructs) {
  ExpectRuns({
      {"literals print as Str gives them", {},
       R"bas(Print 1, -2147483648, 1.5, -1e-15, 0.1, 1e300, 1e21, 1e-7, 123456.0, 100000.0
Print 1.0 / 0.0, -1.0 / 0.0, 0.0 / 0.0, &hFF, &hFFFFFFFF, &cFF8000, &c80FF8000, True, False
Print "say ""hi""", "")bas",
       "1 -2147483648 1.5 -1e-15 0.1 1e+300 1e+21 1e-7 123456 100000\n"
       "inf -inf nan 255 -1 &c00FF8000 &c80FF8000 True False\n"
       "say \"hi\" \n"},
      {"arithmetic", {},
       R"bas(Print 7 / 2, 7 \ 2, -7 \ 2, 7 Mod 3, -7 Mod 3, 2147483647 + 1, 3 * 1.5, 1 + 2 * 3, (1 + 2) * 3, 0.1 + 0.2)bas",
       "3.5 3 -3 1 -1 -2147483648 4.5 7 9 0.30000000000000004\n"},
      {"conversions where the language converts", {},
       R"bas(Dim i As Integer = 2.7
Dim j As Integer = -2.7
Dim s As Single = 0.1
Dim d As Double = s
Dim c As Color = 255
Print i, j, s, d, s * 2, c, 7.9 \ 2)bas",
       "2 -2 0.1 0.10000000149011612 0.20000000298023224 &c000000FF 3\n"},
      {"string functions count characters", {},
       R"bas(Print Len("héllo"), Left("hello", 2), Right("hello", 3), Mid("hello", 2), Mid("hello", 2, 2), InStr("Hello", "LL"), InStr(3, "abcabc", "b")
Print Asc("é"), Chr(233), Hex(255), Hex(-1), Str(2.50), Val(" 12.5e1 apples") + 1, Val("&hFF"), "a" + "b" & 1 & True & 0.5)bas",
       "5 he llo ello el 3 5\n"
       "233 é FF FFFFFFFF 2.5 126 255 ab1True0.5\n"},
      {"comparisons and logic", {},
       R"bas(Print 1 < 2, "abc" = "ABC", "a" < "B", 1.5 >= 2, 1 = 1.0, 0.0 / 0.0 = 0.0 / 0.0, &cFF0000 = &c00FF0000
Print Not True, Not 0, 6 And 3, 6 Or 3, True And False, False Or True)bas",
       "True True True False True False True\n"
       "False -1 2 7 False True\n"},
      {"If, For, While", {},
       R"bas(For i As Integer = 1 To 4
  If i = 1 Then
    Print "one"
  ElseIf i Mod 2 = 0 Then
    Print i, "even"
  Else
    Print i, "odd"
  End If
Next
For x As Double = 1 To 0 Step -0.5
  Print x
Next
Dim n As Integer = 1
While n < 100
  n = n * 3
Wend
If n > 50 Then Print n Else Print "small")bas",
       "one\n2 even\n3 odd\n4 even\n1\n0.5\n0\n243\n"},
      {"a line break in a printed string is written as it is", {},
       R"bas(Print "a" + Chr(10) + "b", 1
Print "c" & Chr(13) & Chr(10) & "d")bas",
       "a\nb 1\nc\r\nd\n"},
      {"comments, and names in any letter case", {},
       R"bas(' a comment line
dim Total as integer = 2 // a comment after a statement
PRINT total + TOTAL ' and another)bas",
       "4\n"},
      {"defaults, Nil and Is", {},
       R"bas(Dim i As Integer
Dim s As String
Dim b As Boolean
Dim c As Color
Dim p As Picture
Dim q As Picture = NewPicture(1, 1)
Dim r As Picture = q
Print i, "[" + s + "]", b, c, p Is Nil, q Is Nil, q Is r, NewPicture(0, 0) Is Nil)bas",
       "0 [] False &c00000000 True False True True\n"},
      {"pixels from the top-left, byte 3 as stored", {},
       R"bas(Dim p As Picture = NewPicture(3, 2)
p.Pixel(2, 0) = &c80112233
Print p.Width, p.Height, p.Pixel(2, 0), p.Pixel(0, 1)
Dim q As Picture = NewPicture(2, 2, "24")
q.Pixel(1, 1) = &c80112233
Print q.Pixel(1, 1))bas",
       "3 2 &c80112233 &c00000000\n&c00112233\n"},
  });
}

// Around each edge of the plain form: 1e-6 and 1e21 are where the exponent
// starts and stops, for Print and Str, Doubles and Singles, either sign.
TEST(RunProgram, NumbersPrintPlainFromAMillionthUpTo1e21) {
  struct Case {
    const char* expression;
    const char* printed;
  };
  const Case cases[] = {
      {"0.000001", "0.000001"},
      {"-0.000001", "-0.000001"},
      {"0.0000015", "0.0000015"},
      {"9.99e-7", "9.99e-7"},
      {"1.5e-7", "1.5e-7"},
      {"-9.99e-7", "-9.99e-7"},
      {"1e-7", "1e-7"},
      {"9.999999999999997e-7", "9.999999999999997e-7"},  // the largest Double below 1e-6
      {"999999999999999900000.0", "999999999999999900000"},  // the largest Double below 1e21
      {"1.0000000000000001e21", "1.0000000000000001e+21"},  // the smallest above
      {"-999999999999999900000.0", "-999999999999999900000"},
      {"1e21", "1e+21"},
      {"-1e21", "-1e+21"},
      {"1.5e21", "1.5e+21"},
      {"123456789012345680000.0", "123456789012345680000"},
      {"Str(0.000001)", "0.000001"},
      {"Str(9.99e-7)", "9.99e-7"},
      {"Str(1e21)", "1e+21"},
      {"Str(999999999999999900000.0)", "999999999999999900000"},
  };
  // A Single at each edge prints the shortest form of the Single.
  std::vector<GoodCase> runs = {
      {"Singles at the edges", {},
       "Dim a As Single = 0.000001\nDim b As Single = 9.99e-7\nDim c As Single = 1e21\n"
       "Print a, b, c",
       "0.000001 9.99e-7 1e+21\n"}};
  for (const Case& c : cases)
    runs.push_back({c.expression, {}, std::string("Print ") + c.expression,
                    std::string(c.printed) + "\n"});
  ExpectRuns(runs);
}

// LF, CR LF and CR alone each end a line, in any mix: the same program runs
// the same.
TEST(RunProgram, EveryLineEndEndsALine) {
  const std::string lines[] = {"' a comment first", "Dim n As Integer = 2", "Print n + 1",
                               "If n = 2 Then", "  Print \"two\" // after a statement", "End If",
                               "Print"};
  struct Ends {
    const char* what;
    const char* between[6];
  };
  const Ends cases[] = {
      {"LF", {"\n", "\n", "\n", "\n", "\n", "\n"}},
      {"CR LF", {"\r\n", "\r\n", "\r\n", "\r\n", "\r\n", "\r\n"}},
      {"CR alone", {"\r", "\r", "\r", "\r", "\r", "\r"}},
      {"mixed", {"\r", "\n", "\r\n", "\r", "\r\n", "\n"}},
      {"a blank line of each", {"\r\r", "\n\n", "\r\n\r\n", "\r\n\r", "\n\r", "\r\r\n"}},
  };
  std::vector<GoodCase> runs;
  for (const Ends& c : cases) {
    std::string program = lines[0];
    for (int k = 0; k < 6; ++k) program += c.between[k] + lines[k + 1];
    runs.push_back({c.what, {}, program, "3\ntwo\n\n"});
  }
  ExpectRuns(runs);
  // Errors after other line ends: BadProgramsGetOneLineAndNothingRunsPastIt.
}

// Starts with a colon because each expected line puts the name of the member called in front of
// it.
const char kNotice[] =
    ": This function is deprecated and will be removed in a future plugin version. Please use "
    "the function in the SystemInformationXKZ module.";

TEST(RunProgram, RealPlugins) {
  ExpectRuns({
      {"Gyre: turns and mirrors, pixels from the top-left", Plugins({"gyre"}),
       R"bas(Dim p As Picture = NewPicture(4, 3)
p.Pixel(0, 0) = &c00FF0000
p.Pixel(3, 2) = &c80112233
Dim r As Picture = p.Rotate90XKZ
Print r.Width, r.Height, r.Pixel(2, 0), r.Pixel(0, 3)
Print p.MirrorPictureXKZ, p.Pixel(3, 2), p.Pixel(0, 0)
Dim q As Picture = NewPicture(2, 2).RotateXKZ(30, &cFFFFFF)
Print q.Width > 2, q.CloneXKZ(5, 4).Height)bas",
       "3 4 &c00FF0000 &c80112233\nTrue &c00FF0000 &c80112233\nTrue 4\n"},
      {"Census: module members, and the notice in order with the program's lines",
       Plugins({"census"}),
       R"bas(Print MacVRAMSizeXKZ, SystemInformationXKZ.MacVRAMSize
Print SerialNumberXKZ = "")bas",
       (std::string("MsgBox: MacVRAMSizeXKZ") + kNotice + "\n0 0\nMsgBox: SerialNumberXKZ" +
        kNotice + "\nTrue\n"),
       true},
      {"Veil and Casement: assignable window members", Plugins({"veil", "casement"}),
       R"bas(Dim w As Window = NewWindow
Print w.TransparencyXKZ, w.MakeTransparentXKZ
w.TransparencyXKZ = 0.5
Print w.TransparencyXKZ
w.ClearTransparencyXKZ
w.IsZoomedXKZ = True
Print w.TransparencyXKZ, w.IsZoomedXKZ, MenuBarHeightXKZ)bas",
       "1 True\n0.49803922\n1 True 0\n"},
      {"Lattice: classes, properties, overloads, conversion", Plugins({"lattice"}),
       R"bas(Dim t As CFAbsoluteTimeXKZ = NewCFAbsoluteTimeXKZ(12.5)
Print t.Value, t.Date Is Nil
Dim g As New CFGregorianDateXKZ
g.Month = 300
g.Second = 1.5
Print g.Month, g.Second
Dim s As New CFStringXKZ
Print s.Compare(s), s.Compare(s, True), s.Compare(s, 3), s.Len, s.Mid(1, 2) Is Nil
Dim text As String = s
Print Len(text), App.MainBundleXKZ Is Nil)bas",
       "12.5 True\n44 1.5\n-2 -2 -2 0 True\n0 True\n"},
      {"Tidings: byref variables, a call without parentheses", Plugins({"lattice", "tidings"}),
       R"bas(Dim scrap As New CarbonEventsScrapXKZ
Dim f As FolderItem = GetFolderItem("/tmp")
Dim kind As String = "TEXT"
Dim creator As String
Dim flags As Integer = 9
Print scrap.GetFile(f, kind, creator, flags), f Is Nil, Len(kind), flags
Dim key As New CarbonHotKeyXKZ
key.AddKey 1, 2, 3, 4
Print key.LastError)bas",
       "False True 0 9\n-1\n"},
      {"Tidings: one string variable given twice byref is one variable, released once",
       Plugins({"lattice", "tidings"}),
       R"bas(Dim scrap As New CarbonEventsScrapXKZ
Dim f As FolderItem = GetFolderItem("/tmp")
Dim s As String = "TEXT"
Dim k As Integer
Print scrap.GetFile(f, s, s, k), Len(s))bas",
       "False 0\n"},
      {"Orchard: a Constructor with arguments, folder item members, a call statement whose "
       "first argument is in parentheses",
       Plugins({"orchard"}),
       R"bas(Dim w As Window = NewWindow
w.ShowHideToolbarXKZ (False), True
Dim a As New AliasInfoXKZ(5)
Print a.Flags, a.PathString = ""
Dim f As FolderItem = GetFolderItem("/tmp")
Print f.PermissionsXKZ Is Nil, ClassicRunningXKZ, GetSystemUIModeXKZ)bas",
       "0 True\nTrue False -1\n"},
  });
}

// The numbers follow from run_plugin's members. Bump adds the count 4 to n, 10, giving 14.
// SetScale doubles 1.25 to 2.5 in the field that Level also uses, so adding 1 to Level makes both
// read 3.5. Converting "hello" to a Counter sets its count to the length, 5. After d = Nil that
// object is held only by c.Next, and since the destructor shows its box before releasing next,
// "Counter 4 gone" comes before "Counter 5 gone". Kind(2.5) reaches the integer form because no
// form takes a single double.
TEST(RunProgram, CallsAsTheHostCallsThem) {
  ExpectRuns({
      {"overloads by count and argument types; an override first", {kRunPlugin},
       R"bas(Dim c As New Counter(4)
Print c.Kind(1), c.Kind(True), c.Kind(1.5, 2), c.Kind(c), c.Kind(Nil), c.Kind(2.5)
Dim b As New BigCounter(1)
Print b.Kind(1), b.Kind(False))bas",
       "integer boolean double, integer Counter Nil Counter integer\n"
       "big integer boolean\n"
       "MsgBox: Counter 4 gone\nMsgBox: Counter 1 gone\n"},
      {"byref variables are read back", {kRunPlugin},
       R"bas(Dim c As Counter = NewCounterXKZ(4)
Dim n As Integer = 10
Dim s As String = "old"
c.Bump(n, s)
Print n, s)bas",
       "14 bumped\nMsgBox: Counter 4 gone\n"},
      {"a variable named twice byref is one variable; passed both ways, its value outlives "
       "what the member does to the variable",
       {kRunPlugin},
       R"bas(Dim c As Counter = NewCounterXKZ(1)
Dim n As Integer
Dim m As Integer
Print c.SameCell(n, n), c.SameCell(n, m)
Dim s As String = "old"
Print c.Trade(s, s), s)bas",
       "True False\nold new\nMsgBox: Counter 1 gone\n"},
      {"a call statement: parentheses after the name hold all the arguments only when the "
       "statement ends with them",
       {kRunPlugin},
       R"bas(Dim c As Counter = NewCounterXKZ(1)
c.Say(1, 2)
c.Say (3), 4
c.Say (5) + 1, (7)
c.Say 8, 9
If True Then c.Say (10), 11 Else c.Say(0, 0))bas",
       "MsgBox: 1 2\nMsgBox: 3 4\nMsgBox: 6 7\nMsgBox: 8 9\nMsgBox: 10 11\n"
       "MsgBox: Counter 1 gone\n"},
      {"properties, assignable members and Operator_Convert", {kRunPlugin},
       R"bas(Dim c As Counter = Counter.Make(4)
c.Scale = 1.25
Print c.Scale
c.Level = c.Level + 1
Print c.Scale, c.Level
Dim t As String = c
Dim d As Counter = "hello"
Print t, c, d.Count, d.Label
c.Label = "tag"
c.Next = d
d = Nil
Print c.Label, c.Next.Count
Print Tally.Twice(21), LimitXKZ
LimitXKZ = 9
Print LimitXKZ)bas",
       "2.5\n3.5 3.5\nCounter 4 Counter 4 5 hello\ntag 5\n42 3\n9\n"
       "MsgBox: Counter 4 gone\nMsgBox: Counter 5 gone\n"},
      {"a string stored from a variable or a field is the same string", {kRunPlugin},
       R"bas(Dim a As String = "text"
Dim b As String = a
Dim c As Counter = NewCounterXKZ(1)
c.Label = b
Dim d As String = c.Label
Print Tally.Same(a, b), Tally.Same(a, d), Tally.Same(a, "text")
b = "other"
c.Label = b
Print a, b, d, c.Label)bas",
       "True True False\ntext other text other\nMsgBox: Counter 1 gone\n"},
      {"temporaries go when their statement ends, message boxes where they appear",
       {kRunPlugin},
       R"bas(Dim m As Counter = NewCounterXKZ(7)
Print m.Spawn.Count
m.Announce "shown"
Print "end")bas",
       "8\nMsgBox: Counter 8 gone\nMsgBox: shown\nend\nMsgBox: Counter 7 gone\n"},
  });
}

TEST(RunProgram, BadProgramsGetOneLineAndNothingRunsPastIt) {
  struct Case {
    std::string what;
    std::string program;
    std::string err;
    std::string out;  // what ran before the error
  };
  const std::string longLine = "Print 1" + Repeat(", 1", 100000) + " +";
  const Case cases[] = {
      {"syntax error", "Print 1 +\n", "prog.bas:1:10: expected an expression, found end of line\n", ""},
      {"a syntax error late in the program stops all of it", "Print \"first\"\nIf True Print 2",
       "prog.bas:2:9: expected \"Then\", found \"Print\"\n", ""},
      {"columns count characters on a long line", longLine,
       "prog.bas:1:" + std::to_string(longLine.size() + 1) +
           ": expected an expression, found end of program\n",
       ""},
      {"a character outside ASCII, by its code", "Dim \u00e9 As Integer",
       "prog.bas:1:5: unexpected character U+00E9\n", ""},
      {"a control character, by its code", "Print 1 \f 2",
       "prog.bas:1:9: unexpected character U+000C\n", ""},
      {"unknown name", "Dim x As Integer = y + 1", "prog.bas:1:20: unknown name \"y\"\n", ""},
      {"unknown type", "Dim c As Countr", "prog.bas:1:10: unknown type \"Countr\"\n", ""},
      {"member the class does not have", "Dim c As Counter = NewCounterXKZ(1)\nPrint c.Spin",
       "prog.bas:2:9: Counter has no member \"Spin\"\n", ""},
      {"argument of the wrong type", "Print Tally.Twice(\"2\")",
       "prog.bas:1:19: argument 1 of Twice: expected Integer, got String\n", ""},
      {"byref needs a variable", "Dim s As String\nNewCounterXKZ(1).Bump(1, s)",
       "prog.bas:2:23: argument 1 of Bump: expected a variable of type Integer (byref), got a "
       "value\n",
       ""},
      {"no overload of that count", "Dim c As New Counter(1)\nPrint c.Kind()",
       "prog.bas:2:9: no form of Kind takes 0 arguments\n", ""},
      {"read-only property", "Dim c As New Counter(1)\nc.Fixed = 2",
       "prog.bas:2:3: property \"Fixed\" of Counter is read-only\n", ""},
      {"a call statement's parentheses that are not an expression", "Dim c As New Counter(1)\nc.Say (1, 2) + 3",
       "prog.bas:2:9: expected \")\", found \",\"\n", ""},
      {"a message quoting a string with a line break stays one line",
       "Print NewPicture(1, 1, \"a\" + Chr(10) + \"b\").Width",
       "prog.bas:1:38: NewPicture: unknown format \"a b\" (32, 24, kind5 or opaque)\n", ""},
      {"call on a nil object", "Print \"before\"\nDim c As Counter\nPrint c.Spawn.Count\nPrint \"after\"",
       "prog.bas:3:9: Spawn called on a Nil Counter\n", "before\n"},
      {"CR alone ends a line: the error's line and column", "Print 1\rPrint 2\rPrint 3 +\rPrint 4",
       "prog.bas:3:10: expected an expression, found end of line\n", ""},
      {"CR LF is one line end", "Print 1\r\nPrint 2\r\n\r\nPrint (",
       "prog.bas:4:8: expected an expression, found end of program\n", ""},
      {"a string ends at a CR", "Print 1\rPrint \"open\rPrint 2", "prog.bas:2:7: string not closed\n",
       ""},
      {"a comment ends at a CR", "' comment\rPrint y", "prog.bas:2:7: unknown name \"y\"\n", ""},
      {"integer division by zero, variables still given back",
       "Dim c As New Counter(3)\nDim z As Integer\nPrint \"x\"\nPrint 1 \\ z\nPrint \"y\"",
       "prog.bas:4:9: integer division by zero\n", "x\nMsgBox: Counter 3 gone\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome o = RunIn(c.program, {kRunPlugin});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, c.err);
    EXPECT_EQ(o.out, c.out);
  }
}

// Nesting of every kind the parser builds, each shape n levels deep as the
// dialect page counts them: 256 runs, 257 and far past it get the one line,
// and none overflows the stack of the parser, the checker or the
// interpreter.
TEST(RunProgram, NestingIsCountedAsTheDialectPageSays) {
  // program is a plain function pointer, so the lambdas below cannot capture anything; all they
  // need has to come through depth.
  struct Shape {
    const char* what;
    std::string (*program)(int depth);
    const char* out;
  };
  // Each shape must reach exactly n levels by the parser's count. The member chain therefore has n
  // - 1 calls of CloneXKZ, with .Width as the last level. The results are known in advance because
  // 256 is even: the negations cancel out to 1 and the Nots to True.
  const Shape shapes[] = {
      {"parentheses", [](int n) { return "Print " + Repeat("(", n) + "1" + Repeat(")", n); }, "1\n"},
      {"a chain of operators", [](int n) { return "Print 0" + Repeat(" + 0", n); }, "0\n"},
      {"a chain of members",
       [](int n) { return "Print NewPicture(1, 1)" + Repeat(".CloneXKZ", n - 1) + ".Width"; },
       "1\n"},
      {"arguments",
       [](int n) {  // Str(1) innermost, Len and Str in turn around it
         std::string calls;
         // Str turns a number into a string and Len turns it back into a number, so the calls have
         // to alternate for the types to fit. The loop writes the outermost call first and ends
         // with i = 0, Str, next to the 1. Since "1" has length 1, the value stays 1 at any depth.
         for (int i = n - 1; i >= 0; --i) calls += i % 2 ? "Len(" : "Str(";
         return "Print " + calls + "1" + Repeat(")", n);
       },
       "1\n"},
      {"negations", [](int n) { return "Print " + Repeat("- ", n) + "1"; }, "1\n"},
      {"Not", [](int n) { return "Print " + Repeat("Not ", n) + "True"; }, "True\n"},
      {"blocks",
       [](int n) { return Repeat("If True Then\n", n) + "Print 1\n" + Repeat("End If\n", n); },
       "1\n"},
  };
  const std::string refused = ": nested more than 256 levels deep\n";
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.what);
    // gyre is loaded for CloneXKZ, which the member chain calls.
    Outcome deepest = RunIn(shape.program(256), Plugins({"gyre"}));
    EXPECT_EQ(deepest.status, 0);
    EXPECT_EQ(deepest.err, "");
    EXPECT_EQ(deepest.out, shape.out);
    // 257 pins the limit to the exact level, and 100000 is deep enough to show recursion that is
    // not cut off at the limit.
    for (int depth : {257, 100000}) {
      Outcome past = RunIn(shape.program(depth), Plugins({"gyre"}));
      EXPECT_EQ(past.status, 1);
      EXPECT_EQ(past.out, "");
      EXPECT_EQ(past.err.rfind("prog.bas:", 0), 0u) << past.err;
      // Guards the subtraction in the next check: the sizes are unsigned, so a shorter text would
      // wrap round to a huge position and make substr throw.
      ASSERT_GE(past.err.size(), refused.size());
      // The position differs from shape to shape, so only the file name at the start and the
      // message at the end are compared. As that message ends in a line break, a count of one line
      // break means one line.
      EXPECT_EQ(past.err.substr(past.err.size() - refused.size()), refused) << "one line: " << past.err;
      EXPECT_EQ(std::count(past.err.begin(), past.err.end(), '\n'), 1) << past.err;
    }
  }
}

// A program that loops in its own statements, never calling a plug-in,
// stops at the statement it is in once its time is up, its variables given
// back.
TEST(RunProgram, AProgramStillRunningWhenItsTimeIsUpStops) {
  struct Case {
    const char* what;
    const char* program;
    const char* err;
  };
  // The loops with an empty body are reported at the loop statement itself, the other at the
  // assignment in its body. 5e-324 is the smallest positive double; x stalls far below 1, as soon
  // as adding the step rounds back to x.
  const Case cases[] = {
      {"While True", "Dim c As New Counter(1)\nPrint 1\nWhile True\nWend",
       "prog.bas:3:1: still running after 0.25 s\n"},
      {"a For whose body resets its counter",
       "Dim c As New Counter(1)\nPrint 1\nFor i As Integer = 1 To 10\n  i = 1\nNext",
       "prog.bas:4:3: still running after 0.25 s\n"},
      {"a For whose step is too small to move it",
       "Dim c As New Counter(1)\nPrint 1\nFor x As Double = 0 To 1 Step 5e-324\nNext",
       "prog.bas:3:1: still running after 0.25 s\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The expected messages quote this limit as "0.25 s", so the two have to change together.
    Outcome o = RunIn(c.program, {kRunPlugin}, false, 0.25);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "1\nMsgBox: Counter 1 gone\n");
    EXPECT_EQ(o.err, c.err);
  }
}

// A string doubled until the host cannot hold it: the line names the
// statement and the size, the status is the one for memory, and what the
// program held is given back.
TEST(RunProgram, RunningOutOfMemorySaysWhereAndHowMuch) {
  // The string grows 1, 2, 4, 8 and so on. The size at which joining fails depends on the host and
  // the machine, so only the text around the number is checked. Column 9 is that of the plus sign,
  // and status 4 tells this failure from the 1 of an ordinary program error.
  Outcome o = RunIn("Dim s As String = \"x\"\nWhile True\n  s = s + s\nWend", {});
  EXPECT_EQ(o.status, 4);
  EXPECT_EQ(o.out, "");
  // " bytes" and the line break are 7 characters. The size test keeps size() - 7 from wrapping
  // round on a shorter text.
  EXPECT_TRUE(o.err.rfind("prog.bas:3:9: not enough memory to join two strings into one of ", 0) == 0 &&
              o.err.size() > 6 && o.err.substr(o.err.size() - 7) == " bytes\n")
      << o.err;
}

// Windows refuses every window this thread would make, as it may while a
// Wine prefix is still starting up.
LRESULT CALLBACK RefuseWindows(int code, WPARAM w, LPARAM l) {
  // A nonzero answer to HCBT_CREATEWND makes Windows drop the window, so the call creating it
  // fails. Other codes go on to the next hook; CallNextHookEx ignores its first argument, so null
  // will do.
  if (code == HCBT_CREATEWND) return 1;
  return CallNextHookEx(nullptr, code, w, l);
}

TEST(RunProgram, NewWindowSaysWhyThereIsNoWindow) {
  // The hook covers the current thread only, so it works because the host makes the program's
  // window on the thread that runs the test.
  HHOOK hook = SetWindowsHookExA(WH_CBT, RefuseWindows, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  Outcome o = RunIn("Print 1\nDim w As Window = NewWindow\nPrint 2", {});
  // Removed before anything is checked: while it is in place this thread can make no window, and
  // other tests here need them.
  UnhookWindowsHookEx(hook);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, "1\n");
  // The reason after this head is Windows' own text, so it is not compared; it only has to stay on
  // the same line.
  const std::string head = "prog.bas:2:19: NewWindow: Windows cannot make the window: ";
  EXPECT_EQ(o.err.rfind(head, 0), 0u) << o.err;
  EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
}

TEST(RunProgram, WhatIsLeftLiveIsReported) {
  Outcome o = RunIn("Dim c As New Counter(1)\nc.Hoard\nPrint \"done\"", {kRunPlugin});
  EXPECT_EQ(o.status, 0) << "a leak is a warning, not an error";
  EXPECT_EQ(o.out, "done\nMsgBox: Counter 1 gone\n");
  // The count is taken after c has been given back, hence 0 objects. The one string is the text
  // Hoard built and kept.
  EXPECT_EQ(o.err, "live: 0 objects, 1 strings, 0 locks\n");
}

// A program that calls every member the seven plug-ins register, reads and
// assigns every property and assignable member, with a neutral value of each
// parameter's type (a variable for a byref one), runs to its end, leaves
// nothing live and makes the host notice no misuse: the dialect reaches the
// whole surface.
TEST(RunProgram, ReachesEveryRegisteredMember) {
  // This test does not go through RunIn because it reads the host's registrations to write the
  // program, then runs the program in that same host.
  ref::Host host;
  for (const std::string& dll : Plugins({"gyre", "census", "veil", "casement", "lattice",
                                         "tidings", "orchard"}))
    ASSERT_TRUE(host.Load(ref::WindowsPath(dll)));
  // The literals carry the parameter's type, 0.0 rather than 0 for the floating types, because
  // argument types take part in choosing an overload. Types not listed, objects among them, get
  // Nil.
  auto neutral = [](ref::Type t) -> std::string {
    switch (t) {
      case ref::Type::Integer: return "0";
      case ref::Type::Boolean: return "False";
      case ref::Type::Single:
      case ref::Type::Double: return "0.0";
      case ref::Type::Color: return "&c000000";
      case ref::Type::String: return "\"\"";
      default: return "Nil";
    }
  };
  // An object is printed as whether it is Nil, so the line does not depend on its class having a
  // text form.
  auto shown = [](ref::Type t, const std::string& e) {
    return "Print " + e + (t == ref::Type::Object ? " Is Nil" : "") + "\n";
  };
  std::string program;
  int variables = 0, members = 0;
  // Appends the lines for one member. A byref parameter needs a variable, so its Dim goes into the
  // program before the line with the call, and the running number keeps names apart. A member
  // Bump(byref n as integer, x as integer) on r1 would give "Dim v1 As integer" and then
  // "r1.Bump(v1, 0)".
  auto call = [&](const std::string& receiver, const ref::MethodRecord& m) {
    std::string args;
    for (const ref::Param& p : m.parsed.params) {
      std::string arg = neutral(p.type);
      if (p.byref) {
        arg = "v" + std::to_string(++variables);
        program += "Dim " + arg + " As " + p.typeName + "\n";
      }
      args += (args.empty() ? "" : ", ") + arg;
    }
    std::string e = receiver + m.parsed.name + (args.empty() ? "" : "(" + args + ")");
    // A member without a result can only be a statement; one with a result is printed. If it is
    // assignable, the same expression, arguments included, is then assigned a neutral value, so it
    // is read before it is written.
    program += m.parsed.result == ref::Type::None ? e + "\n" : shown(m.parsed.result, e);
    if (m.setter) program += e + " = " + neutral(m.parsed.result) + "\n";
    ++members;
  };
  int receivers = 0;
  // Classes are called through a variable made for them, modules through their name, and for other
  // registrations the receiver stays empty, so their members are called by bare name.
  for (const ref::Registration& r : host.Registrations()) {
    std::string receiver;
    if (r.IsClassLike()) {
      receiver = "r" + std::to_string(++receivers);
      // These four kinds are obtained through the dialect's own functions or App; any other class
      // is made with New. The name is lowered first, so its letter case does not matter.
      std::string kind = ref::Lower(r.name), make;
      if (kind == "picture") make = "NewPicture(4, 3)";
      else if (kind == "window") make = "NewWindow";
      else if (kind == "folderitem") make = "GetFolderItem(\".\")";
      else if (kind == "application") make = "App";
      else make = "New " + r.name;
      // The first Constructor that has parameters replaces the plain New. Only its first parameter
      // is given a value, so this suits constructors that take one argument. The test for 'N'
      // leaves App and GetFolderItem as they are.
      for (const ref::MethodRecord& m : r.methods)
        if (m.parsed.name == "Constructor" && !m.parsed.params.empty() && make[0] == 'N') {
          make = "New " + r.name + "(" + neutral(m.parsed.params[0].type) + ")";
          break;
        }
      program += "Dim " + receiver + " As " + r.name + " = " + make + "\n";
      receiver += ".";
    } else if (r.kind == ref::RegistrationKind::Module) {
      receiver = r.name + ".";
    }
    for (const ref::PropertyRecord& p : r.properties) {
      ref::Type t = ref::TypeFromName(p.type);
      program += shown(t, receiver + p.name);
      if (p.setter) program += receiver + p.name + " = " + neutral(t) + "\n";
      ++members;
    }
    for (const ref::MethodRecord& m : r.methods) call(receiver, m);
  }
  // Without this, a host that reported no registrations would give an empty program, which would
  // pass having checked nothing.
  ASSERT_GT(members, 500);
  std::ostringstream out, err;
  int status = ref::basic::RunProgram(host, "every.bas", program, out, err);
  EXPECT_EQ(status, 0) << err.str();
  EXPECT_EQ(err.str(), "");
  for (const std::string& e : host.Errors()) ADD_FAILURE() << "host noticed: " << e;
}

// Each example of docs/dialect.md, a ```basic block, runs with the seven
// plug-ins in debug mode and prints the block that follows it; where the
// text between the two says "gives", that block is what standard error gets.
TEST(RunProgram, DialectExamplesDoWhatTheDocumentationSays) {
  std::ifstream file(SOURCE_DIR "/docs/dialect.md");
  ASSERT_TRUE(file) << "cannot read docs/dialect.md";
  // before holds the prose between the previous block and this one, where the word "gives" is
  // looked for later.
  struct Fence {
    std::string info, text, before;
  };
  std::vector<Fence> fences;
  std::string line, between;
  bool inside = false;
  while (std::getline(file, line)) {
    // The same mark opens and closes a block, so inside flips each time. The prose is stored with
    // an opening mark before it is cleared, and the clearing at both marks keeps one block's prose
    // from running into the next. The info must be exactly "basic" for a block to count as an
    // example.
    if (line.rfind("```", 0) == 0) {
      if (!inside) fences.push_back(Fence{line.substr(3), "", between});
      between.clear();
      inside = !inside;
    } else if (inside) {
      fences.back().text += line + "\n";
    } else {
      between += line + "\n";
    }
  }
  std::vector<std::string> all = Plugins({"gyre", "census", "veil", "casement", "lattice",
                                          "tidings", "orchard"});
  int examples = 0;
  // Each example is paired with the block right after it, so the last block is never taken as an
  // example. The output blocks are passed over because their info is not "basic".
  for (size_t i = 0; i + 1 < fences.size(); ++i) {
    if (fences[i].info != "basic") continue;
    ++examples;
    SCOPED_TRACE(fences[i].text);
    ref::HostOptions options;
    options.debugMode = true;
    ref::Host host(options);
    for (const std::string& dll : all) ASSERT_TRUE(host.Load(ref::WindowsPath(dll)));
    std::ostringstream out, err;
    int status = ref::basic::RunProgram(host, "example.bas", fences[i].text, out, err);
    // The whole text between the two blocks is searched, so using "gives" there in any sense turns
    // the example into one that must fail with status 1. What it printed before the error is not
    // compared.
    if (fences[i + 1].before.find("gives") != std::string::npos) {
      EXPECT_EQ(status, 1);
      EXPECT_EQ(err.str(), fences[i + 1].text);
    } else {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(err.str(), "");
      EXPECT_EQ(out.str(), fences[i + 1].text);
    }
  }
  // A changed fence style or info word would leave the loop with nothing to run, and the test
  // would pass; this lower bound prevents that.
  EXPECT_GT(examples, 10) << "the examples were not found";
}

}  // namespace
