// Guarded memory: instance data that ends at a no-access page, and pictures
// whose pixels sit between no-access pages while staying real DIB sections
// (a DIB section over a file mapping, its first pages made no-access, the
// pixels placed so that their end is the end of the view). Plug-in code
// that touches a guard faults there, and the plug-in watch names what it
// touched; the bytes before instance data, which no fault guards, are
// compared after each call.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "host/call_thunk.h"
#include "host/host_impl.h"
#include "host/plugin_watch.h"

namespace ref {
namespace {

constexpr uintptr_t kGranule = 0x10000;  // where the system places views and blocks

uintptr_t PageSize() {
  static const uintptr_t size = [] {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return static_cast<uintptr_t>(info.dwPageSize);
  }();
  return size;
}

uintptr_t AlignUp(uintptr_t v, uintptr_t to) { return (v + to - 1) / to * to; }

void NoAccess(uintptr_t from, uintptr_t to) {
  DWORD old;
  if (to > from) VirtualProtect(reinterpret_cast<void*>(from), to - from, PAGE_NOACCESS, &old);
}

void* At(uintptr_t a) { return reinterpret_cast<void*>(a); }

}  // namespace

uint8_t* Host::Impl::NewGuardedBlock(uint32_t size, ObjectInfo* info) {
  const uintptr_t page = PageSize();
  const uintptr_t used = AlignUp(size, 4);  // objects stay word-aligned
  const uintptr_t dataPages = AlignUp(used, page) / page;
  auto* base = static_cast<uint8_t*>(
      VirtualAlloc(nullptr, (dataPages + 2) * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  if (base == nullptr) return nullptr;
  const uintptr_t front = reinterpret_cast<uintptr_t>(base) + page;
  const uintptr_t end = front + dataPages * page;
  NoAccess(front - page, front);
  NoAccess(end, end + page);
  info->block = base;
  info->possessive = "an object's";
  info->guard = GuardRegion(Guarded::InstanceData, At(front - page), At(front), At(end),
                            At(end + page), info->possessive.c_str());
  return static_cast<uint8_t*>(At(end - used));  // zero-filled by the system
}

void Host::Impl::FreeBlock(void* object, ObjectInfo& info) {
  if (info.block == nullptr) return std::free(object);
  UnguardRegion(info.guard);
  VirtualFree(info.block, 0, MEM_RELEASE);
}

HBITMAP Host::Impl::NewGuardedDib(const BITMAPINFO& bmi, size_t bytes, PictureData* p) {
  const uintptr_t page = PageSize();
  // The pixels' end is the view's end; before them a whole no-access page.
  uintptr_t offset = page + AlignUp(bytes, page) - bytes;
  // A view ending on a granule would have other memory right after it.
  if ((offset + bytes) % kGranule == 0) offset += page;
  const uint64_t total = offset + bytes;
  HANDLE section = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE,
                                      static_cast<DWORD>(total >> 32), static_cast<DWORD>(total),
                                      nullptr);
  if (section == nullptr) return nullptr;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, section,
                                    static_cast<DWORD>(offset));
  if (bitmap == nullptr || bits == nullptr) {
    if (bitmap) DeleteObject(bitmap);
    CloseHandle(section);
    return nullptr;
  }
  const uintptr_t begin = reinterpret_cast<uintptr_t>(bits);
  const uintptr_t view = begin - offset, end = begin + bytes;
  const uintptr_t frontEnd = begin / page * page;
  NoAccess(view, frontEnd);
  // Past the view, up to the next granule, nothing is mapped: a touch faults.
  const uintptr_t above = std::max(AlignUp(end, kGranule), end + page);
  p->bits = static_cast<uint8_t*>(bits);
  p->section = section;
  p->guard = GuardRegion(Guarded::Pixels, At(view), At(frontEnd), At(end), At(above), "a picture's");
  return bitmap;
}

void Host::Impl::ReleaseDib(PictureData& p) {
  DeleteObject(p.bitmap);
  if (p.section) CloseHandle(p.section);
  UnguardRegion(p.guard);
  p.section = nullptr;
  p.guard = -1;
}

void Host::Impl::CheckHeaders() {
  for (auto& entry : objects) {
    ObjectInfo& info = entry.second;
    if (info.kind != ObjectKind::Instance || info.block == nullptr) continue;
    auto* header = static_cast<uint8_t*>(entry.first);
    for (uint32_t i = 0; i < kHeaderSize; ++i)
      if (header[i] != kHeaderByte) {
        Breached({"wrote " + GuardedPhrase(Guarded::InstanceData, true, info.possessive.c_str())});
        std::memset(header, kHeaderByte, kHeaderSize);  // so the host goes on
        break;
      }
  }
}

void Host::Impl::CallWithWord(const void* routine, const void* word, const char* step,
                              const char* subject) {
  uint32_t words[kThunkWords] = {reinterpret_cast<uint32_t>(word)};
  const size_t first = breaches.size();
  {
    PluginCode watched(routine, step, subject);
    AfterPluginCode(CallThroughThunk(routine, words, ThunkResult::Word).breaches);
  }
  if (*subject != 0)
    for (size_t i = first; i < breaches.size(); ++i)
      breaches[i].append(" in ").append(step).append(subject);
}

// ---------------------------------------------------------------------------
// Host members

const std::vector<std::string>& Host::Breaches() const { return impl_->breaches; }
void Host::ClearBreaches() {
  impl_->breaches.clear();
  impl_->droppedBreaches = 0;
}

void Host::NameInBreaches(HostObject object, const std::string& possessive) {
  ObjectInfo* info = impl_->Find(object);
  if (info == nullptr) return;
  info->possessive = possessive;
  RenameGuarded(info->kind == ObjectKind::Picture ? info->picture.guard : info->guard,
                possessive.c_str());
}

}  // namespace ref
