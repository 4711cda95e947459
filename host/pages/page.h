// The API page of a plug-in, as Markdown: what a host programmer can call,
// each declaration exactly as registered, with what it does.
//
// A page merges three sources. The records the DLL registers give every
// declaration. Descriptions written by hand (DESCRIPTIONS/<name>.md) say what
// each working member does; a class, section or member marked Mac-only needs
// none per member, for the page states what it answers on Windows from
// calling it. Example programs (EXAMPLES/<name>/*.bas, each ending with the
// output it prints) are shown where the descriptions place them. The format
// of both folders is in docs/src/README.md and docs/examples/README.md.
#pragma once
#include <string>

#include "host/host.h"

namespace ref::pages {

struct PageSources {
  std::string descriptions;  // folder of <name>.md; "" for a page of the records alone
  std::string examples;      // folder of <name>/*.bas
};

// The page of `plugin` (a file name such as "gyre.dll", as
// Registration::plugin holds it) from what it registered in `host`; the
// Mac-only members are called in `host` for their answers. False with a
// one-line message when the descriptions and the records disagree (a member
// without a description, a description of a member that is not registered)
// or an example is missing, malformed or shown nowhere.
bool ApiPage(Host& host, const std::string& plugin, const PageSources& sources, std::string* page,
             std::string* error);

}  // namespace ref::pages
