// Programs in the small subset of the host's BASIC dialect that
// docs/dialect.md describes, run in a reference host through the same calls
// a program in the real host makes.
#pragma once
#include <iosfwd>
#include <limits>
#include <string>

#include "host/host.h"

namespace ref::basic {

// Runs the program text in the host, whose plug-ins are loaded already.
// Print lines, and every text a plug-in shows through RuntimeMsgBox as
// "MsgBox: TEXT", go to out in the order they appear. A bad program gets one
// line "NAME:LINE:COLUMN: message" on err and the result 1; nothing after the
// error runs (nothing at all for an error the checker finds). When the
// program ends, what its variables hold is given back; whatever is then
// still live in the host is reported on err as
// "live: N objects, N strings, N locks". 0 when the program ran to its end.
// A program still running after seconds (infinity: no limit) is stopped at
// the statement it is in, as a bad program with "still running after N s".
// When memory runs out in a statement, the line names the statement, the
// step and its size, "NAME:LINE:COLUMN: not enough memory to ...", and the
// result is 4.
int RunProgram(Host& host, const std::string& name, const std::string& text, std::ostream& out,
               std::ostream& err, double seconds = std::numeric_limits<double>::infinity());

}  // namespace ref::basic
