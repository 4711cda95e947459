/*
 * Writes the Markdown API page of one plug-in by joining its registration records with
 * hand-written descriptions and examples. ApiPage makes a PageWriter for a single Write, which
 * loads the sources, checks them with Match, works out anchors and summaries in Prepare, and then
 * sends the sections to out_ in page order. Without a descriptions folder, RecordsOnly lists the
 * records instead. The maps filled by Prepare are keyed by the addresses of the members in
 * owners_, so owners_ must stay unchanged from then on. A step that fails leaves its message in
 * the caller's error string and returns false, and the page is handed over only on success.
 */
#include "host/pages/page.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "host/pages/model.h"
#include "host/pages/answers.h"
#include "host/pages/sources.h"
#include "host/pages/text.h"

namespace ref::pages {
namespace {

// Every page links back to the index of the pages, and to the dialect the
// examples are written in.
const char kNavigation[] =
    "[All API pages](README.md) · [The host's dialect, as the examples use it](../dialect.md)";

// The example the quick start shows, when a plug-in has one.
const char kQuickStart[] = "quickstart.bas";

// Three words a, b, c with ".dll" read "a.dll, b.dll and c.dll", each as code. An empty list gives
// an empty text.
std::string JoinWords(const std::vector<std::string>& words, const std::string& suffix) {
  std::string text;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) text += i + 1 == words.size() ? " and " : ", ";
    text += Code(words[i] + suffix);
  }
  return text;
}

// The closing fences follow the program and the output directly, so both texts must end in a
// newline for the fence to stand on its own line.
std::string ExampleText(const Example& e, const std::string& stem) {
  std::string text = "Example [" + Code(e.name) + "](../examples/" + stem + "/" + e.name +
                     "), run with " + JoinWords(e.plugins, ".dll");
  for (const std::string& option : e.options)
    text += option == "--debug-mode" ? " in debug mode" : " with " + Code(option);
  text += e.caption.empty() ? ":\n\n" : ": " + e.caption + "\n";
  text += "```\n" + e.program + "```\n\n";
  return text + (e.output.empty() ? std::string("Output: none.\n")
                                  : "Output:\n\n```\n" + e.output + "```\n");
}

// Good for one Write: the stream, the maps and the shown marks of the examples are filled as it
// goes and never cleared.
class PageWriter {
 public:
  PageWriter(Host& host, const std::string& plugin, const PageSources& sources)
      : host_(host), plugin_(plugin), sources_(sources) {
    // "lattice.dll" gives "lattice", which names the description file and the examples folder. A
    // name without a dot is taken whole, since substr accepts npos as its length.
    stem_ = plugin.substr(0, plugin.rfind('.'));
  }

  bool Write(std::string* page, std::string* error) {
    // Both come before the first step that can fail: Match and Prepare work on owners_, and Fail
    // writes through error_.
    owners_ = OwnersOf(host_.Registrations(), plugin_);
    error_ = error;
    if (sources_.descriptions.empty()) return RecordsOnly(page);
    std::string path = sources_.descriptions + "/" + stem_ + ".md", content;
    std::string why;
    if (!ReadSource(path, &content, &why))
      return Fail(why + " (the descriptions of " + plugin_ + ")");
    if (!ParseDescriptions(path, content, &descriptions_, error)) return false;
    // Examples are optional, but without their folder an example line in the descriptions fails in
    // Expand, as there is none to find.
    if (!sources_.examples.empty() &&
        !ReadExamples(sources_.examples + "/" + stem_, &examples_, error))
      return false;
    // Has to pass before Prepare and WriteOwner, which use the section found for an owner without
    // testing it for null.
    if (!Match()) return false;

    // Comes before any output, because the index near the top already needs the anchors and
    // summaries of members that are written further down.
    if (!Prepare()) return false;

    out_ << "# " << plugin_ << "\n\n" << kNavigation << "\n\n";
    // What the plug-in is for: the first paragraph of the descriptions.
    std::vector<std::string> intro = SplitLines(descriptions_.intro);
    // The index of the first blank line, or the number of lines when there is none. With the lines
    // "A", "B", "", "C" it is 2: A and B open the page, and the rest becomes the overview.
    size_t firstBlank = std::find_if(intro.begin(), intro.end(), IsBlank) - intro.begin();
    if (!Expand(Join(intro, 0, firstBlank), Where(descriptions_.path, 1))) return false;
    if (!QuickStart()) return false;
    Versions();
    Index();
    std::string overview = Join(intro, firstBlank, intro.size());
    if (!overview.empty()) {
      out_ << "## " << Target("overview") << "Overview\n\n";
      if (!Expand(overview, Where(descriptions_.path, 1))) return false;
    }
    for (const Owner& o : owners_)
      if (!WriteOwner(o)) return false;
    // Checked last, when the quick start and the owners' texts have had their chance to mark
    // examples as shown. Together with the "shown twice" test in Expand, this means that each
    // example appears exactly once.
    for (const Example& e : examples_)
      if (!e.shown)
        return Fail(e.path + ": shown nowhere (no {{example " + e.name + "}} in " +
                    descriptions_.path + ")");
    // Links into the pages' own folder (../api/X, as they resolve from the
    // descriptions) made the page's, wherever the descriptions put them.
    *page = PageLinks(Finish(out_.str()), stem_);
    return true;
  }

