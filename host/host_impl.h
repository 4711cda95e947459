// Inside of ref::Host, shared by the files of the host library only.
#pragma once
#include <windows.h>

#include <array>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/host.h"

namespace ref {

// Bytes in front of the instance data of every object: no routine may take
// the object's address for its data.
constexpr uint32_t kHeaderSize = 16;
constexpr uint8_t kHeaderByte = 0xA5;  // what every header holds, recognisable where it is read
constexpr uint32_t kDataAlign = 8;

struct ClassInfo {
  std::string name;
  ClassInfo* super = nullptr;
  uint32_t dataOffset = 0;
  uint32_t dataSize = 0;
  uint32_t totalSize = 0;  // header and the data of every class up to the root
  void* constructor = nullptr;
  void* destructor = nullptr;
  size_t registration = 0;  // index into registrations
};

enum class ObjectKind { Instance, Picture, Graphics, Window, FolderItem, Application };

struct PictureData {
  HBITMAP bitmap = nullptr;
  uint8_t* bits = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerPixel = 32;
  int32_t rowBytes = 0;
  PictureFormat format = PictureFormat::Bits32;
  int locks = 0;
  HANDLE section = nullptr;  // guarded pixels: the file mapping under the DIB section
  int guard = -1;            // and their region in the plug-in watch's table
};

struct ObjectInfo {
  ObjectKind kind = ObjectKind::Instance;
  int refs = 1;
  bool dying = false;
  ClassInfo* cls = nullptr;  // instances
  PictureData picture;       // pictures
  HostPicture target = nullptr;  // graphics: the picture drawn into (one reference held)
  HWND window = nullptr;     // windows
  WindowKind windowKind = WindowKind::Native;
  std::string path;          // folder items
  // Guarded instance data: the block from VirtualAlloc (the object lies at
  // its end, before a no-access page), its watch region, and the name its
  // breaches give it ("its", "a CFStringXKZ's").
  void* block = nullptr;
  int guard = -1;
  std::string possessive;
};

// Word 1 points one byte before the text, word 3 is the byte count; the
// plug-ins read strings through exactly these two words.
struct StringRecord {
  int32_t refs;
  char* storage;
  uint32_t encoding;
  uint32_t length;
};
static_assert(sizeof(StringRecord) == 16, "string record words");

// Every host entry by number, in the order of frame/host_entries.def.
enum EntryId : uint8_t {
#define HOST_ENTRY(result, name, params, args, neutral) kEntry_##name,
#define HOST_VOID_ENTRY(name, params, args) kEntry_##name,
#include "frame/host_entries.def"
#undef HOST_ENTRY
#undef HOST_VOID_ENTRY
  kEntryCount
};
const char* EntryName(EntryId id);
// The entry of that exact name; false for a name the host has no entry for.
bool FindEntry(const char* name, EntryId* id);

// What the host keeps of a run is bounded by these, not by the run's length:
// the calls logged while one REALPluginMain runs, and the misuse noted
// between two ClearErrors.
constexpr size_t kLoggedCallLimit = 1 << 20;
constexpr size_t kErrorLimit = 1000;

// Adds note to notes while fewer than kErrorLimit are kept; past that only
// counts it in dropped, and the first one dropped adds overflow() instead.
template <class Overflow>
void KeepBounded(std::vector<std::string>& notes, size_t& dropped, const std::string& note,
                 Overflow&& overflow) {
  if (notes.size() < kErrorLimit) notes.push_back(note);
  else if (dropped++ == 0) notes.push_back(overflow());
}

struct Host::Impl {
  HostOptions options;
  // Per entry: answered 0 by the resolver, and the countdowns to its failing calls.
  std::array<bool, kEntryCount> withheld{};
  std::array<std::vector<int>, kEntryCount> faults;
  // Calls per entry since the last ClearCallLog, and the calls made while a
  // REALPluginMain runs, in order: no other call is logged one by one.
  std::array<uint64_t, kEntryCount> callCounts{};
  std::vector<EntryId> callLog;
  size_t logStart = 0;  // where the running REALPluginMain's calls begin
  bool inPluginMain = false;
  bool logEveryCall = false;  // Host::LogCalls
  size_t unloggedCalls = 0;  // calls of this REALPluginMain past kLoggedCallLimit
  // Host entries running on the stack, and whether one of them ran out of
  // memory with no failure value to answer (entries.cpp).
  int entryDepth = 0;
  bool starved = false;
  std::optional<int32_t> interfaceVersion;
  std::vector<std::string> messages;
  std::vector<std::string> errors;
  size_t droppedErrors = 0;  // noted past kErrorLimit
  std::string loadError;  // first malformed record of the current Load
  int recordsThisLoad = 0;  // registration records the current Load was handed
  std::vector<Host::Refusal> refusals;  // every malformed one
  // The version the plug-in last heard (0.0 while REALGetRBVersion is
  // withheld or failed): the plug-in lays out its records for that host, so
  // the host reads them so.
  double answeredVersion = 0.0;

