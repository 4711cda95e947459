// The host's entries: one plain cdecl function per line of
// frame/host_entries.def, with the same signature, and the resolver that
// hands them out by name. Every call passes the gate (call log, withheld
// entries, faults) before the model does the work.
#include <cstring>
#include <new>
#include <stdexcept>

#include "host/host_impl.h"

namespace ref {
namespace {

// Gives plug-ins a plain function for each host service and finds it by name. The definition list
// is included twice, once to make an Entry_ wrapper per line and once to make a table row, so
// functions and names cannot drift apart. A plug-in gets an address from ResolveEntry; calling it
// runs the wrapper's Enter check, then the matching Do_ function, which works on the current
// Host::Impl. The Do_ functions dereference that pointer without a test, so they rely on the
// wrapper having checked it for null.
Host::Impl& H() { return *CurrentImpl(); }

void Do_RegisterPluginVersion(int32_t version) { H().interfaceVersion = version; }
// The record is counted before RegisterClass looks at it, so the count for this load holds
// whatever becomes of the record.
void Do_PluginRegisterClass(ClassDefinition* record) {
  ++H().recordsThisLoad;
  H().RegisterClass(record, RegistrationKind::Class);
}
// Classes and extensions share one record layout; only the kind passed along tells them apart.
void Do_PluginRegisterClassExtension(ClassDefinition* record) {
  ++H().recordsThisLoad;
  H().RegisterClass(record, RegistrationKind::Extension);
}
void Do_PluginRegisterModule(ModuleDefinition* record) {
  ++H().recordsThisLoad;
  H().RegisterModule(record);
}
void Do_PluginRegisterMethod(MethodDefinition* record) {
  ++H().recordsThisLoad;
  H().RegisterMethod(record);
}
// Besides answering, this notes the version that was given out, so the host can tell later that
// the plug-in asked.
double Do_REALGetRBVersion() {
  Host::Impl& h = H();
  h.answeredVersion = h.options.version;
  return h.options.version;
}
HostObject Do_PluginNewInstance(const char* className) {
  return className ? H().NewInstance(className) : nullptr;
}
void Do_REALLockObject(HostObject object) { H().Lock(object); }
void Do_REALUnlockObject(HostObject object) { H().Unlock(object); }
void Do_REALUnlockString(HostString string) { H().UnlockString(string); }

// A new string of the bytes, not yet tagged with an encoding.
HostString Do_REALBuildString(const char* bytes, int32_t count) {
  if (count < 0 || (bytes == nullptr && count > 0)) return nullptr;
  return reinterpret_cast<HostString>(H().NewString(bytes, count, kEncodingNone));
}
void Do_REALSetStringEncoding(HostString string, uint32_t encoding) {
  if (string == nullptr) return;
  if (!H().IsString(string)) return H().Error("REALSetStringEncoding of an unknown string");
  reinterpret_cast<StringRecord*>(string)->encoding = encoding;
}
HostString Do_REALConvertString(HostString string, uint32_t encoding) {
  return H().Convert(string, encoding);
}
bool Do_REALInDebugMode() { return H().options.debugMode; }
void Do_RuntimeMsgBox(HostString text) {
  Host::Impl& h = H();
  std::string shown;
  if (text != nullptr && h.IsString(text)) {
    auto* s = reinterpret_cast<StringRecord*>(text);
    std::string bytes(s->storage + 1, s->length);
    std::wstring wide;
    if (!DecodeText(bytes, s->encoding, &wide) || !EncodeText(wide, kEncodingUTF8, &shown))
      shown = bytes;
  } else if (text != nullptr) {
    h.Error("RuntimeMsgBox of an unknown string");
  }
  h.messages.push_back(shown);
}
bool Do_REALGetPropValueInt(HostObject object, const char* name, int32_t* value) {
  return H().GetPropValueInt(object, name, value);
}
void* Do_REALLoadObjectMethod(HostObject object, const char* declaration) {
  return H().LoadObjectMethod(object, declaration);
}
HostPicture Do_newPicture(int32_t width, int32_t height, int32_t depth) {
  if (depth != 32 && depth != 24) return nullptr;
  return H().NewPicture(width, height, depth == 32 ? PictureFormat::Bits32 : PictureFormat::Bits24);
}
HostGraphics Do_pluginPictureGraphicsGetter(HostPicture picture) {
  return H().GraphicsOf(picture);
}
bool Do_REALLockPictureDescription(HostPicture picture, PictureDescription* description,
                                   int32_t) {
  return H().LockDescription(picture, description);
}
void Do_unlockPictureDescription(HostPicture picture) { H().UnlockDescription(picture); }
HostString Do_REALpathFromFolderItem(HostFolderItem item) {
  Host::Impl& h = H();
  ObjectInfo* info = h.Find(item);
  if (info == nullptr || info->kind != ObjectKind::FolderItem) return nullptr;
  return reinterpret_cast<HostString>(
      h.NewString(info->path.data(), info->path.size(), kEncodingUTF8));
}
void Do_REALenterMovies() {}

// No exception may unwind into the plug-in's frames, so the gate and the work
// both run inside the guard. An entry that runs out of memory answers as one
// that failed (nil, false, 0); one with no result to answer that with has
// lost work, and the host says so once plug-in code has returned to it
// (EndIfStarved). Any other exception is a fault of the host's own, noted.
struct EntryFrame {
  explicit EntryFrame(Host::Impl& h) : h(h) { ++h.entryDepth; }
  ~EntryFrame() { --h.entryDepth; }
  Host::Impl& h;
};

void Broken(Host::Impl& h, const char* entry, const std::exception* e) {
  try {
    h.Error(std::string(entry) + " failed inside the host: " + (e ? e->what() : "unknown exception"));
  } catch (...) {
    h.starved = true;
  }
}

// Runs the whole of an entry, whatever it throws. answers: the entry has a
// failure value to answer when memory runs out.
template <class Work>
void Guarded(Host::Impl& h, const char* entry, bool answers, Work&& work) {
  try {
    work();
  } catch (const std::bad_alloc&) {
    if (!answers) h.starved = true;
  } catch (const std::length_error&) {
    if (!answers) h.starved = true;
  } catch (const std::exception& e) {
    Broken(h, entry, &e);
  } catch (...) {
    Broken(h, entry, nullptr);
  }
}

#define HOST_ENTRY(result, name, params, args, neutral)                                   \
  result Entry_##name params {                                                            \
    Host::Impl* h = CurrentImpl();                                                        \
    if (h == nullptr) return neutral;                                                     \
    EntryFrame frame(*h);                                                                 \
    result answer = neutral;                                                              \
    Guarded(*h, #name, true, [&] {                                                        \
      if (h->Enter(kEntry_##name)) answer = Do_##name args;                               \
    });                                                                                   \
    return answer;                                                                        \
  }
#define HOST_VOID_ENTRY(name, params, args)                                               \
  void Entry_##name params {                                                              \
    Host::Impl* h = CurrentImpl();                                                        \
    if (h == nullptr) return;                                                             \
    EntryFrame frame(*h);                                                                 \
    Guarded(*h, #name, false, [&] {                                                       \
      if (h->Enter(kEntry_##name)) Do_##name args;                                        \
    });                                                                                   \
  }
#include "frame/host_entries.def"
#undef HOST_ENTRY
#undef HOST_VOID_ENTRY

// The address is stored without its type, so whoever calls it must cast it back to the exact
// signature in the definition list.
struct EntryAddress {
  const char* name;
  void* address;
};

// Second use of the list, with the macros now producing rows. It has to follow the wrappers, whose
// addresses it takes.
const EntryAddress kEntries[] = {
#define HOST_ENTRY(result, name, params, args, neutral) {#name, reinterpret_cast<void*>(&Entry_##name)},
#define HOST_VOID_ENTRY(name, params, args) {#name, reinterpret_cast<void*>(&Entry_##name)},
#include "frame/host_entries.def"
#undef HOST_ENTRY
#undef HOST_VOID_ENTRY
};

}  // namespace

const char* EntryName(EntryId id) { return kEntries[id].name; }

bool FindEntry(const char* name, EntryId* id) {
  if (name == nullptr) return false;
  for (size_t i = 0; i < kEntryCount; ++i)
    if (std::strcmp(kEntries[i].name, name) == 0) {
      *id = static_cast<EntryId>(i);
      return true;
    }
  return false;
}

void* ResolveEntry(const char* name) {
  Host::Impl* h = CurrentImpl();
  EntryId id;
  if (h == nullptr || !FindEntry(name, &id) || h->withheld[id]) return nullptr;
  return kEntries[id].address;
}

// The graphics object's DrawPicture, as the plug-ins are handed it: guarded
// as the entries are.
void DrawPictureEntry(HostGraphics graphics, HostPicture p, int32_t x, int32_t y, int32_t dw,
                      int32_t dh, int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
  Host::Impl* h = CurrentImpl();
  if (h == nullptr) return;
  EntryFrame frame(*h);
  Guarded(*h, "DrawPicture", false, [&] { DrawPicture(graphics, p, x, y, dw, dh, sx, sy, sw, sh); });
}

}  // namespace ref