 private:
  // Returns false in every case, so that a caller can report and leave in one statement.
  bool Fail(const std::string& message) {
    *error_ = message;
    return false;
  }

  // The sections end in blank lines of their own; this cuts the newlines at the end of the page to
  // one, so "x" with three newlines keeps one.
  static std::string Finish(std::string text) {
    while (text.size() > 1 && text[text.size() - 1] == '\n' && text[text.size() - 2] == '\n')
      text.pop_back();
    return text;
  }

  // Every owner and member described, every description about a registered
  // one.
  bool Match() {
    // Two passes: first the descriptions are held against the records, which catches misspelt or
    // outdated names, then the records against the descriptions, which catches members left out.
    // The first mismatch ends the check.
    const std::string& path = descriptions_.path;
    for (Section& s : descriptions_.sections) {
      Owner* owner = FindOwner(s.owner);
      if (owner == nullptr)
        return Fail(Where(path, s.line) + plugin_ + " registers no class, extension or module \"" +
                    s.owner + "\"");
      // The members of a Mac-only owner may go without descriptions, so the owner's own text has
      // to say something.
      if (s.macOnly && s.text.empty())
        return Fail(Where(path, s.line) + s.owner +
                    " is Mac-only: say in a paragraph what it is for");
      for (Entry& e : s.entries) {
        if (FindMember(*owner, e.key) == nullptr)
          return Fail(Where(path, e.line) + s.owner + " has no registered member \"" + e.key +
                      "\"");
        if (!e.macOnly && !s.macOnly && e.text.empty())
          return Fail(Where(path, e.line) + "the description of " + s.owner + " member \"" + e.key +
                      "\" is empty");
      }
    }
    for (const Owner& o : owners_) {
      const Section* s = FindSection(o.name);
      if (s == nullptr)
        return Fail(path + ": no description of " + o.name + ", which " + plugin_ + " registers");
      // Later code relies on this rule: a member without an entry can only belong to a Mac-only
      // section, and is then treated as Mac-only itself.
      if (s->macOnly) continue;
      for (const Member& m : o.members)
        if (FindEntry(*s, KeyOf(m)) == nullptr)
          return Fail(path + ": no description of " + o.name + " member \"" + KeyOf(m) + "\"");
    }
    return true;
  }

  // Looks at the descriptions, not at macOnly_, so a Mac-only section counts even when its owner
  // has no members.
  bool HasMacOnly() const {
    for (const Section& s : descriptions_.sections) {
      if (s.macOnly) return true;
      for (const Entry& e : s.entries)
        if (e.macOnly) return true;
    }
    return false;
  }

