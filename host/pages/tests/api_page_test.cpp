// The page writer: what it refuses, and what it finds a Mac-only member
// answers by calling it.
#include "host/pages/page.h"
#include "host/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "host/host.h"

namespace {

namespace fs = std::filesystem;

// A folder of descriptions and examples made for one case, removed after it.
class SourceFolder {
 public:
  // The folder's path is the same on every run for a given name, so whatever an interrupted run
  // left there is deleted first; a stale example would otherwise count as one of the case's own.
  // Two folders alive at once need different names, since the second constructor would empty the
  // first.
  explicit SourceFolder(const std::string& name)
      : root_(fs::temp_directory_path() / ("api_page_test_" + name)) {
    // Removing a folder that does not exist is no error. Any other failure throws here, and the
    // case ends before it can read old files.
    fs::remove_all(root_);
    // The examples folder exists even when a case writes no example, but its subfolder for the
    // plug-in does not until Write makes it.
    fs::create_directories(root_ / "examples");
  }
  // The error_code form is needed because a destructor must not throw: a file that cannot be
  // deleted would otherwise end the whole test program instead of leaving a folder behind.
  ~SourceFolder() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // The path is relative to the root, as in "examples/veil/shown.bas", and missing folders on the
  // way are created. A file already there is replaced.
  void Write(const std::string& relative, const std::string& text) {
    fs::path path = root_ / relative;
    fs::create_directories(path.parent_path());
    // Binary mode keeps each "\n" a single byte on Windows too. The stream is a temporary, so it
    // is flushed and closed at the end of this statement and the page writer can read the file at
    // once.
    std::ofstream(path, std::ios::binary) << text;
  }
  // The order matters, as the braces fill the fields by position: the folder of the descriptions
  // first, then the folder that holds one subfolder of examples per plug-in.
  ref::pages::PageSources Sources() const { return {root_.string(), (root_ / "examples").string()}; }