  std::vector<HMODULE> modules;
  std::string currentPlugin;
  int loads = 0;

  std::vector<Registration> registrations;
  std::deque<ClassInfo> classes;
  std::map<std::string, ClassInfo*> classByName;

  std::unordered_map<void*, ObjectInfo> objects;
  std::set<StringRecord*> strings;
  void* application = nullptr;
  int orphanLocks = 0;  // description locks still open when their picture went away

  // Entry gate (host_life.cpp): counts the call, logs it while a
  // REALPluginMain runs; false when the entry is withheld or meant to fail on
  // this call. Allocates only for the log, so an entry's guard covers it.
  bool Enter(EntryId entry);
  // Notes a misuse; past kErrorLimit only counted, and said once.
  void Error(const std::string& message);
  // Back in the host's own frames after plug-in code returned: an entry that
  // ran out of memory with nothing to answer has lost work, and the host's
  // caller hears of it as the host's own std::bad_alloc.
  void EndIfStarved();

  // Registration (registration.cpp; entries.cpp calls these).
  void RegisterClass(ClassDefinition* record, RegistrationKind kind);
  void RegisterModule(ModuleDefinition* record);
  void RegisterMethod(MethodDefinition* record);
  // Each reads one list of a record; false (the load refused) when it is malformed.
  bool ReadMethods(const void* list, uint32_t count, bool legacy, const std::string& owner,
                   const char* what, std::vector<MethodRecord>* out);
  bool ReadProperties(const ClassDefinition& record, const std::string& owner,
                      std::vector<PropertyRecord>* out);
  bool ReadEvents(const ClassDefinition& record, const std::string& owner,
                  std::vector<EventRecord>* out);
  void LoadFailure(const std::string& message) {
    if (loadError.empty()) loadError = message;
    refusals.push_back(Host::Refusal{recordsThisLoad, message});
  }
  bool Refuse(const std::string& message) {  // LoadFailure, for `return Refuse(...)`
    LoadFailure(message);
    return false;
  }

  // What plug-in code did outside the calling convention or the memory it
  // was given, one text each (calls.cpp, guarded.cpp).
  // Like misuse notes, kept to kErrorLimit, so that a long run of a routine
  // that breaks a rule on every call does not grow the host.
  std::vector<std::string> breaches;
  size_t droppedBreaches = 0;
  void Breached(const std::vector<std::string>& found) {
    for (const std::string& b : found)
      KeepBounded(breaches, droppedBreaches, b, [] {
        return "more breaches than the host keeps (" + std::to_string(kErrorLimit) +
               "): the rest are not noted";
      });
  }
  // What follows every call into plug-in code: the breaches the thunk found
  // noted, then, when guarded, the headers checked.
  void AfterPluginCode(const std::vector<std::string>& found) {
    Breached(found);
    if (options.guarded) CheckHeaders();
  }
  // A routine of one word and no result, through the thunk and watched as
  // step and subject (see PluginCode): a constructor, a destructor,
  // REALPluginMain. When a subject is given, its breaches end with " in ",
  // step and subject ("in the constructor of Sprite").
  void CallWithWord(const void* routine, const void* word, const char* step,
                    const char* subject = "");