  Owner* FindOwner(const std::string& name) {
    for (Owner& o : owners_)
      if (o.name == name) return &o;
    return nullptr;
  }
  // Compares whole keys as KeyOf builds them, so a description must repeat the declaration
  // exactly, spaces and case included.
  static const Member* FindMember(const Owner& o, const std::string& key) {
    for (const Member& m : o.members)
      if (KeyOf(m) == key) return &m;
    return nullptr;
  }
  const Section* FindSection(const std::string& owner) const {
    for (const Section& s : descriptions_.sections)
      if (s.owner == owner) return &s;
    return nullptr;
  }
  static const Entry* FindEntry(const Section& s, const std::string& key) {
    for (const Entry& e : s.entries)
      if (e.key == key) return &e;
    return nullptr;
  }

  // Hand-written text, with its {{example NAME}} and {{windows-reports FILE}}
  // lines replaced by what they name.
  bool Expand(const std::string& text, const std::string& where) {
    // Goes line by line. A placeholder counts only at the very start of a line, and anything after
    // its closing braces is dropped.
    for (const std::string& line : SplitLines(text)) {
      if (!StartsWith(line, "{{")) {
        out_ << line << "\n";
        continue;
      }
      // For "{{example pic.bas}}" the closing braces are at 17, so 15 characters from 2 give the
      // words "example" and "pic.bas". Without closing braces the length becomes huge and substr
      // stops at the end of the line; the next test then rejects it.
      std::vector<std::string> words = Words(line.substr(2, line.find("}}") - 2));
      if (line.find("}}") == std::string::npos || words.size() != 2)
        return Fail(where + "cannot read \"" + line + "\"");
      if (words[0] == "example") {
        Example* e = FindExample(words[1]);
        if (e == nullptr)
          return Fail(where + "no example " + words[1] + " in " + sources_.examples + "/" + stem_);
        // The quick start's example counts as well: it is marked before the owners are written, so
        // naming it again in an owner's text fails here.
        if (e->shown) return Fail(where + "example " + words[1] + " is shown twice");
        e->shown = true;
        out_ << ExampleText(*e, stem_);
      } else if (words[0] == "windows-reports") {
        std::string table;
        // ReportsText gets the error string itself, so its message is passed on without one from
        // here.
        if (!ReportsText(sources_.descriptions + "/" + words[1], &table, error_)) return false;
        out_ << table;
      } else {
        return Fail(where + "unknown \"" + line + "\"");
      }
    }
    // A blank line closes the text, so that what follows starts a new paragraph; empty text adds
    // nothing.
    if (!text.empty()) out_ << "\n";
    return true;
  }

  Example* FindExample(const std::string& name) {
    for (Example& e : examples_)
      if (e.name == name) return &e;
    return nullptr;
  }

  // The record is null for the globals, and theirs is the one case that does not look at it.
  static std::string OwnerFacts(const Owner& o) {
    const Registration* r = o.record;
    switch (o.kind) {
      case OwnerKind::Class:
        return "Class. Super-class: " + (r->super ? Code(*r->super) : std::string("none")) +
               ". Instance data: " + std::to_string(r->dataSize) +
               (r->dataSize == 1 ? " byte" : " bytes") + ".";
      case OwnerKind::Extension:
        return "Members added to the host's " + Code(r->name) + " class.";
      case OwnerKind::Module:
        return "Module: its members are called as " + Code(r->name + ".Name") + ".";
      case OwnerKind::Globals:
        return "Called by name alone.";
    }
    return "";
  }

  // --- The top of the page