 private:
  fs::path root_;
};

// Loads the DLL into the caller's host, which stays the caller's; the pointer returned is to that
// same object. PLUGIN_DIR must be a string literal, because it is joined to "/" by the compiler. A
// failed load is recorded with its message but does not stop the test, since a fatal assertion
// cannot be used in a function that returns a value.
ref::Host* LoadedHost(ref::Host& host, const std::string& plugin) {
  std::string error;
  EXPECT_TRUE(host.Load(ref::WindowsPath(PLUGIN_DIR "/" + plugin), &error)) << error;
  return &host;
}

// Veil's four members, each described, and one example shown.
const char kVeil[] =
    "Intro.\n\n## window\n\nWindows.\n\n"
    "### TransparencyXKZ as single\n\nOpacity.\n\n{{example shown.bas}}\n\n"
    "### SetTransparencyXKZ(value as integer) as boolean\n\nLevel.\n\n"
    "### ClearTransparencyXKZ\n\nOpaque.\n\n"
    "### MakeTransparentXKZ as boolean\n\nLayered.\n";
// The smallest well-formed example: the plug-ins, a caption, one program line, the output marker
// and one line of output. The malformed ones below each lack or misplace one of these.
const char kExample[] = "' plugins: veil\n' Caption.\nPrint 1\n' Output:\n' 1\n";

// Changes the first occurrence only and works on its own copy, so kVeil stays as it is for the
// next case.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  // A text that is not found fails the test. Without this, a case whose wording no longer matches
  // kVeil would quietly run on the unchanged descriptions.
  EXPECT_NE(at, std::string::npos) << from;
  // string::replace throws when the position is npos, so a missing text is returned unchanged
  // after the failure above.
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// One malformed set of sources and the refusal it must bring. Apart from its one defect a case is
// kept well formed, so that no other check answers first.
struct Refusal {
  // Names the case in the failure messages; it is not compared with anything.
  const char* what;
  std::string description;
  std::map<std::string, std::string> examples;  // file name in examples/veil -> text
  const char* message;                          // part of the one-line message
  // Empty means that no reports.json is written. The default lets the cases without reports leave
  // it out.
  std::string reports = "";                     // reports.json beside the descriptions
};

// Each case must make ApiPage answer false with the expected message. A new case needs only a new
// row in the table.
TEST(ApiPage, RefusesDescriptionsThatDisagreeWithTheRecords) {
  const std::map<std::string, std::string> shown = {{"shown.bas", kExample}};
  const Refusal cases[] = {
      {"a member without a description",
       Replaced(kVeil, "### ClearTransparencyXKZ\n\nOpaque.\n\n", ""), shown,
       "veil.md: no description of window member \"ClearTransparencyXKZ\""},
      {"a description of no member", std::string(kVeil) + "\n### FadeXKZ as boolean\n\nFades.\n",
       shown, "veil.md:25: window has no registered member \"FadeXKZ as boolean\""},
      {"an owner that is not registered", std::string(kVeil) + "\n## Picture\n\nPictures.\n", shown,
       "veil.md:25: veil.dll registers no class, extension or module \"Picture\""},
      {"a registered owner without a description", "Intro.\n", shown,
       "veil.md: no description of window, which veil.dll registers"},
      {"a member described twice", std::string(kVeil) + "\n### ClearTransparencyXKZ\n\nAgain.\n",
       shown, "veil.md:25: a second description of window member \"ClearTransparencyXKZ\""},
      {"an empty description", Replaced(kVeil, "Opaque.", ""), shown,
       "the description of window member \"ClearTransparencyXKZ\" is empty"},
      {"a Mac-only owner without its paragraph",
       Replaced(kVeil, "## window\n\nWindows.", "## window (Mac only)"), shown,
       "veil.md:3: window is Mac-only: say in a paragraph what it is for"},
      {"an example that is not there", kVeil, {}, "veil.md:7: no example shown.bas in "},
      {"an example shown nowhere",
       kVeil,
       {{"shown.bas", kExample}, {"other.bas", kExample}},
       "other.bas: shown nowhere (no {{example other.bas}} in "},
      {"an example without its output",
       kVeil,
       {{"shown.bas", "' plugins: veil\nPrint 1\n"}},
       "shown.bas: no \"' Output:\" block"},
      {"an example that names no plug-in",
       kVeil,
       {{"shown.bas", "Print 1\n' Output:\n' 1\n"}},
       "shown.bas: the first line must name the plug-ins it loads"},
      {"program lines after the output",
       kVeil,
       {{"shown.bas", "' plugins: veil\n' Output:\n' 1\nPrint 1\n"}},
       "shown.bas:4: only output lines (' TEXT) may follow \"' Output:\""},
      {"captured reports without their results",
       Replaced(kVeil, "Intro.", "{{windows-reports reports.json}}"), shown,
       "reports.json: not a {\"versions\": ", R"({"versions": [{"mode": "win7"}]})"},
      {"a field that is no parameter",
       Replaced(kVeil, "Level.", "- value: 0 to 255\n- level: 0 to 255\n\nLevel."), shown,
       "veil.md:13: \"- level: 0 to 255\" is no field: give a parameter, Result or See also"},
      {"a See also of no member",
       Replaced(kVeil, "Opaque.", "- See also: FadeXKZ\n\nOpaque."), shown,
       "veil.md:17: See also names \"FadeXKZ\", which is no member or owner of veil.dll"},
      {"a captured answer without its member's name",
       Replaced(kVeil, "Intro.", "{{windows-reports reports.json}}"), shown,
       "reports.json: not a {\"versions\": ",
       R"({"versions": [{"mode": "win7", "report": {"results": [{"owner": "M"}]}}]})"},
  };
  // Counted up before use, so the folders are api_page_test_refusal1, refusal2 and so on, and no
  // case sees another's files.
  int n = 0;
  for (const Refusal& c : cases) {
    SourceFolder folder("refusal" + std::to_string(++n));
    folder.Write("veil.md", c.description);
    // The subfolder is the DLL's name without its extension. With an empty map it is not created
    // at all, which is the case of an example that is not there.
    for (const auto& [name, text] : c.examples) folder.Write("examples/veil/" + name, text);
    if (!c.reports.empty()) folder.Write("reports.json", c.reports);
    ref::Host host;
    LoadedHost(host, "veil.dll");
    std::string page, error;
    EXPECT_FALSE(ref::pages::ApiPage(host, "veil.dll", folder.Sources(), &page, &error)) << c.what;
    // Only a part is compared, because the full message can hold the path of the temporary folder,
    // which differs between machines.
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": the message is: " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << c.what << ": not one line: " << error;
  }
}

// A member that one version's report lacks: each answer stays in its own
// version's row, and the row without one shows "-".
TEST(ApiPage, CapturedReportsKeepEachAnswerInItsVersionsRow) {
  SourceFolder folder("reports");
  folder.Write("veil.md", Replaced(kVeil, "Intro.", "{{windows-reports reports.json}}"));
  folder.Write("examples/veil/shown.bas", kExample);
  // A answers 1 in both versions, while B is in the win10 report alone. If answers were gathered
  // by position instead of by version, B's 2 would slip into the win7 row.
  folder.Write("reports.json", R"({"versions": [
      {"mode": "win7", "report": {"results": [
          {"owner": "M", "member": "A", "result": {"type": "integer", "value": 1}}]}},
      {"mode": "win10", "report": {"results": [
          {"owner": "M", "member": "A", "result": {"type": "integer", "value": 1}},
          {"owner": "M", "member": "B", "result": {"type": "integer", "value": 2}}]}}]})");
  ref::Host host;
  LoadedHost(host, "veil.dll");
  std::string page, error;
  ASSERT_TRUE(ref::pages::ApiPage(host, "veil.dll", folder.Sources(), &page, &error)) << error;
  // Versions that agree share one row, without naming the versions.
  EXPECT_NE(page.find("| `A` | 1 |\n"), std::string::npos) << page;
  EXPECT_NE(page.find("| Windows version Wine reported | `B` |\n|---|---|\n| win7 | - |\n"
                      "| win10 | 2 |\n"),
            std::string::npos)
      << page;
}

