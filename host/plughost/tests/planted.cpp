// A plug-in with one planted fault per build (PLANT_...) beside members that
// are sound: plughost check must report the planted one, by name, and
// nothing else.
#include <windows.h>
#include <process.h>
#include <xmmintrin.h>

#include <cstring>
#include <utility>

#include <cstdlib>
#include <stdexcept>

#include "frame/bindings.h"
#include "frame/plugin.h"

// Mistakes of the calling convention no compiler makes on its own.
extern "C" {
[[maybe_unused]] int32_t ClobberEdi() asm("planted_clobber_edi");
[[maybe_unused]] int32_t LeaveDirection() asm("planted_leave_direction");
[[maybe_unused]] int32_t LeaveControlWord() asm("planted_leave_control_word");
}
asm(R"(
    .text
planted_clobber_edi:
    xorl %edi, %edi
    movl $1, %eax
    ret
planted_leave_direction:
    std
    movl $1, %eax
    ret
planted_leave_control_word:
    pushl $0x0c7f
    fldcw (%esp)
    addl $4, %esp
    movl $1, %eax
    ret
)");

namespace {

volatile bool g_forever = true;  // read at run time: the loop never ends

int32_t Twice(int32_t x) { return 2 * x; }

// A new picture of the receiver's size, its lock given back on every path.
HostPicture Copy(HostPicture self) {
  PictureDescription d{};
  if (!host::REALLockPictureDescription(self, &d, 7)) return nullptr;
  HostPicture copy = host::newPicture(d.width, d.height, 32);
  host::unlockPictureDescription(self);
  return copy;
}

[[maybe_unused]] int32_t LeakString() {
  HostString s = host::REALBuildString("kept", 4);
  return s != nullptr;  // never given back
}

[[maybe_unused]] int32_t ReleaseTwice() {
  HostString s = host::REALBuildString("once", 4);
  host::REALUnlockString(s);
  host::REALUnlockString(s);
  return 0;
}

[[maybe_unused]] HostPicture KeepLockOnFailure(HostPicture self) {
  PictureDescription d{};
  if (!host::REALLockPictureDescription(self, &d, 7)) return nullptr;
  HostPicture copy = host::newPicture(d.width, d.height, 32);
  if (copy == nullptr) return nullptr;  // the lock stays
  host::unlockPictureDescription(self);
  return copy;
}

[[maybe_unused]] int32_t TrustNewPicture(HostPicture) {
  HostPicture p = host::newPicture(2, 2, 32);
  int32_t first = *reinterpret_cast<volatile int32_t*>(p);  // nil when newPicture failed
  host::REALUnlockObject(p);
  return first != 0;
}

// Pops its own two arguments, which the caller pops too.
[[maybe_unused]] __attribute__((stdcall)) int32_t PopArguments(int32_t a, int32_t b) { return a + b; }

[[maybe_unused]] int32_t FlushToZero() {
  _mm_setcsr(_mm_getcsr() | 0x8000);  // meant for its own loop, never put back
  return 1;
}

// Writes four bytes into a byref boolean.
[[maybe_unused]] void SetFlag(int32_t* flag) { *flag = 1; }

// The receiver's pixels through its bitmap, the lock held while they are in
// use; each visit gets the row address, the row's bytes as the routine
// believes them, and the stride it believes.
template <typename Visit>
[[maybe_unused]] int32_t WithPixels(HostPicture self, Visit visit) {
  PictureDescription d{};
  if (!host::REALLockPictureDescription(self, &d, 7)) return 0;
  DIBSECTION dib{};
  int32_t sum = 0;
  if (GetObjectA(d.handle, sizeof dib, &dib) == sizeof dib)
    sum = visit(static_cast<uint8_t*>(dib.dsBm.bmBits), dib);
  host::unlockPictureDescription(self);
  return sum;
}

// Clears one row more than the picture has.
[[maybe_unused]] int32_t ClearRows(HostPicture self) {
  return WithPixels(self, [](uint8_t* bits, const DIBSECTION& dib) {
    for (int32_t y = 0; y <= dib.dsBm.bmHeight; ++y)
      std::memset(bits + y * dib.dsBm.bmWidthBytes, 0, dib.dsBm.bmWidthBytes);
    return 1;
  });
}

// A left-neighbour sum that starts at x = -1.
[[maybe_unused]] int32_t LeftEdges(HostPicture self) {
  return WithPixels(self, [](uint8_t* bits, const DIBSECTION& dib) {
    const volatile uint32_t* row = reinterpret_cast<const uint32_t*>(bits);
    int32_t sum = 0;
    for (int32_t x = 0; x < dib.dsBm.bmWidth; ++x) sum += static_cast<int32_t>(row[x - 1]);
    return sum;
  });
}

// Takes every picture for 32-bit: four bytes a pixel, no row padding.
[[maybe_unused]] int32_t SumAs32(HostPicture self) {
  return WithPixels(self, [](uint8_t* bits, const DIBSECTION& dib) {
    const volatile uint32_t* p = reinterpret_cast<const uint32_t*>(bits);
    int32_t sum = 0;
    for (int32_t i = 0; i < dib.dsBm.bmWidth * dib.dsBm.bmHeight; ++i) sum += static_cast<int32_t>(p[i]);
    return sum;
  });
}

// A mirrored copy that mirrors the receiver in place first.
[[maybe_unused]] HostPicture MirrorInPlaceFirst(HostPicture self) {
  WithPixels(self, [](uint8_t* bits, const DIBSECTION& dib) {
    for (int32_t y = 0; y < dib.dsBm.bmHeight; ++y) {
      uint8_t* row = bits + y * dib.dsBm.bmWidthBytes;
      const int32_t bytes = dib.dsBm.bmBitsPixel / 8;
      for (int32_t x = 0; x < dib.dsBm.bmWidth / 2; ++x)
        for (int32_t b = 0; b < bytes; ++b)
          std::swap(row[x * bytes + b], row[(dib.dsBm.bmWidth - 1 - x) * bytes + b]);
    }
    return 1;
  });
  return Copy(self);
}

// A 4 x 4 DIB section for a look at its bits, never deleted.
[[maybe_unused]] int32_t LeakBitmap() {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = 4;
  info.bmiHeader.biHeight = 4;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  return bitmap != nullptr;
}

// Writes through the block without asking whether there is one.
[[maybe_unused]] int32_t TrustGlobalAlloc() {
  auto* block = static_cast<volatile int32_t*>(GlobalAlloc(GMEM_FIXED, 16));
  block[0] = 7;
  int32_t seven = block[0];
  GlobalFree(const_cast<int32_t*>(block));
  return seven;
}

// A worker that asks the host something after the member has returned.
DWORD WINAPI AskLater(void*) {
  Sleep(20);
  host::REALInDebugMode();
  return 0;
}

// Starts the worker and lets go of its handle: 1, or 0 when it cannot.
[[maybe_unused]] int32_t Start(LPTHREAD_START_ROUTINE worker) {
  HANDLE thread = CreateThread(nullptr, 0, worker, nullptr, 0, nullptr);
  if (thread == nullptr) return 0;
  CloseHandle(thread);
  return 1;
}

[[maybe_unused]] int32_t StartAsker() { return Start(AskLater); }

// A worker waiting for work that never comes.
DWORD WINAPI WaitForever(void*) {
  while (g_forever) Sleep(10);
  return 0;
}

[[maybe_unused]] int32_t StartWaiter() { return Start(WaitForever); }

// The same waiter started through the C run time.
unsigned __stdcall WaitForeverCrt(void*) { return WaitForever(nullptr); }
[[maybe_unused]] int32_t StartCrtWaiter() {
  uintptr_t thread = _beginthreadex(nullptr, 0, WaitForeverCrt, nullptr, 0, nullptr);
  if (thread == 0) return 0;
  CloseHandle(reinterpret_cast<HANDLE>(thread));
  return 1;
}

// A timer that asks the host something on every tick, never killed.
void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) { host::REALInDebugMode(); }

