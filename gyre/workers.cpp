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

}  // namespace

Workers::Workers() : limit_(gyre::ThreadCount()) {}

Workers::~Workers() {
  if (made_ == 0) return;
  ending_ = 1;
  HANDLE threads[gyre::kMostThreads - 1];
  for (int32_t k = 0; k < made_; ++k) {
    SetEvent(workers_[k].go);
    threads[k] = workers_[k].thread;
  }
  WaitForMultipleObjects(static_cast<DWORD>(made_), threads, TRUE, INFINITE);
  for (int32_t k = 0; k < made_; ++k) {
    CloseHandle(workers_[k].thread);
    CloseHandle(workers_[k].go);
    CloseHandle(workers_[k].done);
  }
}

int32_t Workers::ThreadsFor(int64_t pixels) const {
  int64_t threads = pixels / kPixelsPerThread;
  if (threads < 1) return 1;
  return threads < limit_ ? static_cast<int32_t>(threads) : limit_;
}

bool Workers::MakeWorker() {
  if (cannotMake_ || made_ >= gyre::kMostThreads - 1) return false;
  Worker& w = workers_[made_];
  w.owner = this;
  w.slot = made_ + 1;
  w.go = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  w.done = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  w.thread = w.go != nullptr && w.done != nullptr ? StartThread(&WorkerMain, &w, made_) : nullptr;
  if (w.thread == nullptr) {
    if (w.go != nullptr) CloseHandle(w.go);
    if (w.done != nullptr) CloseHandle(w.done);
    cannotMake_ = true;
    return false;
  }
  ++made_;
  return true;
}

// Each thread's first band is the one of its slot, so that every thread has
// its part even of a job the first could finish alone; the rest go to
// whichever thread is free.
void Workers::TakeBands(int32_t slot) {
  call_(band_, slot, slot);
  for (;;) {
    LONG i = InterlockedIncrement(&next_) - 1;
    if (i >= bands_) return;
    call_(band_, i, slot);
  }
}

DWORD WINAPI Workers::WorkerMain(void* argument) {
  Worker& w = *static_cast<Worker*>(argument);
  Workers& owner = *w.owner;
  for (;;) {
    WaitForSingleObject(w.go, INFINITE);
    if (owner.ending_) return 0;
    _mm_setcsr(owner.csr_);
    owner.TakeBands(w.slot);
    SetEvent(w.done);
  }
}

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
  next_ = helpers + 1;
  csr_ = _mm_getcsr();
  HANDLE done[gyre::kMostThreads - 1];
  for (int32_t k = 0; k < helpers; ++k) {
    done[k] = workers_[k].done;
    SetEvent(workers_[k].go);
  }
  TakeBands(0);
  WaitForMultipleObjects(static_cast<DWORD>(helpers), done, TRUE, INFINITE);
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