// Follows one set of sources through the whole page: links, index, headings, fields, example, and
// the answer found by calling a member.
TEST(ApiPage, MergesDescriptionsExamplesAndMacOnlyAnswers) {
  SourceFolder folder("merge");
  // The member keeps its heading but loses its text. That is allowed for a Mac-only member, unlike
  // the empty description refused above, since its entry can be made from what the call answers.
  std::string description = Replaced(kVeil, "### ClearTransparencyXKZ\n\nOpaque.",
                                     "### ClearTransparencyXKZ (Mac only)");
  description = Replaced(description, "Intro.",
                         "Intro: ![a picture](../api/images/p.png), [a page](../api/a.md), "
                         "[this page](../api/veil.md#window).");
  // Covers the three ways this text is taken apart. The indented line joins its field, giving "a
  // level, 0 to 255". The See also moves to the end of the entry, with the member's name turned
  // into a link. "Level." becomes the summary above the fields and "More." the prose below them.
  description = Replaced(description, "Level.",
                         "- value: a level,\n  0 to 255\n"
                         "- See also: TransparencyXKZ, [another](../api/a.md#b)\n\n"
                         "Level. More.");
  folder.Write("veil.md", description);
  folder.Write("examples/veil/shown.bas", kExample);
  ref::Host host;
  LoadedHost(host, "veil.dll");
  std::string page, error;
  ASSERT_TRUE(ref::pages::ApiPage(host, "veil.dll", folder.Sources(), &page, &error)) << error;
  // Pieces of the page that must appear word for word, blank lines included, since these decide
  // how the Markdown is read.
  const char* const parts[] = {
      "# veil.dll\n\n[All API pages](README.md) · ",
      // links that resolve from the descriptions, as they resolve from the page
      ("(../dialect.md)\n\nIntro: ![a picture](images/p.png), [a page](a.md), "
       "[this page](#window).\n\n"
       "## <a id=\"quick-start\"></a>Quick start\n\n"),
      "registers 4 members of the host's `window` class;",
      "## <a id=\"versions\"></a>Versions\n\n- Plug-in version: 1.0.0",
      // the index: the working members, then the Mac-only ones folded
      ("- [window](#window): Members added to the host's `window` class.\n"
       "  - [`TransparencyXKZ as single`](#window-transparencyxkz): Opacity.\n"
       "  - [`SetTransparencyXKZ(value as integer) as boolean`](#window-settransparencyxkz): "
       "Level.\n"
       "  - [`MakeTransparentXKZ as boolean`](#window-maketransparentxkz): Layered.\n\n"
       "<details>\n<summary>Mac-only members: 1, each with its answer on Windows</summary>\n\n"
       "- [window](#window): Members added to the host's `window` class.\n"
       "  - [`ClearTransparencyXKZ`](#window-cleartransparencyxkz): Mac only. On Windows it does "
       "nothing.\n\n</details>\n"),
      "## <a id=\"window\"></a>window\n\nMembers added to the host's `window` class.\n\nWindows.\n\n",
      ("### <a id=\"window-transparencyxkz\"></a>`TransparencyXKZ as single`\n\nOpacity.\n\n"
       "- Result (`single`), assignable.\n\n"
       "Example [`shown.bas`](../examples/veil/shown.bas), run with `veil.dll`: Caption.\n\n"
       "```\nPrint 1\n```\n\nOutput:\n\n```\n1\n```\n"),
      ("### <a id=\"window-settransparencyxkz\"></a>`SetTransparencyXKZ(value as integer) as "
       "boolean`\n\nLevel.\n\n- Parameter `value` (`integer`): a level, 0 to 255\n"
       "- Result (`boolean`).\n\nMore.\n\nSee also: [`TransparencyXKZ`](#window-transparencyxkz), "
       "[another](a.md#b).\n"),
      "### <a id=\"window-maketransparentxkz\"></a>`MakeTransparentXKZ as boolean`\n\nLayered.\n",
      "Mac-only members, with what each answers on Windows:\n\n- <a id=\"window-cleartransparencyxkz\">"
      "</a>`ClearTransparencyXKZ`: does nothing.\n",
  };
  // Each search starts at the top of the page, so the order of the pieces among themselves is not
  // tested, only the order within a piece.
  for (const char* part : parts)
    EXPECT_NE(page.find(part), std::string::npos) << part << "\nin:\n" << page;
  EXPECT_EQ(page.find("### `ClearTransparencyXKZ`"), std::string::npos) << page;
}

