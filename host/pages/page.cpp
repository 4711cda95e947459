#include "host/pages/page.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "host/pages/model.h"
#include "host/pages/probe.h"
#include "host/pages/sources.h"
#include "host/pages/text.h"

namespace ref::pages {
namespace {

std::string JoinWords(const std::vector<std::string>& words, const std::string& suffix) {
  std::string text;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) text += i + 1 == words.size() ? " and " : ", ";
    text += Code(words[i] + suffix);
  }
  return text;
}

std::string ExampleText(const Example& e, const std::string& stem) {
  std::string text = "Example [" + Code(e.name) + "](../examples/" + stem + "/" + e.name +
                     "), run with " + JoinWords(e.plugins, ".dll");
  for (const std::string& option : e.options)
    text += option == "--debug-mode" ? " in debug mode" : " with " + Code(option);
  text += e.caption.empty() ? ":\n\n" : ": " + e.caption + "\n";
  return text + "```\n" + e.program + "```\n";
}

// What a Mac-only member answers on Windows; "" for an event.
std::string AnswerOf(Host& host, const Member& m) {
  if (m.property != nullptr) return WindowsAnswer(host, *m.record, *m.property);
  if (m.method != nullptr) return WindowsAnswer(host, *m.record, *m.method);
  return "";
}

class PageWriter {
 public:
  PageWriter(Host& host, const std::string& plugin, const PageSources& sources)
      : host_(host), plugin_(plugin), sources_(sources) {
    stem_ = plugin.substr(0, plugin.rfind('.'));
  }

  bool Write(std::string* page, std::string* error) {
    owners_ = OwnersOf(host_.Registrations(), plugin_);
    error_ = error;
    if (sources_.descriptions.empty()) return RecordsOnly(page);
    std::string path = sources_.descriptions + "/" + stem_ + ".md", content;
    std::string why;
    if (!ReadSource(path, &content, &why))
      return Fail(why + " (the descriptions of " + plugin_ + ")");
    if (!ParseDescriptions(path, content, &descriptions_, error)) return false;
    if (!sources_.examples.empty() &&
        !ReadExamples(sources_.examples + "/" + stem_, &examples_, error))
      return false;
    if (!Match()) return false;

    out_ << "# " << plugin_ << "\n\n";
    if (!Expand(descriptions_.intro, Where(descriptions_.path, 1))) return false;
    out_ << "Each declaration below is given exactly as " << Code(plugin_) << " registers it.";
    if (HasMacOnly())
      out_
          << " The Mac-only members stand for facilities of Mac OS X, so that one program runs on "
             "both systems; on Windows each answers the value listed with it, found by calling it.";
    out_ << "\n\n";
    if (owners_.size() > 2) {
      for (const Owner& o : owners_) out_ << "- [" << o.name << "](#" << Anchor(o.name) << ")\n";
      out_ << "\n";
    }
    for (const Owner& o : owners_)
      if (!WriteOwner(o)) return false;
    for (const Example& e : examples_)
      if (!e.shown)
        return Fail(e.path + ": shown nowhere (no {{example " + e.name + "}} in " +
                    descriptions_.path + ")");
    *page = Finish(out_.str());
    return true;
  }

 private:
  bool Fail(const std::string& message) {
    *error_ = message;
    return false;
  }

  static std::string Finish(std::string text) {
    while (text.size() > 1 && text[text.size() - 1] == '\n' && text[text.size() - 2] == '\n')
      text.pop_back();
    return text;
  }

