// The reference host: loads plug-in DLLs, answers their entries by name, and
// models objects, strings, pictures, windows and folder items the way the
// plug-ins expect of the real host. Tests and plughost drive it through this
// interface, calling registered routines by their declarations. The
// declaration grammar, the values of a call and the records as received have
// headers of their own, included here.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame/host_types.h"
#include "frame/records.h"
#include "host/declaration.h"
#include "host/received.h"
#include "host/values.h"

namespace ref {

struct LiveCounts {
  int objects = 0;
  int strings = 0;
  int locks = 0;
  bool operator==(const LiveCounts& o) const {
    return objects == o.objects && strings == o.strings && locks == o.locks;
  }
};
// "2 objects, 0 strings, 1 locks", as test failures show the counts.
std::ostream& operator<<(std::ostream& out, const LiveCounts& counts);

// Called with the entry's name at every call of a host entry, on the calling
// thread, before the host does anything else (null: none). For a checker that
// must see which thread calls the host, and when.
typedef void (*EntryObserver)(const char* entry);
void ObserveEntries(EntryObserver observer);

// One call of something made to fail on its nth call from now: pending holds
// a countdown per nth asked for. Counts this call off each; true when one of
// them reached it (and that one is done).
bool CountDownToFault(std::vector<int>* pending);

enum class PictureFormat { Bits32, Bits24, Kind5, Opaque };
enum class WindowKind { Native, NoNativeWindow, UnreadableHandle };

struct HostOptions {
  double version = 2012.0;
  std::vector<std::string> without;  // entries the resolver answers 0 for
  bool debugMode = false;
  // Pixels of every picture between no-access pages, instance data ending
  // at one, and the bytes before instance data checked after each call.
  bool guarded = false;
};

// ---------------------------------------------------------------------------
// Ownership across this interface (the host's references, as a program holds
// them):
// - A value returned by Call or Get carries one reference, which the caller
//   owns and drops (UnlockString / UnlockObject). For a direct-field read the
//   host adds that reference itself; the field keeps its own.
// - Reference arguments are borrowed: the caller keeps its reference.
// - A byref argument is a variable: the caller's own cell when the Arg names
//   one (two arguments naming one cell are one variable), else a cell of the
//   call's own, copied in before the call and out after it. Whatever
//   reference the variable holds afterwards belongs to the caller.
// - Set does not take the caller's reference. A direct field of a reference
//   type holds one reference of its own: Set takes one on the new value and
//   drops the old one. When an object dies the host leaves its instance data
//   alone: releasing what it holds is the destructors' business.
// - Every New* result and Application() carries one reference for the caller.
// - Everything still alive when the Host is destroyed is freed without
//   running destructors; the loaded DLLs are unloaded, so the next Host loads
//   them afresh.

class Host {
 public:
  explicit Host(const HostOptions& options = HostOptions());
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // The host whose entries are being called (one at a time per process).
  static Host* Current();

  // Loads a DLL and calls its REALPluginMain with the resolver. False with a
  // one-line message when it cannot be loaded or has no REALPluginMain, or when
  // a record it registered is malformed (the message names the record).
  bool Load(const std::string& path, std::string* error = nullptr);

  // --- resolver and entries
  void* Resolve(const char* entryName);  // what the plug-in's resolver answers
  void Withhold(const std::string& entry);
  void Provide(const std::string& entry);
  // The nth call of the entry from now on (1 = the next) fails: nil, false or
  // 0, and entries without a result do nothing.
  void FailOn(const std::string& entry, int nth);
  void ClearFaults();
  double Version() const;
  void SetDebugMode(bool on);
  // The entry calls made while each REALPluginMain ran, and while LogCalls
  // is on, in order, by name (at most 1,048,576 of one load or since the
  // last ClearCallLog; more is a host error). Calls made at other times are
  // only counted: the host keeps nothing per call.
  std::vector<std::string> CallLog() const;
  size_t CallLogSize() const;
  // Logs every entry call one by one from now on, for a caller that reads
  // the log and clears it between calls (plughost check).
  void LogCalls(bool on);
  // Forgets the log and every count.
  void ClearCallLog();
  int CallCount(const std::string& entry) const;  // calls since the last ClearCallLog
  std::optional<int32_t> InterfaceVersion() const;  // last RegisterPluginVersion
  const std::vector<std::string>& Messages() const;  // texts shown by RuntimeMsgBox
  void ClearMessages();