  // Install, load, one call: the example quickstart.bas, when there is one.
  bool QuickStart() {
    // Without the example, the section ends after the second step. It is written all the same, so
    // that the page always has its install and load steps.
    Example* e = FindExample(kQuickStart);
    // The plug-ins the quick start loads besides this one are installed with it.
    std::vector<std::string> with;
    if (e != nullptr)
      for (const std::string& p : e->plugins)
        if (p != stem_) with.push_back(p);
    out_ << "## " << Target("quick-start") << "Quick start\n\n"
         << "1. Install: copy " << Code(plugin_)
         << (with.empty() ? std::string() : " and " + JoinWords(with, ".dll"))
         << " from the archive's " << Code("plugins/") << " folder into the host's "
         << Code("Plugins") << " folder (beside the host program), with the host closed.\n"
         << "2. Load: start the host. It loads the DLL, which registers ";
    // One phrase per owner, in the order of owners_. The classes come first there, which the
    // shortening below depends on.
    std::vector<std::string> what;
    for (const Owner& o : owners_) {
      std::string n = std::to_string(o.members.size()) +
                       (o.members.size() == 1 ? " member" : " members");
      switch (o.kind) {
        case OwnerKind::Class: what.push_back("the class " + Code(o.name)); break;
        case OwnerKind::Extension:
          what.push_back(n + " of the host's " + Code(o.name) + " class");
          break;
        case OwnerKind::Module: what.push_back("the module " + Code(o.name)); break;
        case OwnerKind::Globals:
          what.push_back(std::to_string(o.members.size()) +
                         (o.members.size() == 1 ? " global method" : " global methods"));
          break;
      }
    }
    size_t classes = std::count_if(owners_.begin(), owners_.end(),
                                   [](const Owner& o) { return o.kind == OwnerKind::Class; });
    if (classes > 3) {  // too many to name here: the index names them
      // Drops the leading class phrases and puts their count in front. Five classes and a module X
      // become "5 classes and the module X".
      std::vector<std::string> rest(what.begin() + static_cast<std::ptrdiff_t>(classes), what.end());
      what = {std::to_string(classes) + " classes"};
      what.insert(what.end(), rest.begin(), rest.end());
    }
    // Joined by hand, since JoinWords would set each whole phrase as code.
    for (size_t i = 0; i < what.size(); ++i)
      out_ << (i == 0 ? "" : i + 1 == what.size() ? " and " : ", ") << what[i];
    out_ << "; every program can use them from then on.\n";
    if (e == nullptr) {
      out_ << "\n";
      return true;
    }
    // Marked here because this example does not pass through Expand; otherwise Write would report
    // it as shown nowhere.
    e->shown = true;
    out_ << "3. One call:\n\n" << ExampleText(*e, stem_) << "\n";
    return true;
  }

  // The plug-in's own version, and what it does for older hosts.
  void Versions() {
    PluginFile file = PluginFileOf(plugin_);
    // The count picks the wording of the notes on older hosts below. The globals have no record
    // and are passed over.
    size_t shared = 0;
    for (const Owner& o : owners_)
      if (o.record != nullptr) shared += o.record->sharedMethods.size();
    out_ << "## " << Target("versions") << "Versions\n\n";
    // The description is shown only beside a version number; a DLL with no version gets no line
    // for either.
    if (!file.version.empty()) out_ << "- Plug-in version: " << file.version;
    if (!file.version.empty() && !file.description.empty())
      out_ << " (its version resource calls it \"" << file.description << "\")";
    if (!file.version.empty()) out_ << ".\n";
    // The line is left out when the host has no interface version to give.
    if (std::optional<int32_t> v = host_.InterfaceVersion())
      out_ << "- Plug-in interface version: " << *v << ".\n";
    out_ << "- Hosts from 5.9 on read its method records as it writes them, 16 bytes each with "
            "their flags. For an older host, or one that does not say its version, each method "
            "list of its classes, extensions and modules is handed over as a copy in the older "
            "12-byte form, without flags.\n"
         << "- Hosts from 2006.04 on receive a class's shared methods with the class; an older "
            "host receives each as a global method named after its class and itself ("
         << Code("Class_Method") << "). " << Code(plugin_) << " registers "
         << (shared == 0 ? std::string("no shared methods, so this changes nothing for it")
                         : std::to_string(shared) + (shared == 1 ? " shared method" : " shared methods"))
         << ".\n"
         << "- What a program notices on an older host: "
         << (shared == 0 ? "nothing. Every member is called, answers and takes assignments as on "
                           "a newer host, the assignable ones included.\n\n"
                         : "every member but the shared methods is called, answers and takes "
                           "assignments as on a newer host; a shared method is called by its "
                           "global name.\n\n");
  }