[[maybe_unused]] int32_t StartTicking() { return SetTimer(nullptr, 0, 10, Tick) != 0; }

// The same on a timer-queue timer, whose callback runs on a pool thread.
void CALLBACK QueueTick(void*, BOOLEAN) { host::REALInDebugMode(); }

[[maybe_unused]] int32_t StartQueueTicking() {
  HANDLE timer = nullptr;
  return CreateTimerQueueTimer(&timer, nullptr, QueueTick, nullptr, 10, 10, 0) != 0;
}

// An object that keeps a worker thread as its state, ended by its destructor.
struct Keeper {
  HANDLE stop;
  HANDLE thread;
};

DWORD WINAPI WaitForStop(void* stop) {
  WaitForSingleObject(stop, INFINITE);
  return 0;
}

ClassDefinition* KeeperClass();

[[maybe_unused]] void ConstructKeeper(HostObject self) {
  Keeper* k = InstanceData<Keeper>(*KeeperClass(), self);
  k->stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  k->thread = k->stop != nullptr ? CreateThread(nullptr, 0, WaitForStop, k->stop, 0, nullptr) : nullptr;
}

[[maybe_unused]] void DestroyKeeper(HostObject self) {
  Keeper* k = InstanceData<Keeper>(*KeeperClass(), self);
  if (k->thread != nullptr) {
    SetEvent(k->stop);
    WaitForSingleObject(k->thread, INFINITE);
    CloseHandle(k->thread);
  }
  if (k->stop != nullptr) CloseHandle(k->stop);
}

