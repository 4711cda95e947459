/*
 * Writes the Markdown reference of one plug-in from its registrations. ApiReference gathers
 * pointers to the plug-in's records by group, then writes the groups in a fixed order to one
 * stream that the helpers share. Every helper ends its block with a blank line or leaves that to
 * its caller, so sections can be left out freely, and the surplus at the end of the text is
 * trimmed last.
 */
#include "host/reference.h"

#include <sstream>

namespace ref {
namespace {

// Declarations go in code spans; none holds a backtick, but a bar would
// break a table row, so rows are written as list items instead.
std::string Code(const std::string& text) { return "`" + text + "`"; }

// Goes by the setter alone; the getter plays no part in the wording.
std::string Access(const PropertyRecord& p) {
  if (p.setter == nullptr) return "read-only";
  return "assignable";
}

// Keeps an absent group apart from an empty one: no group adds nothing, while an empty name adds a
// visible pair of quotes.
std::string Group(const PropertyRecord& p) {
  if (!p.group) return "";
  return p.group->empty() ? ", group \"\"" : ", group \"" + *p.group + "\"";
}

// Writes list items only; the blank line that closes the list is the caller's.
void Methods(std::ostringstream& out, const std::vector<MethodRecord>& methods) {
  for (const MethodRecord& m : methods)
    out << "- " << Code(m.declaration) << (m.setter ? " (assignable)" : "") << "\n";
}

// Headings appear only for lists that have entries, so a class without members gets just its name,
// super-class and data size.
void ClassSection(std::ostringstream& out, const Registration& r) {
  out << "### " << r.name << "\n\n";
  out << "Super-class: " << (r.super ? Code(*r.super) : std::string("none"))
      << ". Instance data: " << r.dataSize << " bytes.\n\n";
  if (!r.properties.empty()) {
    out << "Properties:\n\n";
    for (const PropertyRecord& p : r.properties)
      out << "- " << Code(p.name + " as " + p.type) << " (" << Access(p) << Group(p) << ")\n";
    out << "\n";
  }
  if (!r.methods.empty()) {
    out << "Methods:\n\n";
    Methods(out, r.methods);
    out << "\n";
  }
  if (!r.sharedMethods.empty()) {
    out << "Shared methods:\n\n";
    Methods(out, r.sharedMethods);
    out << "\n";
  }
  if (!r.events.empty()) {
    out << "Events:\n\n";
    for (const EventRecord& e : r.events) out << "- " << Code(e.declaration) << "\n";
    out << "\n";
  }
}

}  // namespace

std::string ApiReference(const std::vector<Registration>& registrations, const std::string& plugin) {
  // These point into the caller's vector, which must not change while the text is being written.
  std::vector<const Registration*> classes, extensions, modules, globals;
  for (const Registration& r : registrations) {
    if (r.plugin != plugin) continue;
    if (r.entry == "PluginRegisterClass") classes.push_back(&r);
    if (r.entry == "PluginRegisterClassExtension") extensions.push_back(&r);
    if (r.entry == "PluginRegisterModule") modules.push_back(&r);
    if (r.entry == "PluginRegisterMethod") globals.push_back(&r);
  }

  std::ostringstream out;
  out << "# " << plugin << "\n\n"
      << "Written from the records the plug-in registers with the host, in the order it "
         "registers them. Each declaration is given exactly as registered.\n\n";
  if (!classes.empty()) {
    out << "## Classes\n\n";
    for (const Registration* r : classes) ClassSection(out, *r);
  }
  if (!extensions.empty()) {
    out << "## Extensions\n\n";
    for (const Registration* r : extensions) {
      out << "### " << r->name << "\n\nMembers added to the host's " << Code(r->name)
          << " class:\n\n";
      Methods(out, r->methods);
      out << "\n";
    }
  }
  // Each module gets a second-level heading of its own, with no common heading above, so nothing
  // is written when there is none.
  for (const Registration* r : modules) {
    out << "## Module " << r->name << "\n\n";
    Methods(out, r->methods);
    out << "\n";
  }
  if (!globals.empty()) {
    out << "## Global methods\n\n";
    for (const Registration* r : globals) Methods(out, r->methods);
    out << "\n";
  }
  std::string text = out.str();
  // Cuts a run of closing newlines down to one, as each section ends in a blank line. The size
  // test keeps the second index from going below 0.
  while (text.size() > 1 && text[text.size() - 1] == '\n' && text[text.size() - 2] == '\n')
    text.pop_back();
  return text;
}

}  // namespace ref
