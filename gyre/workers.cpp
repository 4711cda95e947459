#include "workers.h"

#include <xmmintrin.h>

namespace {

#ifdef GYRE_SPLIT_ANY_SIZE
// Test builds: every picture is split, however small, so that small test
// pictures reach every band edge.
const int64_t kPixelsPerThread = 1;
#else
// One thread for every 1 M pixels of output (4 MB, first touched): a thread
// costs 1 to 2 ms to start, reach and end, and measured no gain on pictures
// of 1 M pixels, some from 2 M and more threads from 4 M.
const int64_t kPixelsPerThread = 1 << 20;
#endif

const SIZE_T kWorkerStack = 256 * 1024;  // reserved, not committed

// `made`: the threads this call's workers already have.
HANDLE StartThread(LPTHREAD_START_ROUTINE main, void* argument, int32_t made) {
#ifdef GYRE_THREADS_FAIL
  // Test builds: as when the system can make no more threads, once a call
  // has GYRE_THREADS_FAIL of them.
  if (made >= GYRE_THREADS_FAIL) return nullptr;
#endif
  (void)made;
  return CreateThread(nullptr, kWorkerStack, main, argument, STACK_SIZE_PARAM_IS_A_RESERVATION,
                      nullptr);
}

// How long a wait lasts before the interlocked words are read again: what a
// lost signal costs. Idle threads wake this often, which costs nothing seen.
const DWORD kWaitMs = 20;

}  // namespace

Workers::Workers() : limit_(gyre::ThreadCount()) {}

Workers::~Workers() {
  if (made_ == 0) {
    if (idle_ != nullptr) CloseHandle(idle_);
    return;
  }
  InterlockedExchange(&ending_, 1);
  HANDLE threads[gyre::kMostThreads - 1];
  for (int32_t k = 0; k < made_; ++k) {
    SetEvent(workers_[k].go);
    threads[k] = workers_[k].thread;
  }
  // A worker whose signal is lost sees the end at its next time limit. A
  // failed wait is tried again after a pause, and a thread that has ended is
  // known by its exit code as well: no wait is the only word on it.
  for (;;) {
    DWORD r = WaitForMultipleObjects(static_cast<DWORD>(made_), threads, TRUE, kWaitMs);
    if (r < WAIT_OBJECT_0 + static_cast<DWORD>(made_)) break;
    int32_t ended = 0;
    for (int32_t k = 0; k < made_; ++k) {
      DWORD code = 0;
      if (GetExitCodeThread(threads[k], &code) && code != STILL_ACTIVE) ++ended;
    }
    if (ended == made_) break;
    if (r == WAIT_FAILED) Sleep(1);
  }
  for (int32_t k = 0; k < made_; ++k) {
    CloseHandle(workers_[k].thread);
    CloseHandle(workers_[k].go);
  }
  CloseHandle(idle_);
}

int32_t Workers::ThreadsFor(int64_t pixels) const {
  int64_t threads = pixels / kPixelsPerThread;
  if (threads < 1) return 1;
  return threads < limit_ ? static_cast<int32_t>(threads) : limit_;
}

bool Workers::MakeWorker() {
  if (cannotMake_ || made_ >= gyre::kMostThreads - 1) return false;
  if (idle_ == nullptr) idle_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  Worker& w = workers_[made_];
  w.owner = this;
  w.slot = made_ + 1;
  w.go = idle_ != nullptr ? CreateEventA(nullptr, FALSE, FALSE, nullptr) : nullptr;
  w.thread = w.go != nullptr ? StartThread(&WorkerMain, &w, made_) : nullptr;
  if (w.thread == nullptr) {
    if (w.go != nullptr) CloseHandle(w.go);
    cannotMake_ = true;
    return false;
  }
  ++made_;
  return true;
}

// The bands past the first ones go to whichever thread is free.
void Workers::TakeBands(int32_t slot) {
  for (;;) {
    LONG i = InterlockedIncrement(&next_) - 1;
    if (i >= bands_) return;
    call_(band_, i, slot);
  }
}

// A worker's part of the open job, if one is open and needs its slot: first
// the band of its slot, unless the caller has taken it, then what is left.
// Counted in working_ from before it looks at the job until it is done with
// it, so that the caller waits for it; a worker that finds the job closed
// leaves without touching it.
void Workers::Help(int32_t slot) {
  InterlockedIncrement(&working_);
  if (InterlockedCompareExchange(&open_, 0, 0) != 0 && slot <= helpers_) {
    _mm_setcsr(csr_);
    if (InterlockedExchange(&taken_[slot], 1) == 0) call_(band_, slot, slot);
    TakeBands(slot);
  }
  if (InterlockedDecrement(&working_) == 0) SetEvent(idle_);
}

// Whatever a wait answers, ending_ and the open job decide what to do.
DWORD WINAPI Workers::WorkerMain(void* argument) {
  Worker& w = *static_cast<Worker*>(argument);
  Workers& owner = *w.owner;
  for (;;) {
    if (WaitForSingleObject(w.go, kWaitMs) == WAIT_FAILED) Sleep(1);
    if (InterlockedCompareExchange(&owner.ending_, 0, 0) != 0) return 0;
    owner.Help(w.slot);
  }
}

void Workers::WaitUntilNoneWorks() {
  while (InterlockedCompareExchange(&working_, 0, 0) != 0)
    if (WaitForSingleObject(idle_, kWaitMs) == WAIT_FAILED) Sleep(1);
}

// Each thread's first band is the one of its slot, so that every thread has
// its part even of a job the first could finish alone; the caller does the
// band of any worker that has not come for it by the time the rest are
// taken, and closes the job before it waits for the workers inside it.
void Workers::RunBands(int32_t bands, int32_t threads, BandCall call, const void* band) {
  if (threads > limit_) threads = limit_;
  if (threads > bands) threads = bands;
  while (made_ < threads - 1 && MakeWorker()) {
  }
  const int32_t helpers = threads - 1 < made_ ? threads - 1 : made_;
  if (helpers <= 0) {
    for (int32_t i = 0; i < bands; ++i) call(band, i, 0);
    return;
  }
  call_ = call;
  band_ = band;
  bands_ = bands;
  helpers_ = helpers;
  next_ = helpers + 1;
  csr_ = _mm_getcsr();
  for (int32_t k = 1; k <= helpers; ++k) taken_[k] = 0;
  InterlockedExchange(&open_, 1);
  for (int32_t k = 0; k < helpers; ++k) SetEvent(workers_[k].go);
  call(band, 0, 0);
  TakeBands(0);
  for (int32_t k = 1; k <= helpers; ++k)
    if (InterlockedExchange(&taken_[k], 1) == 0) call(band, k, 0);
  InterlockedExchange(&open_, 0);
  WaitUntilNoneWorks();
}

void* ScratchFor(size_t each, int32_t* threads) {
  void* memory = GlobalAlloc(GMEM_FIXED, each * static_cast<size_t>(*threads));
  if (memory == nullptr && *threads > 1) {
    *threads = 1;
    memory = GlobalAlloc(GMEM_FIXED, each);
  }
  return memory;
}

Bands::Bands(int32_t lines_, int32_t threads, int32_t step, int32_t most) : lines(lines_) {
  const int32_t kBandsPerThread = 4;
  int32_t wanted = threads <= 1 ? 1 : threads * kBandsPerThread;
  size = (lines + wanted - 1) / wanted;
  size = (size + step - 1) / step * step;
  if (size > most) size = most;
  if (size < 1) size = 1;
  count = (lines + size - 1) / size;
}