[[maybe_unused]] bool KeeperAlive(HostObject self) {
  return InstanceData<Keeper>(*KeeperClass(), self)->thread != nullptr;
}

// Lets a C++ exception out of the member.
[[maybe_unused]] int32_t Throw(int32_t x) {
  if (x == 0) throw std::runtime_error("zero");
  return x;
}

// Takes one of each kind of Windows resource and gives each back, on every
// path; the LEAKED_ builds each forget one.
void CALLBACK Quiet(HWND, UINT, UINT_PTR, DWORD) {}
[[maybe_unused]] void* volatile g_lastBlock = nullptr;
void CALLBACK QuietQueued(void*, BOOLEAN) {}

[[maybe_unused]] int32_t TakeAndGiveBack() {
  int32_t taken = 0;
  if (void* block = std::calloc(4, 4)) {
    void* grown = std::realloc(block, 64);
    std::free(grown != nullptr ? grown : block);
    ++taken;
  }
#if defined(PLANT_LEAKED_BLOCK)
  // Written where the compiler cannot drop it, then forgotten at the next call.
  g_lastBlock = std::malloc(8);
  if (g_lastBlock != nullptr) ++taken;
#endif
  if (HGLOBAL global = GlobalAlloc(GMEM_FIXED, 16)) {
    GlobalFree(global);
    ++taken;
  }
  if (HDC screen = GetDC(nullptr)) {
    if (HDC memory = CreateCompatibleDC(screen)) {
      if (HBITMAP bitmap = CreateCompatibleBitmap(screen, 2, 2)) {
        HGDIOBJ was = SelectObject(memory, bitmap);
        if (was != nullptr) SelectObject(memory, was);
        DeleteObject(bitmap);
        ++taken;
      }
#if !defined(PLANT_LEAKED_DC)
      DeleteDC(memory);
#endif
    }
    ReleaseDC(nullptr, screen);
  }
  if (HWND window = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr)) {
#if !defined(PLANT_LEAKED_WINDOW)
    DestroyWindow(window);
#else
    static_cast<void>(window);
#endif
    ++taken;
  }
  if (HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
    if (SetEvent(event)) ++taken;
#if !defined(PLANT_LEAKED_EVENT)
    CloseHandle(event);
#endif
  }
  if (HMODULE library = LoadLibraryA("USER32.DLL")) {
    FreeLibrary(library);
    ++taken;
  }
  if (UINT_PTR timer = SetTimer(nullptr, 0, 60000, Quiet)) {
    KillTimer(nullptr, timer);
    ++taken;
  }
  HANDLE queued = nullptr;
  if (CreateTimerQueueTimer(&queued, nullptr, QuietQueued, nullptr, 60000, 0, 0)) {
    DeleteTimerQueueTimer(nullptr, queued, INVALID_HANDLE_VALUE);
    ++taken;
  }
  return taken;
}

// A Windows function the check has no row for.
[[maybe_unused]] int32_t ClickTime() { return GetDoubleClickTime() > 0; }
// A host object that is no folder item.
[[maybe_unused]] HostObject PictureAsFolderItem() { return host::newPicture(2, 2, 32); }

// A 24-bit picture is first copied to 32 bits, without a nil check: the
// path only a 24-bit receiver takes.
[[maybe_unused]] int32_t DepthOnlyOn24(HostPicture self) {
  PictureDescription d{};
  if (!host::REALLockPictureDescription(self, &d, 7)) return 0;
  BITMAP bitmap{};
  int32_t bits = GetObjectW(d.handle, sizeof bitmap, &bitmap) ? bitmap.bmBitsPixel : 0;
  host::unlockPictureDescription(self);
  if (bits == 24) {
    HostPicture copy = host::newPicture(d.width, d.height, 32);
    bits = *reinterpret_cast<volatile int32_t*>(copy) != 0 ? 32 : 24;
    host::REALUnlockObject(copy);
  }
  return bits;
}