  // Every owner, and under it every member with its summary: the members
  // that work on Windows first, then the Mac-only ones in a folded group,
  // each under its owner again.
  void Index() {
    out_ << "## " << Target("members") << "Members\n\n"
         << "Each declaration below is given exactly as " << Code(plugin_) << " registers it.";
    if (HasMacOnly())
      out_
          << " The Mac-only members stand for facilities of Mac OS X, so that one program runs on "
             "both systems; on Windows each answers the value listed with it, found by calling it.";
    out_ << "\n\n";
    size_t macOnly = 0;
    // Counts the members that Prepare put into the set, so the number in the folded group's
    // heading matches what IndexGroup lists there.
    for (const Owner& o : owners_)
      for (const Member& m : o.members) macOnly += macOnly_.count(&m);
    IndexGroup(false);
    // Without Mac-only members the folded group is not opened at all. This can happen even when
    // HasMacOnly is true, for a Mac-only owner with no members.
    if (macOnly == 0) return;
    out_ << "<details>\n<summary>Mac-only members: " << macOnly
         << ", each with its answer on Windows</summary>\n\n";
    IndexGroup(true);
    out_ << "</details>\n\n";
  }

  // The owners with members of the one kind, each with those members; an
  // owner without members is listed with the working ones.
  void IndexGroup(bool macOnly) {
    // Called twice, once per kind. An owner that has members of both kinds is therefore listed in
    // both groups.
    bool any = false;
    for (const Owner& o : owners_) {
      std::vector<const Member*> members;
      for (const Member& m : o.members)
        if (macOnly_.count(&m) == static_cast<size_t>(macOnly)) members.push_back(&m);
      // An owner with nothing of this kind is passed over. The exception is an owner with no
      // members at all, which is listed once, in the group that works on Windows.
      if (members.empty() && (macOnly || !o.members.empty())) continue;
      any = true;
      out_ << "- [" << o.name << "](#" << ownerIds_[o.name] << "): " << OwnerFacts(o) << "\n";
      for (const Member* m : members) {
        out_ << "  - [" << MemberText(*m) << "](#" << memberIds_[m] << ")";
        std::string summary = summaries_[m];
        if (!summary.empty()) out_ << ": " << summary;
        out_ << "\n";
      }
    }
    // The blank line ends the Markdown list; a group that listed nothing writes nothing.
    if (any) out_ << "\n";
  }

  // --- Members

  // An anchor that a link can name: the id goes before the heading's text.
  static std::string Target(const std::string& id) { return "<a id=\"" + id + "\"></a>"; }

  // Stable anchors: the owner's name, and the owner's with the member's name
  // (not its declaration, whose wording may change); a second member of one
  // name (an overload, a property and a method) gets "-2", and so on.
  void MakeIds() {
    // The ids of the page's fixed headings are taken from the start, so an owner whose anchor
    // comes out as "versions" gets "versions-2".
    std::set<std::string> used = {"quick-start", "versions", "members", "overview"};
    auto unique = [&](const std::string& id) {
      std::string candidate = id;
      // A second "pic-clone" becomes "pic-clone-2" and a third "pic-clone-3". The numbers follow
      // the order of registration, so links to overloads move if that order changes.
      for (int n = 2; used.count(candidate); ++n) candidate = id + "-" + std::to_string(n);
      used.insert(candidate);
      return candidate;
    };
    for (const Owner& o : owners_) {
      std::string owner = unique(Anchor(o.name));
      ownerIds_[o.name] = owner;
      // The owner's final id is the prefix, with its number if it got one. Events have a prefix of
      // their own, so an event and a method of one name stay apart.
      for (const Member& m : o.members)
        memberIds_[&m] = unique(owner + (m.event ? "-event-" : "-") + Anchor(m.Name()));
    }
  }