// A link as it resolves from the descriptions is the page's wherever the
// descriptions put it: a member's summary too, in its heading's text, in the
// index and in the list of Mac-only members.
TEST(ApiPage, MakesEveryLinkOfTheDescriptionsThePages) {
  SourceFolder folder("summary-links");
  std::string description =
      Replaced(kVeil, "Layered.", "Layered, see [a page](../api/a.md#b) and [here](../api/veil.md#window).");
  // Here the Mac-only member does have a text, so its line in the list opens with "Opaque" and not
  // with an answer found by calling it.
  description = Replaced(description, "### ClearTransparencyXKZ\n\nOpaque.",
                         "### ClearTransparencyXKZ (Mac only)\n\nOpaque, see [a page](../api/a.md).");
  folder.Write("veil.md", description);
  folder.Write("examples/veil/shown.bas", kExample);
  ref::Host host;
  LoadedHost(host, "veil.dll");
  std::string page, error;
  ASSERT_TRUE(ref::pages::ApiPage(host, "veil.dll", folder.Sources(), &page, &error)) << error;
  // Covers places not named below. Links to "../examples/" and "../dialect.md" are rightly
  // relative to the page and do not match this text.
  EXPECT_EQ(page.find("../api/"), std::string::npos) << page;
  EXPECT_NE(page.find("(#window-maketransparentxkz): Layered, see [a page](a.md#b) and "
                      "[here](#window).\n"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("`MakeTransparentXKZ as boolean`\n\nLayered, see [a page](a.md#b) and "
                      "[here](#window).\n"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("`ClearTransparencyXKZ`: Opaque, see [a page](a.md)."), std::string::npos)
      << page;
}

// An example's program and what it prints, in blocks of their own: an empty
// line printed ("'" or a blank line) stays in its place, blank lines after
// the last are no output.
TEST(ApiPage, ShowsAnExamplesOutputApartFromItsProgram) {
  SourceFolder folder("output");
  folder.Write("veil.md", kVeil);
  // The program prints five lines: a, an empty one, b, an empty one, c. The output block writes
  // the first empty line as a lone "'" and the second as a blank line, and both must come out the
  // same. The blank line after "' c" must be dropped, and the blank line inside the program must
  // stay.
  folder.Write("examples/veil/shown.bas",
               "' plugins: veil\n' Caption.\nPrint \"a\"\nPrint \"\"\n\nPrint \"b\"\n"
               "Print \"\"\nPrint \"c\"\n' Output:\n' a\n'\n' b\n\n' c\n\n");
  ref::Host host;
  LoadedHost(host, "veil.dll");
  std::string page, error;
  ASSERT_TRUE(ref::pages::ApiPage(host, "veil.dll", folder.Sources(), &page, &error)) << error;
  EXPECT_NE(page.find("Caption.\n\n```\nPrint \"a\"\nPrint \"\"\n\nPrint \"b\"\nPrint \"\"\n"
                      "Print \"c\"\n```\n\nOutput:\n\n```\na\n\nb\n\nc\n```\n"),
            std::string::npos)
      << page;
}

// A text answer is shown as a program writes it, in a code span, so that
// the HTML keeps its spaces: two in a row, and around a backtick.
TEST(ApiPage, CapturedTextsKeepEverySpace) {
  SourceFolder folder("report-texts");
  folder.Write("veil.md", Replaced(kVeil, "Intro.", "{{windows-reports reports.json}}"));
  folder.Write("examples/veil/shown.bas", kExample);
  // The raw string needs the delimiter json because the text holds a parenthesis followed by a
  // quote, in "(Build 1)", which would end a plain R"( string there.
  folder.Write("reports.json", R"json({"versions": [{"mode": "win98", "report": {"results": [
      {"owner": "M", "member": "S", "result": {"type": "string",
       "value": {"text": "Windows 98  A  (Build 1)", "hex": "", "encoding": 1536}}},
      {"owner": "M", "member": "T", "result": {"type": "string",
       "value": {"text": "a ` b", "hex": "", "encoding": 1536}}}]}}]})json");
  ref::Host host;
  LoadedHost(host, "veil.dll");
  std::string page, error;
  ASSERT_TRUE(ref::pages::ApiPage(host, "veil.dll", folder.Sources(), &page, &error)) << error;
  EXPECT_NE(page.find("| `S` | `\"Windows 98  A  (Build 1)\"` |\n"), std::string::npos) << page;
  // The value holds a backtick, which would close a span opened with one, so the span is fenced
  // with two.
  EXPECT_NE(page.find("| `T` | ``\"a ` b\"`` |\n"), std::string::npos) << page;
}

