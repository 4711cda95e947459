// The API reference of a plug-in, as Markdown, written from the records it
// registered: what a host programmer can call, exactly as declared.
#pragma once
#include <string>
#include <vector>

#include "host/host.h"

namespace ref {

// Every registration of `plugin` (a file name, as Registration::plugin holds
// it), in the order received, grouped as classes, extensions, the module and
// global methods.
std::string ApiReference(const std::vector<Registration>& registrations, const std::string& plugin);

}  // namespace ref
