// Objects: instances of plug-in classes (header, instance data, constructors
// and destructors), references, and the lifetime of the host's own objects.
#include <cstdlib>
#include <cstring>

#include "host/host_impl.h"
#include "host/plugin_watch.h"

namespace ref {

// The cast drops const only to match the table's key type; the object itself is not touched. Null
// means the host has no record of this address.
ObjectInfo* Host::Impl::Find(const void* object) {
  auto it = objects.find(const_cast<void*>(object));
  return it == objects.end() ? nullptr : &it->second;
}

// Sizes below the header's are raised to it, since the header bytes are written whatever the size
// asked for. Only instances get a guarded block, and only under the option; other blocks come
// zeroed from calloc. Returns null when there is no block to be had.
HostObject Host::Impl::NewObject(ObjectKind kind, uint32_t size) {
  if (size < kHeaderSize) size = kHeaderSize;
  ObjectInfo info;
  info.kind = kind;
  auto* block = kind == ObjectKind::Instance && options.guarded
                    ? NewGuardedBlock(size, &info)
                    : static_cast<uint8_t*>(std::calloc(1, size));
  if (block == nullptr) return nullptr;
  // A recognisable header: data read at the object's own address shows up.
  std::memset(block, kHeaderByte, kHeaderSize);
  // Recorded last: NewGuardedBlock is handed the address of info, so the table takes its copy only
  // after that call.
  objects.emplace(block, info);
  return reinterpret_cast<HostObject>(block);
}

ClassInfo* Host::Impl::ClassOf(const std::string& name) {
  auto it = classByName.find(name);
  return it == classByName.end() ? nullptr : it->second;
}

HostObject Host::Impl::NewInstance(const std::string& className) {
  ClassInfo* cls = ClassOf(className);
  if (cls == nullptr) return nullptr;
  HostObject object = NewObject(ObjectKind::Instance, cls->totalSize);
  if (object == nullptr) return nullptr;
  ObjectInfo* info = Find(object);
  info->cls = cls;
  if (info->block) {
    info->possessive = "a " + cls->name + "'s";
    RenameGuarded(info->guard, info->possessive.c_str());
  }
  // Constructors run from the root down, so that a class's constructor finds the super-class's
  // part already set up. For C under B under A, chain is {C, B, A} and the reverse walk calls A,
  // B, C.
  std::vector<ClassInfo*> chain;
  for (ClassInfo* c = cls; c; c = c->super) chain.push_back(c);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if ((*it)->constructor && InPlace(**it))
      CallWithWord((*it)->constructor, object, "the constructor of ", (*it)->name.c_str());
  return object;
}

void Host::Impl::Lock(HostObject object) {
  if (object == nullptr) return;
  ObjectInfo* info = Find(object);
  if (info == nullptr) return Error("a reference added to an object the host does not know");
  // A dying object's count stays as it is. Otherwise a destructor that locks and unlocks its own
  // object would bring the count back to zero and start Destroy again.
  if (!info->dying) ++info->refs;
}

void Host::Impl::Unlock(HostObject object) {
  if (object == nullptr) return;
  ObjectInfo* info = Find(object);
  if (info == nullptr) return Error("a reference dropped from an object the host does not know");
  if (info->dying) return;
  // Destroy erases the table entry that info points to, so neither info nor the object may be used
  // after this.
  if (--info->refs == 0) Destroy(object, *info);
}

// Destructors run from the object's class up to the root. The host never
// drops what the instance data holds: that is the destructors' business.
void Host::Impl::Destroy(void* object, ObjectInfo& info) {
  // Set before the destructors run, because Lock and Unlock test it while they do.
  info.dying = true;
  if (info.kind == ObjectKind::Instance) {
    for (ClassInfo* c = info.cls; c; c = c->super)
      if (c->destructor && InPlace(*c))
        CallWithWord(c->destructor, object, "the destructor of ", c->name.c_str());
  } else {
    ReleaseHostObject(info, false);
  }
  if (object == application) application = nullptr;
  // info is the table's own entry, which erase destroys, so a copy is kept for FreeBlock.
  ObjectInfo gone = info;
  objects.erase(object);
  FreeBlock(object, gone);
}

// The object is made on first use; later calls add a reference to the same one. Destroy clears the
// pointer, so the call after that makes a new object.
HostObject Host::Impl::Application() {
  if (application) {
    Lock(static_cast<HostObject>(application));
    return static_cast<HostObject>(application);
  }
  application = NewObject(ObjectKind::Application, kHeaderSize);
  return static_cast<HostObject>(application);
}

void Host::Impl::ReleaseHostObject(ObjectInfo& info, bool teardown) {
  switch (info.kind) {
    case ObjectKind::Picture:
      if (info.picture.locks && !teardown) {
        Error("a picture went away with " + std::to_string(info.picture.locks) +
              " description locks open");
        orphanLocks += info.picture.locks;  // still counted: they were never ended
      }
      ReleaseDib(info.picture);
      break;
    case ObjectKind::Graphics:
      // This may be the target's last reference, in which case the target is destroyed in turn.
      // Teardown leaves the target's count alone.
      if (!teardown) Unlock(info.target);
      break;
    case ObjectKind::Window:
      if (info.window) DestroyWindow(info.window);
      break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// Host members

HostObject Host::NewInstance(const std::string& className) {
  return impl_->NewInstance(className);
}
void Host::LockObject(HostObject object) { impl_->Lock(object); }
void Host::UnlockObject(HostObject object) { impl_->Unlock(object); }

// Takes an object or a string; an address that is neither counts as 0.
int Host::RefCount(const void* objectOrString) const {
  if (ObjectInfo* info = impl_->Find(objectOrString)) return info->refs;
  if (impl_->IsString(objectOrString))
    return reinterpret_cast<const StringRecord*>(objectOrString)->refs;
  return 0;
}

std::string Host::ClassName(HostObject object) const {
  ObjectInfo* info = impl_->Find(object);
  if (info == nullptr) return "";
  switch (info->kind) {
    case ObjectKind::Instance: return info->cls->name;
    case ObjectKind::Picture: return "Picture";
    case ObjectKind::Graphics: return "Graphics";
    case ObjectKind::Window: return "Window";
    case ObjectKind::FolderItem: return "FolderItem";
    case ObjectKind::Application: return "Application";
  }
  return "";
}

uint8_t* Host::InstanceData(HostObject object, const std::string& className) {
  ClassInfo* wanted = impl_->ClassOf(className);
  ObjectInfo* info = impl_->Find(object);
  if (wanted == nullptr || info == nullptr || info->kind != ObjectKind::Instance) {
    impl_->Error("no instance data of " + className + " in that object");
    return nullptr;
  }
  // Asking for a super-class of the object's class gives that super-class's part of the block, at
  // its own offset. A class outside the chain is reported and gives null.
  for (ClassInfo* c = info->cls; c; c = c->super)
    if (c == wanted) return reinterpret_cast<uint8_t*>(object) + c->dataOffset;
  impl_->Error("the object is a " + info->cls->name + ", not a " + className);
  return nullptr;
}

HostObject Host::Application() { return impl_->Application(); }

}  // namespace ref
