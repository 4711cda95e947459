// Programs in the small subset of the host's BASIC dialect that
// docs/dialect.md describes, run in a reference host through the same calls
// a program in the real host makes.
#pragma once
#include <iosfwd>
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
int RunProgram(Host& host, const std::string& name, const std::string& text, std::ostream& out,
               std::ostream& err);

}  // namespace ref::basic
