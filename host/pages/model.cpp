/*
 * Sorts one plug-in's registrations into the owners a page is built from, and gives the texts a
 * member is looked up and shown by. OwnersOf comes first; KeyOf, Facts and MemberText then work on
 * the members it returns. The owners hold pointers into the registrations passed in, so those must
 * outlive them. PluginFileOf stands apart: it asks Windows for the version resource of the loaded
 * DLL.
 */
#include "host/pages/model.h"

#include <windows.h>

#include "host/files.h"
#include "host/pages/text.h"

namespace ref::pages {
namespace {

// For example "Period as Integer". KeyOf and MemberText both use it, so a property's key and its
// shown text agree.
std::string PropertyKey(const PropertyRecord& p) { return p.name + " as " + p.type; }

}  // namespace

const char kGlobals[] = "Global methods";

std::vector<Owner> OwnersOf(const std::vector<Registration>& registrations,
                            const std::string& plugin) {
  // One list per kind gives the order of the page, while each list keeps the order received.
  std::vector<Owner> classes, extensions, modules;
  Owner globals{OwnerKind::Globals, kGlobals, nullptr, {}};
  for (const Registration& r : registrations) {
    if (r.plugin != plugin) continue;
    // Each global method is a registration of its own, so their members are gathered under one
    // owner that has no record.
    if (r.kind == RegistrationKind::Method) {
      for (const Member& m : MembersOf(r)) globals.members.push_back(m);
      continue;
    }
    Owner owner{OwnerKind::Class, r.name, &r, {}};
    if (r.kind == RegistrationKind::Extension) owner.kind = OwnerKind::Extension;
    if (r.kind == RegistrationKind::Module) owner.kind = OwnerKind::Module;
    owner.members = MembersOf(r);
    if (owner.kind == OwnerKind::Class) classes.push_back(owner);
    if (owner.kind == OwnerKind::Extension) extensions.push_back(owner);
    if (owner.kind == OwnerKind::Module) modules.push_back(owner);
  }
  std::vector<Owner> owners = classes;
  owners.insert(owners.end(), extensions.begin(), extensions.end());
  owners.insert(owners.end(), modules.begin(), modules.end());
  // The globals appear only when there are some, whereas a class without members still gets its
  // owner.
  if (!globals.members.empty()) owners.push_back(globals);
  return owners;
}

std::string KeyOf(const Member& m) {
  if (m.property != nullptr) return PropertyKey(*m.property);
  if (m.shared) return "shared " + m.method->declaration;
  return m.Label();
}

std::string Facts(const Member& m) {
  if (m.property != nullptr) {
    std::string facts = m.property->setter ? "property, assignable" : "property, read-only";
    if (m.property->group) facts += ", group \"" + *m.property->group + "\"";
    return facts;
  }
  // Tested before shared, so a shared method with a setter is called "assignable" only.
  if (m.method != nullptr && m.method->setter != nullptr) return "assignable";
  if (m.shared) return "shared";
  return "";
}

// Unlike KeyOf, this does not mark a shared method as shared.
std::string MemberText(const Member& m) {
  if (m.event != nullptr) return "event " + Code(m.event->declaration);
  return Code(m.method ? m.method->declaration : PropertyKey(*m.property));
}

PluginFile PluginFileOf(const std::string& plugin) {
  PluginFile file;
  // Finds only a module that is already loaded and takes no reference to it, so there is nothing
  // to free. On failure both strings stay empty.
  HMODULE module = GetModuleHandleW(WidePath(plugin).c_str());
  wchar_t path[MAX_PATH];
  if (module == nullptr || GetModuleFileNameW(module, path, MAX_PATH) == 0) return file;
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeW(path, &ignored);
  if (size == 0) return file;
  std::vector<char> info(size);
  if (!GetFileVersionInfoW(path, 0, size, info.data())) return file;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) &&
      fixed != nullptr) {
    // The fourth number is left out: 0x00010002 and 0x00030004 give "1.2.3".
    file.version = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                   std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                   std::to_string(HIWORD(fixed->dwFileVersionLS));
  }
  // The description in the first language the resource lists.
  struct Translation {
    WORD language, codePage;
  }* translations = nullptr;
  if (VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation",
                     reinterpret_cast<void**>(&translations), &length) &&
      length >= sizeof(Translation)) {
    wchar_t key[64];
    // Language 0x0409 with code page 0x04B0 gives the key
    // \StringFileInfo\040904b0\FileDescription.
    swprintf(key, 64, L"\\StringFileInfo\\%04x%04x\\FileDescription", translations->language,
             translations->codePage);
    wchar_t* text = nullptr;
    if (VerQueryValueW(info.data(), key, reinterpret_cast<void**>(&text), &length) && text)
      file.description = Utf8FromWide(text);
  }
  return file;
}

}  // namespace ref::pages
