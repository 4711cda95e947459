// Member lookup: registered members found by owner and declaration or name,
// and the by-name services the plug-ins call on objects (REALGetPropValueInt,
// REALLoadObjectMethod).
#include <cctype>
#include <cstring>

#include "host/host_impl.h"

namespace ref {
namespace {

// Declarations compared without blanks and letter case, for callers that
// write a member's text slightly differently from its record.
std::string Normalized(const std::string& s) {
  std::string out;
  // All blanks go, not just doubled ones: "Run( x As Integer )" becomes "run(xasinteger)". The
  // casts to unsigned char are needed because isspace and tolower are undefined for negative
  // values, which a plain char can hold.
  for (char c : s)
    if (!std::isspace(static_cast<unsigned char>(c)))
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool SameName(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
      return false;
  // The loop ends when either text does. The characters here are equal only if both ended, so
  // "Wid" does not match "Width".
  return *a == *b;
}

// Returns the first match in list order, as a pointer into the list itself and not a copy.
const MethodRecord* MatchIn(const std::vector<MethodRecord>& list, const std::string& decl,
                            bool exact) {
  std::string norm = Normalized(decl);
  for (const MethodRecord& m : list)
    if (exact ? m.declaration == decl : Normalized(m.declaration) == norm) return &m;
  return nullptr;
}

}  // namespace

// Members of owner: a class (then its superclasses), an extended host class,
// a module, or "" for the global methods. Exact text first, then the same
// text without regard to blanks and letter case.
FoundMethod LookUp(const Host::Impl& h, const std::string& owner, const std::string& decl) {
  // The exact pass covers the whole chain of superclasses before the loose one starts. An exact
  // match in a superclass therefore wins over a loose match in the class itself.
  for (bool exact : {true, false}) {
    std::string name = owner;
    std::set<std::string> seen;
    // An empty owner has no chain to climb: the second half of the condition lets the body run for
    // it, and the break after the registrations ends that pass.
    while (!name.empty() || owner.empty()) {
      for (const Registration& r : h.registrations) {
        bool global = r.kind == RegistrationKind::Method;
        // Global methods are considered only for an empty owner, and all other registrations only
        // for a named one.
        if (owner.empty() != global) continue;
        if (!global && (exact ? r.name != name : Lower(r.name) != Lower(name))) continue;
        // An ordinary method takes the receiver if its registration is class-like; a shared
        // method, tried after it, never does.
        if (const MethodRecord* m = MatchIn(r.methods, decl, exact))
          return FoundMethod{&r, m, r.IsClassLike()};
        if (const MethodRecord* m = MatchIn(r.sharedMethods, decl, exact))
          return FoundMethod{&r, m, false};
      }
      if (owner.empty()) break;
      auto it = h.classByName.find(name);
      if (it == h.classByName.end() || it->second->super == nullptr) break;
      name = it->second->super->name;
      // A name met twice means the superclasses form a loop, which would otherwise never end.
      if (!seen.insert(name).second) break;
    }
  }
  // The null method in this result is how callers learn that nothing matched.
  return FoundMethod{};
}

const Registration* PropertyOwner(const Host::Impl& h, const std::string& className,
                                  const PropertyRecord* p) {
  for (auto it = h.classByName.find(className);
       it != h.classByName.end() && it->second;) {
    const Registration& r = h.registrations[it->second->registration];
    // Compared by address, so p must point at the record held in registrations, as FindProperty
    // returns it. An equal copy is not found.
    for (const PropertyRecord& q : r.properties)
      if (&q == p) return &r;
    if (it->second->super == nullptr) break;
    it = h.classByName.find(it->second->super->name);
  }
  return nullptr;
}

bool Host::Impl::GetPropValueInt(HostObject object, const char* name, int32_t* value) {
  // Missing arguments are a quiet false, while an object unknown to the host is also noted as an
  // error.
  if (object == nullptr || name == nullptr || value == nullptr) return false;
  ObjectInfo* info = Find(object);
  if (info == nullptr) {
    Error(std::string("REALGetPropValueInt(\"") + name + "\") of an unknown object");
    return false;
  }
  switch (info->kind) {
    case ObjectKind::Picture:
      if (SameName(name, "Width")) return *value = info->picture.width, true;
      if (SameName(name, "Height")) return *value = info->picture.height, true;
      return false;
    case ObjectKind::Window:
      // A window of kind UnreadableHandle answers as if it had no such property. The cast below to
      // 32 bits keeps the whole handle, since Windows uses only the low 32 bits of window handles
      // even in 64-bit processes.
      if (!SameName(name, "Handle") || info->windowKind == WindowKind::UnreadableHandle)
        return false;
      *value = static_cast<int32_t>(reinterpret_cast<intptr_t>(info->window));
      return true;
    case ObjectKind::Instance:
      // An integer property of a plug-in class, through the host's own machinery.
      for (ClassInfo* c = info->cls; c; c = c->super) {
        const Registration& r = registrations[c->registration];
        for (const PropertyRecord& p : r.properties) {
          // A property of the right name that is not an integer or has no getter does not end the
          // search; a later one or one in a superclass can still answer.
          if (!SameName(p.name.c_str(), name) || TypeFromName(p.type) != Type::Integer ||
              p.getter == nullptr)
            continue;
          *value = GetProperty(object, r, p).i;
          return true;
        }
      }
      return false;
    default: return false;
  }
}

void* Host::Impl::LoadObjectMethod(HostObject object, const char* declaration) {
  if (object == nullptr || declaration == nullptr) return nullptr;
  ObjectInfo* info = Find(object);
  if (info == nullptr) {
    Error("REALLoadObjectMethod of an unknown object");
    return nullptr;
  }
  if (info->kind == ObjectKind::Graphics)
    return std::strcmp(declaration, kDrawPicture) == 0
               ? reinterpret_cast<void*>(&DrawPictureEntry)
               : nullptr;
  if (info->kind == ObjectKind::Instance) {
    for (ClassInfo* c = info->cls; c; c = c->super)
      for (const MethodRecord& m : registrations[c->registration].methods)
        if (m.declaration == declaration) return m.function;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Host members

const Registration* Host::FindClass(const std::string& name) const {
  // The pointer returned leads into the registrations vector, whose elements can move when it
  // grows. Look the class up again after loading another plug-in instead of keeping it.
  ClassInfo* c = impl_->ClassOf(name);
  return c ? &impl_->registrations[c->registration] : nullptr;
}

std::vector<const Registration*> Host::ClassChain(const std::string& className) const {
  std::vector<const Registration*> chain;
  // The class itself comes first and the root last; an unknown name gives an empty chain.
  for (ClassInfo* c = impl_->ClassOf(className); c; c = c->super)
    chain.push_back(&impl_->registrations[c->registration]);
  return chain;
}

const MethodRecord* Host::FindMethod(const std::string& owner,
                                     const std::string& declaration) const {
  return LookUp(*impl_, owner, declaration).method;
}

const PropertyRecord* Host::FindProperty(const std::string& className,
                                         const std::string& name) const {
  // Exact names are tried through the whole chain before case is ignored. If a class has "width"
  // and its superclass "Width", asking for "Width" finds the superclass property.
  for (ClassInfo* c = impl_->ClassOf(className); c; c = c->super)
    for (const PropertyRecord& p : impl_->registrations[c->registration].properties)
      if (p.name == name) return &p;
  for (ClassInfo* c = impl_->ClassOf(className); c; c = c->super)
    for (const PropertyRecord& p : impl_->registrations[c->registration].properties)
      if (Lower(p.name) == Lower(name)) return &p;
  return nullptr;
}

}  // namespace ref