// Guards the divisor but not the one quotient that overflows.
[[maybe_unused]] int32_t Quotient(int32_t a, int32_t b) {
  if (b == 0) return 0;
  volatile int32_t divisor = b;
  return a / divisor;
}

// Reads every pixel's whole row for each pixel: fine on 4 x 3, slow on a
// large picture.
[[maybe_unused]] int32_t QuadraticSum(HostPicture self) {
  PictureDescription d{};
  if (!host::REALLockPictureDescription(self, &d, 7)) return 0;
  BITMAP bitmap{};
  uint32_t sum = 0;
  if (GetObjectW(d.handle, sizeof bitmap, &bitmap) && bitmap.bmBits != nullptr &&
      bitmap.bmBitsPixel == 32) {
    const volatile uint32_t* pixels = static_cast<const uint32_t*>(bitmap.bmBits);
    for (int32_t y = 0; y < bitmap.bmHeight; ++y)
      for (int32_t x = 0; x < bitmap.bmWidth; ++x)
        for (int32_t i = 0; i < bitmap.bmWidth; ++i) sum += pixels[y * bitmap.bmWidth + i];
  }
  host::unlockPictureDescription(self);
  return static_cast<int32_t>(sum);
}

// Returns through a return address it overwrote, as a stack buffer overrun
// does: into a page of its own that loops for ever.
[[maybe_unused]] __attribute__((noinline)) int32_t OverwriteReturn() {
  auto* spin = static_cast<unsigned char*>(
      VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE));
  if (spin == nullptr) return 0;
  spin[0] = 0xEB;  // jmp to itself
  spin[1] = 0xFE;
  void* volatile* frame = static_cast<void* volatile*>(__builtin_frame_address(0));
  frame[1] = spin;  // the return address, above the saved frame pointer
  return 0;
}

[[maybe_unused]] int32_t Spin() {
  while (g_forever) {
  }
  return 0;
}

MethodDefinition globals[] = {
    METHOD("TwiceXKZ(x as integer) as integer", Twice),
#if defined(PLANT_LEAKED_STRING) || defined(PLANT_DIES_AFTER_LAST)
    METHOD("LeakXKZ as integer", LeakString),  // dies_after_last: a finding it must keep
#elif defined(PLANT_DOUBLE_RELEASE)
    METHOD("ReleaseTwiceXKZ as integer", ReleaseTwice),
#elif defined(PLANT_UNKNOWN_TYPE)
    METHOD("TakeXKZ(x as NowhereXKZ) as integer", Twice),
#elif defined(PLANT_LOOP)
    METHOD("SpinXKZ as integer", Spin),
#elif defined(PLANT_CHANGED_EDI)
    METHOD("ClobberXKZ as integer", ClobberEdi),
#elif defined(PLANT_STDCALL)
    METHOD("PopXKZ(a as integer, b as integer) as integer", PopArguments),
#elif defined(PLANT_X87_CONTROL)
    METHOD("ChopXKZ as integer", LeaveControlWord),
#elif defined(PLANT_FLUSH_TO_ZERO)
    METHOD("FlushXKZ as integer", FlushToZero),
#elif defined(PLANT_INTEGER_FOR_DOUBLE)
    METHOD("TwiceDoubleXKZ(x as integer) as double", Twice),
#elif defined(PLANT_DIRECTION_FLAG)
    METHOD("BackwardsXKZ as integer", LeaveDirection),
#elif defined(PLANT_WIDE_BYREF)
    METHOD("SetFlagXKZ(byref flag as boolean)", SetFlag),
#elif defined(PLANT_ARGUMENT_ROW_PAST_END)
    METHOD("ClearXKZ(p as picture) as integer", ClearRows),
#elif defined(PLANT_LEAKED_BITMAP)
    METHOD("BitmapXKZ as integer", LeakBitmap),
#elif defined(PLANT_UNCHECKED_GLOBALALLOC)
    METHOD("BlockXKZ as integer", TrustGlobalAlloc),
#elif defined(PLANT_THREAD_CALLS_HOST)
    METHOD("AskLaterXKZ as integer", StartAsker),
#elif defined(PLANT_THREAD_LEFT_RUNNING)
    METHOD("WaiterXKZ as integer", StartWaiter),
#elif defined(PLANT_CRT_THREAD_LEFT_RUNNING)
    METHOD("CrtWaiterXKZ as integer", StartCrtWaiter),
#elif defined(PLANT_TIMER_CALLS_HOST)
    METHOD("TickXKZ as integer", StartTicking),
#elif defined(PLANT_QUEUE_TIMER_CALLS_HOST)
    METHOD("QueueTickXKZ as integer", StartQueueTicking),
#elif defined(PLANT_EXCEPTION_LEAVES)
    METHOD("ThrowXKZ(x as integer) as integer", Throw),
#elif defined(PLANT_RELEASED_ALL) || defined(PLANT_LEAKED_BLOCK) || defined(PLANT_LEAKED_DC) || \
    defined(PLANT_LEAKED_WINDOW) || defined(PLANT_LEAKED_EVENT)
    METHOD("TakeAndGiveBackXKZ as integer", TakeAndGiveBack),
#elif defined(PLANT_UNWATCHED)
    METHOD("ClickTimeXKZ as integer", ClickTime),
#elif defined(PLANT_WRONG_RESULT_TYPE)
    METHOD("NotAFolderItemXKZ as folderitem", PictureAsFolderItem),
#elif defined(PLANT_PAIR_OF_EDGES)
    METHOD("QuotientXKZ(a as integer, b as integer) as integer", Quotient),
#elif defined(PLANT_STACK_OVERWRITTEN)
    METHOD("OverwriteXKZ as integer", OverwriteReturn),
#endif
    METHOD("TwiceAgainXKZ(x as integer) as integer", Twice),
};