  // Anchors, the parts of every entry, and each member's summary for the
  // index (a Mac-only member without one of its own says what it answers).
  bool Prepare() {
    // The anchors are made first, while owners_ is already in its final state; their map is keyed
    // by member address.
    MakeIds();
    for (const Owner& o : owners_) {
      // Not null: Match has made sure that each owner has a section.
      const Section* s = FindSection(o.name);
      for (const Member& m : o.members) {
        const Entry* e = FindEntry(*s, KeyOf(m));
        // An entry of empty parts is created even for a member without a description, so later
        // lookups find it.
        EntryParts& parts = parts_[&m];
        if (e != nullptr) {
          // The parameter names go to SplitEntry because an entry's fields may be keyed by them;
          // FieldsText looks them up by the same names.
          std::vector<std::string> names;
          if (m.method != nullptr)
            for (const Param& p : m.method->parsed.params) names.push_back(p.name);
          if (!SplitEntry(e->text, names, Where(descriptions_.path, e->line), &parts, error_))
            return false;
        }
        // Either the whole section is Mac-only, or this entry is. A missing entry counts too, as
        // Match lets that pass only in a Mac-only section.
        bool macOnly = s->macOnly || e == nullptr || e->macOnly;
        if (macOnly) macOnly_.insert(&m);
        std::string& summary = summaries_[&m];
        summary = parts.summary;
        if (macOnly) {
          // The member is really called here, and only if it is Mac-only. The answer is kept for
          // WriteOwner, so the call is not repeated.
          answers_[&m] = WindowsAnswer(host_, m);
          if (summary.empty() && !answers_[&m].empty()) {
            // An answer of "answers 0" gives "Mac only. On Windows it answers 0.".
            summary = "Mac only. On Windows it " + answers_[&m] + ".";
          } else if (!summary.empty()) {
            summary += " (Mac only)";
          } else {
            // Reached with neither summary nor answer, as for a Mac-only event that has no
            // description.
            summary = "Mac only.";
          }
        }
      }
    }
    return true;
  }

  // "See also: A, B": each a member of this owner or another of the page, or
  // an owner, by name ("Rotate180XKZ", "`MirrorXKZ`", "Owner.Name"), or a
  // link written out as it resolves from the descriptions
  // ("[`CFStringXKZ`](../api/lattice.md#cfstringxkz)").
  bool SeeAlso(const Owner& owner, const std::string& list, const std::string& where,
               std::string* text) {
    std::string items;
    size_t from = 0;
    // For "A, B." the first round takes A and moves on to 3; the second finds no comma, takes
    // "B.", and sets from past the end, which stops the loop. Items are cut at a comma and a
    // space, so a written-out link must not contain that pair.
    while (from <= list.size()) {
      size_t comma = list.find(", ", from);
      std::string item = list.substr(from, comma == std::string::npos ? std::string::npos
                                                                       : comma - from);
      from = comma == std::string::npos ? list.size() + 1 : comma + 2;
      while (!item.empty() && (item.back() == '.' || item.back() == ' ')) item.pop_back();
      // Skips what is left of a doubled or trailing comma, or of an item made only of dots and
      // spaces.
      if (item.empty()) continue;
      std::string link;
      if (item[0] == '[') {
        link = item;
      } else {
        std::string name = item;
        // The backquotes are removed for the lookup, and Code sets the name as code again in the
        // link, so both ways of writing it give the same link.
        if (name.size() > 2 && name.front() == '`' && name.back() == '`')
          name = name.substr(1, name.size() - 2);
        std::string id = FindId(owner, name);
        if (id.empty())
          return Fail(where + "See also names \"" + item + "\", which is no member or owner of " +
                      plugin_);
        link = "[" + Code(name) + "](#" + id + ")";
      }
      items += (items.empty() ? "" : ", ") + link;
    }
    *text = items;
    return true;
  }

  // The nearest meaning wins: a member of the same owner, then an owner by name, then the first
  // such member anywhere on the page. Overloads share a name, so the first one registered is
  // linked. An empty result means that nothing matched.
  std::string FindId(const Owner& owner, const std::string& name) {
    size_t dot = name.find('.');
    if (dot != std::string::npos) {
      for (const Owner& o : owners_)
        if (o.name == name.substr(0, dot))
          for (const Member& m : o.members)
            if (m.Name() == name.substr(dot + 1)) return memberIds_[&m];
      // A name with a dot is taken as owner and member only; it does not fall back to the wider
      // search.
      return "";
    }
    for (const Member& m : owner.members)
      if (m.Name() == name) return memberIds_[&m];
    for (const Owner& o : owners_)
      if (o.name == name) return ownerIds_[o.name];
    std::string found;
    for (const Owner& o : owners_)
      for (const Member& m : o.members)
        if (m.Name() == name && found.empty()) found = memberIds_[&m];
    return found;
  }

