// What a member answers on Windows, as the API page says it, found by
// calling it the way plughost probe does (host/prober.h).
#pragma once
#include <string>

#include "host/host.h"
#include "host/members.h"

namespace ref::pages {

// "answers `0`", "reads `Nil` when new; keeps what is assigned", "sets
// `LastError` to `-1`", "does nothing"; "" for an event. Beyond the answer
// of a fresh receiver: whether an assignment sticks, and which of the
// receiver's own values a method changes (found by calling it again on a
// receiver whose assignable values were first set to samples, then
// comparing what it reads before and after).
std::string WindowsAnswer(Host& host, const Member& member);

}  // namespace ref::pages