// Every owner of a DLL marked Mac-only, so that every member is listed with
// what calling it answers.
std::string AllMacOnly(const ref::Host& host, const std::string& plugin) {
  // Reads the registrations, so the plug-in must be loaded into the host before this is called;
  // otherwise only the intro comes back. For veil.dll the result is the intro and one section for
  // window.
  std::string text = "Intro.\n";
  // Methods registered outside an owner share one section. The flag collects them, so the heading
  // is written once after the loop however many there are.
  bool globals = false;
  for (const ref::Registration& r : host.Registrations()) {
    if (r.plugin != plugin) continue;
    if (r.kind == ref::RegistrationKind::Method)
      globals = true;
    else
      text += "\n## " + r.name + " (Mac only)\n\nWhat it is for.\n";
  }
  // The sentence under the heading is required: a Mac-only owner without a paragraph is refused,
  // as the cases above show.
  if (globals) text += "\n## Global methods (Mac only)\n\nWhat they are for.\n";
  return text;
}

// An owner whose members are all Mac-only is listed in the folded group
// alone, each member once.
TEST(ApiPage, IndexesAMacOnlyOwnerInTheFoldedGroupAlone) {
  SourceFolder folder("mac-only-owner");
  ref::Host host;
  LoadedHost(host, "veil.dll");
  // Written after the load, unlike in the tests above, because the text is built from what the DLL
  // registered.
  folder.Write("veil.md", AllMacOnly(host, "veil.dll"));
  std::string page, error;
  ASSERT_TRUE(ref::pages::ApiPage(host, "veil.dll", folder.Sources(), &page, &error)) << error;
  size_t index = page.find("## <a id=\"members\"></a>Members");
  // The space in the pattern keeps it from stopping at a "###" heading. If no section follows, end
  // is npos and substr takes the rest of the page.
  size_t end = page.find("\n## ", index + 1);
  // Must come before substr, which throws when its start lies beyond the text.
  ASSERT_NE(index, std::string::npos) << page;
  std::string text = page.substr(index, end - index);
  // The index's opening sentence runs straight into the folded group, which proves that nothing is
  // listed outside it.
  EXPECT_NE(text.find("found by calling it.\n\n<details>\n<summary>Mac-only members: 4, each "
                      "with its answer on Windows</summary>\n\n- [window](#window)"),
            std::string::npos)
      << text;
  for (const char* id : {"window-transparencyxkz", "window-settransparencyxkz",
                         "window-cleartransparencyxkz", "window-maketransparentxkz"}) {
    // The closing parenthesis makes the match exact, so a longer anchor that begins with the same
    // id is not counted.
    std::string link = std::string("](#") + id + ")";
    size_t at = text.find(link);
    EXPECT_NE(at, std::string::npos) << id << " in:\n" << text;
    EXPECT_EQ(text.find(link, at + 1), std::string::npos) << id << " twice in:\n" << text;
  }
  // The first and last occurrence are the same, so the owner is listed once.
  EXPECT_EQ(text.find("- [window]"), text.rfind("- [window]")) << text;
}

