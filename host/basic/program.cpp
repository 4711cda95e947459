#include "host/basic/program.h"

#include <ostream>

#include "host/basic/syntax.h"
#include "host/escape.h"

namespace ref::basic {

int RunProgram(Host& host, const std::string& name, const std::string& text, std::ostream& out,
               std::ostream& err, double seconds) {
  // One line, whatever the message quotes: a string of the program's may
  // hold a line break or any other byte, which is written escaped.
  auto report = [&](Pos pos, const std::string& message) {
    err << Escaped(name) << ':' << pos.line << ':' << pos.column << ": " << Escaped(message)
        << '\n';
  };
  // A byte-order mark is not part of the first line.
  const std::string source = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? text.substr(3) : text;
  int status = 0;
  try {
    Block program = Parse(Lex(source));
    Checked checked = Check(host, program);
    Execute(host, program, checked, out, seconds);
  } catch (const ProgramError& e) {
    report(e.pos, e.message);
    status = 1;
  } catch (const OutOfMemory& e) {
    report(e.pos, "not enough memory to " + e.what);
    status = 4;
  }
  out.flush();
  LiveCounts live = host.Live();
  if (!(live == LiveCounts())) err << "live: " << live << '\n';
  return status;
}

}  // namespace ref::basic
