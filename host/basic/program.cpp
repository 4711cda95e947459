#include "host/basic/program.h"

#include <ostream>

#include "host/basic/syntax.h"

namespace ref::basic {

int RunProgram(Host& host, const std::string& name, const std::string& text, std::ostream& out,
               std::ostream& err) {
  auto report = [&](const ProgramError& e) {
    err << name << ':' << e.pos.line << ':' << e.pos.column << ": " << e.message << '\n';
  };
  // A byte-order mark is not part of the first line.
  const std::string source = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? text.substr(3) : text;
  int status = 0;
  try {
    Block program = Parse(Lex(source));
    Checked checked = Check(host, program);
    Execute(host, program, checked, out);
  } catch (const ProgramError& e) {
    report(e);
    status = 1;
  }
  out.flush();
  LiveCounts live = host.Live();
  if (!(live == LiveCounts())) err << "live: " << live << '\n';
  return status;
}

}  // namespace ref::basic