  // Every owner and member described, every description about a registered
  // one.
  bool Match() {
    const std::string& path = descriptions_.path;
    for (Section& s : descriptions_.sections) {
      Owner* owner = FindOwner(s.owner);
      if (owner == nullptr)
        return Fail(Where(path, s.line) + plugin_ + " registers no class, extension or module \"" +
                    s.owner + "\"");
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
      if (s->macOnly) continue;
      for (const Member& m : o.members)
        if (FindEntry(*s, m.key) == nullptr)
          return Fail(path + ": no description of " + o.name + " member \"" + m.key + "\"");
    }
    return true;
  }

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
  static const Member* FindMember(const Owner& o, const std::string& key) {
    for (const Member& m : o.members)
      if (m.key == key) return &m;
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
  // lines replaced by what they name, and its links into the pages' own
  // folder (../api/X, as they resolve from the descriptions) made the page's.
  bool Expand(const std::string& text, const std::string& where) {
    for (const std::string& line : SplitLines(text)) {
      if (!StartsWith(line, "{{")) {
        out_ << PageLinks(line) << "\n";
        continue;
      }
      std::vector<std::string> words = Words(line.substr(2, line.find("}}") - 2));
      if (line.find("}}") == std::string::npos || words.size() != 2)
        return Fail(where + "cannot read \"" + line + "\"");
      if (words[0] == "example") {
        Example* e = FindExample(words[1]);
        if (e == nullptr)
          return Fail(where + "no example " + words[1] + " in " + sources_.examples + "/" + stem_);
        if (e->shown) return Fail(where + "example " + words[1] + " is shown twice");
        e->shown = true;
        out_ << ExampleText(*e, stem_);
      } else if (words[0] == "windows-reports") {
        std::string table;
        if (!ReportsText(sources_.descriptions + "/" + words[1], &table, error_)) return false;
        out_ << table;
      } else {
        return Fail(where + "unknown \"" + line + "\"");
      }
    }
    if (!text.empty()) out_ << "\n";
    return true;
  }

  Example* FindExample(const std::string& name) {
    for (Example& e : examples_)
      if (e.name == name) return &e;
    return nullptr;
  }

  void OwnerFacts(const Owner& o) {
    const Registration* r = o.record;
    switch (o.kind) {
      case OwnerKind::Class:
        out_ << "Class. Super-class: " << (r->super ? Code(*r->super) : std::string("none"))
             << ". Instance data: " << r->dataSize << (r->dataSize == 1 ? " byte" : " bytes")
             << ".\n\n";
        break;
      case OwnerKind::Extension:
        out_ << "Members added to the host's " << Code(r->name) << " class.\n\n";
        break;
      case OwnerKind::Module:
        out_ << "Module: its members are called as " << Code(r->name + ".Name") << ".\n\n";
        break;
      case OwnerKind::Globals:
        out_ << "Called by name alone.\n\n";
        break;
    }
  }

  bool WriteOwner(const Owner& o) {
    const Section* s = FindSection(o.name);
    std::string where = Where(descriptions_.path, s->line);
    out_ << "## " << o.name << "\n\n";
    OwnerFacts(o);
    if (!Expand(s->text, where)) return false;
    // Described members under their own headings, then the Mac-only ones
    // (every member of a Mac-only owner), listed with their answers.
    std::vector<std::pair<const Member*, const Entry*>> listed;
    for (const Member& m : o.members) {
      const Entry* e = FindEntry(*s, m.key);
      if (e == nullptr || e->macOnly || s->macOnly) {
        listed.push_back({&m, e});
        continue;
      }
      out_ << "### " << (m.event ? "Event " + Code(m.event->declaration) : MemberText(m)) << "\n\n";
      std::string facts = Facts(m);
      if (!facts.empty()) {
        facts[0] = static_cast<char>(std::toupper(facts[0]));
        out_ << facts << ".\n\n";
      }
      if (!Expand(e->text, Where(descriptions_.path, e->line))) return false;
    }
    if (listed.empty()) return true;
    out_ << (s->macOnly ? "What each member answers on Windows:"
                        : "Mac-only members, with what each answers on Windows:")
         << "\n\n";
    for (const auto& [m, e] : listed) {
      std::string facts = Facts(*m);
      out_ << "- " << MemberText(*m) << (facts.empty() ? "" : " (" + facts + ")");
      std::string answer = AnswerOf(host_, *m);
      // One paragraph: a list item's lines run together.
      std::string text = e ? e->text : "";
      while (!text.empty() && text.back() == '\n') text.pop_back();
      std::replace(text.begin(), text.end(), '\n', ' ');
      if (!text.empty())
        out_ << ": " << text << (answer.empty() ? "" : " On Windows it " + answer + ".");
      else if (!answer.empty())
        out_ << ": " << answer << ".";
      out_ << "\n";
    }
    out_ << "\n";
    return true;
  }

  // No descriptions: every owner with its members, from the records alone.
  bool RecordsOnly(std::string* page) {
    out_ << "# " << plugin_ << "\n\n"
         << "Written from the records the plug-in registers with the host, in the order it "
            "registers them. Each declaration is given exactly as registered.\n\n";
    for (const Owner& o : owners_) {
      out_ << "## " << o.name << "\n\n";
      OwnerFacts(o);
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
  std::vector<Owner> owners_;
  Descriptions descriptions_;
  std::vector<Example> examples_;
  std::ostringstream out_;
  std::string* error_ = nullptr;
};

}  // namespace

bool ApiPage(Host& host, const std::string& plugin, const PageSources& sources, std::string* page,
             std::string* error) {
  return PageWriter(host, plugin, sources).Write(page, error);
}

}  // namespace ref::pages
