// The hand-written sources of a page, read and checked for form: the
// descriptions (DESCRIPTIONS/<name>.md), the example programs
// (EXAMPLES/<name>/*.bas) and captured reports (JSON files beside the
// descriptions). Their formats are in docs/src/README.md and
// docs/examples/README.md. Each reader answers false with a one-line
// message naming the file (and the line) when a source is malformed.
#pragma once
#include <string>
#include <vector>

namespace ref::pages {

// Descriptions: text up to the first "## " heading opens the page; "## OWNER"
// starts what is said of an owner, "### KEY" of one of its members. A heading
// ending in " (Mac only)" marks a Mac-only owner (each of its members is
// listed with its Windows answer) or member.

struct Entry {
  std::string key;
  bool macOnly = false;
  std::string text;
  int line = 0;
};

struct Section {
  std::string owner;
  bool macOnly = false;
  std::string text;
  int line = 0;
  std::vector<Entry> entries;
};

struct Descriptions {
  std::string path;
  std::string intro;
  std::vector<Section> sections;
};

bool ParseDescriptions(const std::string& path, const std::string& content, Descriptions* out,
                       std::string* error);

// What a member's text holds beyond its prose. Lines "- KEY: TEXT" right at
// its start are its fields, KEY one of `names` (its parameters), "Result" or
// "See also" (a field's text may go on in lines indented by two blanks).
// The first sentence of the prose after them is the summary: the index shows
// it and the entry opens with it.
struct Field {
  std::string key;
  std::string text;  // one line
};

struct EntryParts {
  std::vector<Field> fields;
  std::string summary;  // "" when the prose does not open with a sentence
  std::string rest;     // the prose after the summary
  std::string prose;    // all the text after the fields
};

// False with a message (starting at `where`) when a field of the leading
// list has another key, or a key twice. An owner's text may have a See also
// field too (`names` empty: no parameters).
bool SplitEntry(const std::string& text, const std::vector<std::string>& names,
                const std::string& where, EntryParts* out, std::string* error);
// The first sentence of a paragraph of prose, on one line; "" when it opens
// with something else (a list, a picture, an example, a table).
std::string FirstSentence(const std::string& text, std::string* rest = nullptr);

// Examples: the first lines say how the program runs:
//   ' plugins: lattice tidings     (required: the DLLs to load, in order)
//   ' options: --debug-mode        (optional: more plughost run options)
// The comment lines that follow are the example's caption on the page. The
// program ends with "' Output:" and one comment line per line it prints.

struct Example {
  std::string name;  // file name
  std::string path;
  std::vector<std::string> plugins;
  std::vector<std::string> options;
  std::string caption;
  std::string program;  // the lines after the caption, up to "' Output:"
  std::string output;   // what it prints: the lines after "' Output:", without "' "
  bool shown = false;
};

bool ParseExample(const std::string& path, const std::string& content, Example* out,
                  std::string* error);
// Every FOLDER/*.bas in name order; none when there is no such folder.
bool ReadExamples(const std::string& folder, std::vector<Example>* out, std::string* error);

// Captured reports: a JSON document {"versions": [{"mode": M, "report": P}]}
// where each P is what plughost probe printed in the Windows version M; as
// Markdown tables of what each member answered.
bool ReportsText(const std::string& path, std::string* out, std::string* error);

}  // namespace ref::pages