// A text that the page of one DLL must hold. The plugin is the DLL's file name and also the key
// under which its page is kept.
struct Answer {
  const char* plugin;
  // In the first table this is a list line beginning with "- ". The check skips those two
  // characters and puts "</a>" in their place, so "- `Create`: ..." is looked for as
  // "</a>`Create`: ...". In the table of anchors the text is looked for as it stands.
  const char* line;
};

TEST(ApiPage, StatesWhatEachMacOnlyMemberAnswersByCallingIt) {
  const Answer cases[] = {
      // results
      {"lattice.dll", "- `Compare(other as CFStringXKZ) as integer`: answers `-2`.\n"},
      {"lattice.dll",
       "- `NewCFAbsoluteTimeXKZ(time as double) as CFAbsoluteTimeXKZ`: answers a new "
       "`CFAbsoluteTimeXKZ`.\n"},
      {"census.dll", "- `MacVRAMSize as integer`: answers `0`.\n"},
      {"casement.dll", "- `RemoveWindowProxyIconXKZ`: does nothing.\n"},
      // what a method changes in its object, also when it was that already
      {"tidings.dll",
       "- `AddKey(keycode as integer, keymodifier as integer, hotkeysignature as integer, hotkeyid "
       "as integer)`: sets `LastError` to `-1`.\n"},
      {"tidings.dll", "- `Create`: sets `Lasterror` to `-1`.\n"},
      {"lattice.dll",
       "- `CopyAppBooleanValue(Key as CFStringXKZ, ApplicationID as CFStringXKZ) as boolean`: "
       "answers `False` and sets `KeyExistsAndHasValidFormat` to `False`.\n"},
      {"orchard.dll", "- `Unsubscribe`: sets `Lasterror` to `-1`.\n"},
      // properties: the value when new, and whether an assignment sticks
      {"tidings.dll",
       "- `Period as Integer` (property, assignable, group \"Status\"): reads `1000` when new; "
       "keeps what is assigned.\n"},
      {"tidings.dll",
       "- `PeriodSeconds as Double` (property, assignable, group \"Status\"): reads `1.0` when "
       "new; keeps what is assigned.\n"},
      {"tidings.dll",
       "- `Available as Boolean` (property, read-only, group \"Status\"): reads `False`.\n"},
      // read-only, but a method of its class changes it
      {"tidings.dll",
       "- `LastError as Integer` (property, read-only, group \"\"): reads `0` when new.\n"},
      {"tidings.dll",
       "- `MouseX as Single` (property, assignable, group \"Mouse\"): reads `0.0` when new; keeps "
       "what is assigned.\n"},
      {"tidings.dll",
       "- `TabletPoint as CarbonEventsTabletPointXKZ` (property, assignable, group \"Tablet\"): "
       "reads `Nil` when new; keeps what is assigned.\n"},
      {"orchard.dll",
       "- `PathString as String` (property, assignable): reads `\"\"` when new; keeps what is "
       "assigned.\n"},
      // assignable members that ignore what is assigned
      {"casement.dll",
       "- `IsMetalWindowXKZ as Boolean` (assignable): answers `False`; assigning changes "
       "nothing.\n"},
      {"orchard.dll",
       "- `AlternateTitleXKZ as string` (assignable): answers `\"\"`; assigning changes "
       "nothing.\n"},
      {"casement.dll",
       "- `WindowProxyIconFileXKZ as folderitem` (assignable): answers `Nil`; assigning changes "
       "nothing.\n"},
      // ... also one that takes parameters: the setter gets the value alone
      {"lattice.dll",
       "- `Characters(pos as integer,len as integer) as string` (assignable): answers `\"\"`; "
       "assigning changes nothing.\n"},
  };
  // Pages by DLL name. Each is made once, with its members called, and then searched for many
  // lines.
  std::map<std::string, std::string> pages;
  // A DLL named in either table below or above must be listed here, or its lookup finds an empty
  // page and fails. gyre.dll is here for the anchors alone.
  for (const char* plugin :
       {"lattice.dll", "census.dll", "casement.dll", "tidings.dll", "orchard.dll", "gyre.dll"}) {
    // A host for each DLL keeps its live objects and errors apart from those of the others, so a
    // failure below points to one DLL.
    ref::Host host;
    LoadedHost(host, plugin);
    SourceFolder folder("answers");
    // The descriptions are named after the DLL without its extension: "lattice.dll" gives
    // "lattice.md".
    std::string stem = std::string(plugin).substr(0, std::string(plugin).find('.'));
    folder.Write(stem + ".md", AllMacOnly(host, plugin));
    // Taken after loading, so what the DLL itself keeps alive is part of the baseline and only
    // what the page writer leaves is measured.
    ref::LiveCounts before = host.Live();
    std::string error;
    // Fatal, since without a page every line looked for later would be reported as missing too.
    ASSERT_TRUE(ref::pages::ApiPage(host, plugin, folder.Sources(), &pages[plugin], &error)) << error;
    // Writing the page creates objects and calls their methods, so all of them must have been
    // released by the time it returns.
    EXPECT_EQ(host.Live(), before) << "what calling the members of " << plugin << " left alive";
    // The message is built only when the check fails, so front() is not reached with an empty
    // list.
    EXPECT_TRUE(host.Errors().empty()) << plugin << ": " << host.Errors().front();
  }
  // Each line starts with the member's anchor: "- <a id="..."></a>`Decl`...".
  for (const Answer& c : cases)
    EXPECT_NE(pages[c.plugin].find("</a>" + std::string(c.line + 2)), std::string::npos)
        << c.plugin << " page lacks\n"
        << c.line;
  // Anchors by owner and name, whatever the declaration's wording: an
  // overload and an event get their own.
  const Answer anchors[] = {
      {"gyre.dll", "<a id=\"picture-clonexkz\"></a>`CloneXKZ as picture`"},
      {"gyre.dll", "<a id=\"picture-clonexkz-2\"></a>`CloneXKZ(width as integer, height as integer)"},
      {"tidings.dll", "<a id=\"carboneventstimerxkz-event-action\"></a>event `Action`"},
      {"tidings.dll", "](#carboneventstimerxkz-period): Mac only. On Windows it reads `1000`"},
  };
  // The second CloneXKZ gets "-2" after its name, and the event gets "event" before its own, which
  // keeps it apart from a member called Action.
  for (const Answer& c : anchors)
    EXPECT_NE(pages[c.plugin].find(c.line), std::string::npos) << c.plugin << " page lacks\n"
                                                               << c.line;
}

}  // namespace