  // Misuse the host noticed and survived (a reference dropped that was not
  // held, a lock ended that was not taken, a call it could not make, ...).
  // A sound test ends with none.
  const std::vector<std::string>& Errors() const;
  void ClearErrors();
  // What plug-in code did outside the calling convention or the memory it
  // was given, noticed at the call that did it and survived: a register or
  // flag left changed ("changed edi from 0x5eb50003 to 0x00000000", "moved
  // esp by +8 bytes"), a byref variable written past its width, bytes before
  // instance data written. A sound test ends with none.
  const std::vector<std::string>& Breaches() const;
  void ClearBreaches();
  // How breaches and guard faults name a picture's pixels or an object's
  // instance data: a possessive ("the receiver's", "its", "p's").
  void NameInBreaches(HostObject object, const std::string& possessive);
  // The malformed records of the last Load, each refused with its number
  // among the records that load handed over (1 = the first) and why.
  struct Refusal {
    int record = 0;
    std::string message;
  };
  const std::vector<Refusal>& Refusals() const;
  int Loads() const;  // Load calls that reached REALPluginMain

  // --- registrations, in order received
  const std::vector<Registration>& Registrations() const;
  const Registration* FindClass(const std::string& name) const;  // a Class registration
  // The class's registration, then its superclasses' up to the root; empty
  // for a name no plug-in registered as a class.
  std::vector<const Registration*> ClassChain(const std::string& className) const;
  // Every method the host has for owner (class name, extended host class,
  // module name, or "" for global methods).
  const MethodRecord* FindMethod(const std::string& owner, const std::string& declaration) const;
  const PropertyRecord* FindProperty(const std::string& className, const std::string& name) const;

  // --- calling registered routines the way the host does
  // receiver is the object for class and extension members, nullptr for
  // module members and global methods.
  Value Call(HostObject receiver, const std::string& owner, const std::string& declaration,
             std::vector<Arg>& args);
  Value Call(HostObject receiver, const std::string& owner, const std::string& declaration);
  // Calls a method record's routine: receiver first when passReceiver.
  Value CallRecord(HostObject receiver, const MethodRecord& method, bool passReceiver,
                   std::vector<Arg>& args);
  // Calls a routine directly: receiver first when passReceiver (class and
  // extension members), then the arguments, read by the declaration.
  Value Invoke(void* function, const Declaration& declaration, HostObject receiver,
               bool passReceiver, std::vector<Arg>& args);
  // Assigns to an assignable member (a method record with a setter).
  void Assign(HostObject receiver, const std::string& owner, const std::string& declaration,
              const Value& value);
  // Properties through the host's own machinery (direct field or routine).
  Value Get(HostObject object, const std::string& className, const std::string& property);
  void Set(HostObject object, const std::string& className, const std::string& property,
           const Value& value);
  // The same through a record: owner is the class registration holding it.
  Value Get(HostObject object, const Registration& owner, const PropertyRecord& property);
  void Set(HostObject object, const Registration& owner, const PropertyRecord& property,
           const Value& value);

  // --- objects (each New* result carries one reference owned by the caller)
  HostObject NewInstance(const std::string& className);  // nil for an unknown class
  void LockObject(HostObject object);
  void UnlockObject(HostObject object);
  int RefCount(const void* objectOrString) const;
  std::string ClassName(HostObject object) const;
  // Instance data of the named class (the object's class or a superclass).
  uint8_t* InstanceData(HostObject object, const std::string& className);
  HostObject Application();  // the application object (one reference)

  // --- strings
  HostString NewString(const std::string& bytes, uint32_t encoding = kEncodingUTF8);
  std::string Bytes(HostString string) const;
  uint32_t Encoding(HostString string) const;
  std::string Utf8(HostString string) const;  // converted for reading
  void LockString(HostString string);
  void UnlockString(HostString string);
  // Drops the reference a string or object value carries; nil and plain
  // values carry none.
  void Release(const Value& value);

  // --- pictures: real DIB sections, bottom row stored first
  HostPicture NewPicture(int32_t width, int32_t height, PictureFormat format = PictureFormat::Bits32);
  int32_t PictureWidth(HostPicture picture) const;
  int32_t PictureHeight(HostPicture picture) const;
  PictureFormat Format(HostPicture picture) const;
  int32_t RowBytes(HostPicture picture) const;
  uint8_t* StoredRow(HostPicture picture, int32_t y);  // y counts stored rows
  uint32_t StoredPixel(HostPicture picture, int32_t x, int32_t y) const;  // 32-bit pictures
  void SetStoredPixel(HostPicture picture, int32_t x, int32_t y, uint32_t value);

  // --- windows: real Win32 windows
  // Nil when none can be made, and then why in one line (the Windows error).
  HostWindow NewWindow(WindowKind kind = WindowKind::Native, std::string* why = nullptr);
  void* WindowHandle(HostWindow window) const;  // HWND, null without one
  int LockCount(HostPicture picture) const;     // open description locks

  // --- folder items
  HostFolderItem NewFolderItem(const std::string& path);

  // --- accounting
  LiveCounts Live() const;

  struct Impl;  // the host library's own inside (host_impl.h)

 private:
  friend Impl* CurrentImpl();
  std::unique_ptr<Impl> impl_;
};

}  // namespace ref