  // Guarded memory (guarded.cpp), when options.guarded: instance data before
  // a no-access page, pixels between no-access pages.
  uint8_t* NewGuardedBlock(uint32_t size, ObjectInfo* info);
  void FreeBlock(void* object, ObjectInfo& info);
  HBITMAP NewGuardedDib(const BITMAPINFO& bmi, size_t bytes, PictureData* p);
  void ReleaseDib(PictureData& p);
  // After each call: the bytes of every instance before its data as they
  // were made, or a breach (and put back).
  void CheckHeaders();

  // Objects (objects.cpp).
  ObjectInfo* Find(const void* object);
  HostObject NewObject(ObjectKind kind, uint32_t size);
  HostObject NewInstance(const std::string& className);
  void Lock(HostObject object);
  void Unlock(HostObject object);
  void Destroy(void* object, ObjectInfo& info);
  ClassInfo* ClassOf(const std::string& name);
  HostObject Application();
  // teardown: the host is going away; free system resources only.
  void ReleaseHostObject(ObjectInfo& info, bool teardown);

  // Strings (strings.cpp).
  StringRecord* NewString(const char* bytes, uint32_t count, uint32_t encoding);
  bool IsString(const void* s) const { return strings.count((StringRecord*)s) != 0; }
  void LockString(HostString s);
  void UnlockString(HostString s);
  HostString Convert(HostString s, uint32_t encoding);

  // Pictures (pictures.cpp).
  HostPicture NewPicture(int32_t width, int32_t height, PictureFormat format);
  HostGraphics GraphicsOf(HostPicture picture);
  bool LockDescription(HostPicture picture, PictureDescription* description);
  void UnlockDescription(HostPicture picture);

  // Windows and folder items (windows.cpp).
  HostWindow NewWindow(WindowKind kind, std::string* why);
  HostFolderItem NewFolderItem(const std::string& path);

  // Members the plug-ins look up by name on an object (lookup.cpp).
  bool GetPropValueInt(HostObject object, const char* name, int32_t* value);
  void* LoadObjectMethod(HostObject object, const char* declaration);

  // Calls and properties (calls.cpp).
  Value Invoke(void* function, const Declaration& decl, HostObject receiver, bool passReceiver,
               std::vector<Arg>& args);
  Value GetProperty(HostObject object, const Registration& owner, const PropertyRecord& p);
  void SetProperty(HostObject object, const Registration& owner, const PropertyRecord& p,
                   const Value& value);
  // False (with an error) when a record's routine words in place are no
  // longer those registered: the plug-in changed or freed a record.
  bool InPlace(const MethodRecord& m);
  bool InPlace(const PropertyRecord& p);
  bool InPlace(const ClassInfo& c);
  uint32_t DataOffset(const Registration& owner) const;
  bool HasDataOf(HostObject object, const Registration& owner);
};

// Member lookup (lookup.cpp).
struct FoundMethod {
  const Registration* owner = nullptr;
  const MethodRecord* method = nullptr;
  bool passReceiver = false;
};
FoundMethod LookUp(const Host::Impl& h, const std::string& owner, const std::string& decl);
// The registration of className or of a superclass that holds property p.
const Registration* PropertyOwner(const Host::Impl& h, const std::string& className,
                                  const PropertyRecord* p);

// The graphics object's one method (pictures.cpp), handed out by
// REALLoadObjectMethod for exactly this declaration.
extern const char kDrawPicture[];
void DrawPicture(HostGraphics graphics, HostPicture p, int32_t x, int32_t y, int32_t dw,
                 int32_t dh, int32_t sx, int32_t sy, int32_t sw, int32_t sh);
// DrawPicture inside the guard the entries have (entries.cpp): what
// REALLoadObjectMethod hands out.
void DrawPictureEntry(HostGraphics graphics, HostPicture p, int32_t x, int32_t y, int32_t dw,
                      int32_t dh, int32_t sx, int32_t sy, int32_t sw, int32_t sh);

// Text conversion between the encoding codes the host knows (strings.cpp);
// false when the bytes are not valid text of the source encoding or a code is
// unknown.
bool DecodeText(const std::string& bytes, uint32_t encoding, std::wstring* out);
bool EncodeText(const std::wstring& text, uint32_t encoding, std::string* out);

// The one host of the process, for the entries (host_life.cpp).
Host::Impl* CurrentImpl();

// Resolver handed to REALPluginMain (entries.cpp).
void* ResolveEntry(const char* name);

}  // namespace ref