MethodDefinition pictureMethods[] = {
    METHOD("CopyXKZ as picture", Copy),
#if defined(PLANT_KEPT_LOCK)
    METHOD("CopyKeepingLockXKZ as picture", KeepLockOnFailure),
#elif defined(PLANT_CRASH_ON_NIL_PICTURE)
    METHOD("TrustXKZ as integer", TrustNewPicture),
#elif defined(PLANT_ROW_PAST_END)
    METHOD("ClearXKZ as integer", ClearRows),
#elif defined(PLANT_PIXEL_BEFORE)
    METHOD("LeftEdgesXKZ as integer", LeftEdges),
#elif defined(PLANT_24_AS_32)
    METHOD("SumXKZ as integer", SumAs32),
#elif defined(PLANT_CHANGED_RECEIVER)
    METHOD("MirroredXKZ as picture", MirrorInPlaceFirst),
#elif defined(PLANT_NIL_ON_24_BIT)
    METHOD("DepthXKZ as integer", DepthOnlyOn24),
#elif defined(PLANT_SLOW)
    METHOD("SumXKZ as integer", QuadraticSum),
#endif
};
ClassDefinition pictureExtension{.name = "Picture", METHOD_LIST(pictureMethods)};

#if defined(PLANT_PAST_INSTANCE_DATA) || defined(PLANT_IGNORED_OFFSET)
struct Counter {
  int32_t count;
};
extern ClassDefinition counterClass;
// Bumps the word after its own.
[[maybe_unused]] void BumpPast(HostObject self) {
  (&InstanceData<Counter>(counterClass, self)->count)[1] += 1;
}
// Takes the object's address for its data.
[[maybe_unused]] void BumpAtObject(HostObject self) { reinterpret_cast<Counter*>(self)->count += 1; }

MethodDefinition counterMethods[] = {
#if defined(PLANT_PAST_INSTANCE_DATA)
    METHOD("Bump", BumpPast),
#else
    METHOD("Bump", BumpAtObject),
#endif
};
ClassDefinition counterClass{.name = "CounterXKZ", .dataSize = sizeof(Counter),
                             METHOD_LIST(counterMethods)};
#endif

#if defined(PLANT_KEPT_THREAD)
MethodDefinition keeperMethods[] = {
    METHOD("AliveXKZ as boolean", KeeperAlive),
};
ClassDefinition keeperClass{
    .name = "KeeperXKZ",
    .dataSize = sizeof(Keeper),
    .constructor = ROUTINE(ConstructKeeper),
    .destructor = ROUTINE(DestroyKeeper),
    METHOD_LIST(keeperMethods),
};
ClassDefinition* KeeperClass() { return &keeperClass; }
#else
ClassDefinition* KeeperClass() { return nullptr; }
#endif

#if defined(PLANT_NIL_IN_CONSTRUCTOR) || defined(PLANT_KEPT_OBJECT) || \
    defined(PLANT_FORGOTTEN_FIELD) || defined(PLANT_ONE_AFTER_ANOTHER)