  // The short fields of an entry: each parameter, the result, what the
  // records say; with what the descriptions add to each.
  std::string FieldsText(const Member& m, const EntryParts& parts) {
    // Gives ": " with the description's text, or a plain full stop when there is none, so the line
    // ends properly either way.
    auto fieldText = [&](const std::string& key) -> std::string {
      for (const Field& f : parts.fields)
        if (f.key == key) return ": " + f.text;
      return ".";
    };
    std::string text;
    if (m.method != nullptr)
      for (const Param& p : m.method->parsed.params)
        text += "- Parameter " + Code(p.name) + " (" + Code(p.typeName) + (p.byref ? ", byref" : "") +
                ")" + fieldText(p.name) + "\n";
    std::string facts = Facts(m);
    if (m.property != nullptr) {
      // A property's note is looked up under "Result" as well, though the line is headed "Value".
      text += "- Value (" + Code(m.property->type) + "), " + facts + fieldText("Result") + "\n";
    } else if (m.method != nullptr && m.method->parsed.result != Type::None) {
      text += "- Result (" + Code(m.method->parsed.resultName) + ")" +
              (facts.empty() ? "" : ", " + facts) + fieldText("Result") + "\n";
    } else if (!facts.empty() || fieldText("Result") != ".") {
      // Turns "shared" into "Shared" to open the line. When there are no facts, the character at 0
      // is the terminator, which toupper returns unchanged, so the text stays empty and "Result"
      // is used instead.
      facts[0] = static_cast<char>(std::toupper(facts[0]));
      text += "- " + (facts.empty() ? std::string("Result") : facts) + fieldText("Result") + "\n";
    }
    return text;
  }

  bool WriteOwner(const Owner& o) {
    // Match guarantees a section here, so the pointer is used untested.
    const Section* s = FindSection(o.name);
    std::string where = Where(descriptions_.path, s->line);
    out_ << "## " << Target(ownerIds_[o.name]) << o.name << "\n\n" << OwnerFacts(o) << "\n\n";
    EntryParts owner;
    // The owner's own text is split like a member's entry, with no parameter names to look for.
    if (!SplitEntry(s->text, {}, where, &owner, error_)) return false;
    for (const Field& f : owner.fields)
      if (f.key == "Result") return Fail(where + "an owner has no Result field");
    if (!Expand(owner.prose, where)) return false;
    if (!SeeAlsoLine(o, owner, where, "See also: ", ".\n\n")) return false;
    // Described members under their own headings, then the Mac-only ones
    // (every member of a Mac-only owner), listed with their answers.
    std::vector<std::pair<const Member*, const Entry*>> listed;
    // Members described for Windows are written at once under headings, and the others are put
    // aside. Both keep the order received, but the Mac-only ones come after.
    for (const Member& m : o.members) {
      const Entry* e = FindEntry(*s, KeyOf(m));
      // The same three conditions as in Prepare, so what is listed here is exactly what has an
      // answer in answers_.
      if (e == nullptr || e->macOnly || s->macOnly) {
        listed.push_back({&m, e});
        continue;
      }
      const EntryParts& parts = parts_[&m];
      std::string at = Where(descriptions_.path, e->line);
      out_ << "### " << Target(memberIds_[&m])
           << (m.event ? "Event " + Code(m.event->declaration) : MemberText(m)) << "\n\n";
      if (!parts.summary.empty()) out_ << parts.summary << "\n\n";
      std::string fields = FieldsText(m, parts);
      if (!fields.empty()) out_ << fields << "\n";
      if (!Expand(parts.rest, at)) return false;
      if (!SeeAlsoLine(o, parts, at, "See also: ", ".\n\n")) return false;
    }
    if (listed.empty()) return true;
    out_ << (s->macOnly ? "What each member answers on Windows:"
                        : "Mac-only members, with what each answers on Windows:")
         << "\n\n";
    // The entry is null for a member of a Mac-only owner that has no description.
    for (const auto& [m, e] : listed) {
      std::string facts = Facts(*m);
      out_ << "- " << Target(memberIds_[m]) << MemberText(*m)
           << (facts.empty() ? "" : " (" + facts + ")");
      const std::string& answer = answers_[m];
      // One paragraph: a list item's lines run together.
      const EntryParts& parts = parts_[m];
      std::string text = parts.summary;
      // This text does not go through Expand, so placeholder lines have no effect in a Mac-only
      // entry. Trailing newlines are cut first, so that they do not turn into spaces before the
      // full stop.
      std::string rest = parts.rest;
      while (!rest.empty() && rest.back() == '\n') rest.pop_back();
      std::replace(rest.begin(), rest.end(), '\n', ' ');
      if (!rest.empty()) text += (text.empty() ? "" : " ") + rest;
      // With a description the answer follows as a sentence of its own, "On Windows it answers
      // 0."; without one the bare answer stands after the colon.
      if (!text.empty())
        out_ << ": " << text << (answer.empty() ? "" : " On Windows it " + answer + ".");
      else if (!answer.empty())
        out_ << ": " << answer << ".";
      // The null test must come first, because the position for error messages is taken from the
      // entry.
      if (e != nullptr && !SeeAlsoLine(o, parts, Where(descriptions_.path, e->line), " See also: ", "."))
        return false;
      out_ << "\n";
    }
    out_ << "\n";
    return true;
  }

