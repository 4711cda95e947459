// The Markdown text the pages are made of, and the line handling their
// sources share.
#pragma once
#include <string>
#include <vector>

namespace ref::pages {

std::vector<std::string> SplitLines(const std::string& text);
std::vector<std::string> Words(const std::string& text);
bool IsBlank(const std::string& line);
bool StartsWith(const std::string& text, const std::string& prefix);
// Lines [from, to) joined, without the blank lines at either end.
std::string Join(const std::vector<std::string>& lines, size_t from, size_t to);
// "PATH:LINE: ", the start of a message about a line of a source.
std::string Where(const std::string& path, int line);

// A source file's text (descriptions, examples and captured reports are
// small texts), or false with the reason in *error.
bool ReadSource(const std::string& path, std::string* text, std::string* error);

// Declarations go in code spans; none holds a backtick, but a bar would
// break a table row, so members are list items or headings, never cells.
inline std::string Code(const std::string& text) { return "`" + text + "`"; }
// A host text as a program writes it, "in quotes", in a code span: the page
// keeps every space of it (two in a row too) where running text would not,
// and a backtick in it cannot end the span.
std::string QuotedCode(const std::string& text);
// A description's link targets "](../api/X" are "](X" on the page, which is
// in that folder, and "](../api/PAGE.md#A", PAGE being the page's own stem,
// is "](#A".
std::string PageLinks(std::string text, const std::string& page);
// The shortest text that reads back as the same double, with a decimal point
// so that it reads as one: 1.0, 0.5, 1e+20.
std::string DoubleText(double value);
// GitHub's anchor of a heading made of letters, digits and blanks.
std::string Anchor(const std::string& heading);

}  // namespace ref::pages