// A class of the plug-in's own, each build with one fault in its life.
struct ThingData {
  HostObject kept;     // an object the receiver holds a reference to
  HostString text;     // the string Load made
  HostString name;     // the Name field
  int32_t width;       // the width of a picture made by the constructor
};
ClassDefinition thingClass;  // filled in below; members find their data through it

ThingData* DataOf(HostObject self) { return InstanceData<ThingData>(thingClass, self); }

void ThingConstructor(HostObject self) {
#if defined(PLANT_NIL_IN_CONSTRUCTOR)
  // Measures a scratch picture and trusts it to be there.
  HostPicture scratch = host::newPicture(8, 8, 32);
  DataOf(self)->width = *reinterpret_cast<volatile int32_t*>(scratch) != 0 ? 8 : 0;
  host::REALUnlockObject(scratch);
#else
  (void)self;
#endif
}

void ThingDestructor(HostObject self) {
  ThingData* data = DataOf(self);
#if !defined(PLANT_KEPT_OBJECT)
  if (data->kept != nullptr) host::REALUnlockObject(data->kept);
#endif
  if (data->text != nullptr) host::REALUnlockString(data->text);
#if !defined(PLANT_FORGOTTEN_FIELD)
  if (data->name != nullptr) host::REALUnlockString(data->name);
#endif
  data->kept = nullptr;
  data->text = nullptr;
  data->name = nullptr;
}

// Keeps another thing, giving back the one kept before.
void Keep(HostObject self, HostObject other) {
  ThingData* data = DataOf(self);
  if (other != nullptr) host::REALLockObject(other);
  if (data->kept != nullptr) host::REALUnlockObject(data->kept);
  data->kept = other;
}

void Load(HostObject self) {
  ThingData* data = DataOf(self);
  if (data->text != nullptr) host::REALUnlockString(data->text);
  data->text = host::REALBuildString("loaded", 6);
}

// Gives back the text it loaded.
void Clear(HostObject self) {
  ThingData* data = DataOf(self);
  if (data->text != nullptr) host::REALUnlockString(data->text);
#if !defined(PLANT_ONE_AFTER_ANOTHER)
  data->text = nullptr;  // the planted build forgets this: the destructor gives it back again
#endif
}

int32_t WidthOf(HostObject self) { return DataOf(self)->width; }

MethodDefinition thingMethods[] = {
    METHOD("Keep(other as PlantedThingXKZ)", Keep),
    METHOD("Load", Load),
    METHOD("Clear", Clear),
    METHOD("Width as integer", WidthOf),
};
PropertyDefinition thingProperties[] = {
    FIELD("Name", "string", ThingData, name),
};
#endif

#if defined(PLANT_BAD_DECLARATION)
MethodDefinition badMethods[] = {
    METHOD("Broken(x integer) as integer", Twice),
};
ClassDefinition badClass{.name = "BrokenXKZ", METHOD_LIST(badMethods), .flags = 4};
#endif

}  // namespace

#if defined(PLANT_DIES_AFTER_LAST)
// Ends the process while the DLL is unloaded, once every member has been
// called, the way Windows ends one whose heap a plug-in damaged.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_DETACH) TerminateProcess(GetCurrentProcess(), 0xC0000374);
  return TRUE;
}
#endif

void PluginEntry() {
#if defined(PLANT_NIL_IN_CONSTRUCTOR) || defined(PLANT_KEPT_OBJECT) || \
    defined(PLANT_FORGOTTEN_FIELD) || defined(PLANT_ONE_AFTER_ANOTHER)
  thingClass = ClassDefinition{.name = "PlantedThingXKZ", .dataSize = sizeof(ThingData),
                               .constructor = ROUTINE(ThingConstructor),
                               .destructor = ROUTINE(ThingDestructor), PROPERTY_LIST(thingProperties),
                               METHOD_LIST(thingMethods), .flags = 4};
  RegisterClassForHost(&thingClass);
#endif
  PluginRegisterClassExtension(&pictureExtension);
#if defined(PLANT_BAD_DECLARATION)
  RegisterClassForHost(&badClass);
#elif defined(PLANT_KEPT_THREAD)
  RegisterClassForHost(&keeperClass);
#endif
#if defined(PLANT_PAST_INSTANCE_DATA) || defined(PLANT_IGNORED_OFFSET)
  RegisterClassForHost(&counterClass);
#endif
  RegisterGlobalMethods(globals);
}