  // Writes one run of links for each "See also" field, and nothing when there is none. The texts
  // before and after let the same code serve a paragraph of its own and the end of a list item.
  bool SeeAlsoLine(const Owner& o, const EntryParts& parts, const std::string& where,
                   const char* before, const char* after) {
    for (const Field& f : parts.fields) {
      if (f.key != "See also") continue;
      std::string links;
      if (!SeeAlso(o, f.text, where, &links)) return false;
      out_ << before << links << after;
    }
    return true;
  }

  // No descriptions: every owner with its members, from the records alone.
  bool RecordsOnly(std::string* page) {
    // Needs no descriptions, examples or anchors and calls no member, so it has nothing to report
    // and returns true. Mac-only members cannot be told apart here, since only the descriptions
    // mark them.
    out_ << "# " << plugin_ << "\n\n"
         << "Written from the records the plug-in registers with the host, in the order it "
            "registers them. Each declaration is given exactly as registered.\n\n";
    for (const Owner& o : owners_) {
      out_ << "## " << o.name << "\n\n" << OwnerFacts(o) << "\n\n";
      for (const Member& m : o.members) {
        std::string facts = Facts(m);
        out_ << "- " << MemberText(m) << (facts.empty() ? "" : " (" + facts + ")") << "\n";
      }
      out_ << "\n";
    }
    *page = Finish(out_.str());
    return true;
  }

  Host& host_;
  std::string plugin_;
  std::string stem_;
  PageSources sources_;
  // Set once, at the start of Write. The maps below hold the addresses of members inside it, so
  // adding, removing or copying owners would leave their keys pointing at the wrong place.
  std::vector<Owner> owners_;
  Descriptions descriptions_;
  // Their shown marks change while the page is written, which is why FindExample returns a pointer
  // that can be written through.
  std::vector<Example> examples_;
  std::map<std::string, std::string> ownerIds_;
  std::map<const Member*, std::string> memberIds_;
  std::map<const Member*, EntryParts> parts_;
  std::map<const Member*, std::string> summaries_;
  std::map<const Member*, std::string> answers_;
  // Filled by Prepare; the index uses it to split the members into its two groups.
  std::set<const Member*> macOnly_;
  std::ostringstream out_;
  // The caller's string, borrowed for the length of Write and null before it.
  std::string* error_ = nullptr;
};

}  // namespace

// The writer lives for this one call, so no state passes from page to page. When it returns false,
// the page string is as the caller left it.
bool ApiPage(Host& host, const std::string& plugin, const PageSources& sources, std::string* page,
             std::string* error) {
  return PageWriter(host, plugin, sources).Write(page, error);
}

}  // namespace ref::pages
