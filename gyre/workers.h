// Threads for the pixel work of one member call. A call's Workers make their
// threads when a job first asks for them and end and join every one before
// the call returns, so nothing of the plug-in runs between calls or after it
// is unloaded. Between jobs, and while the calling thread talks to the host,
// the threads block on events (waking now and then to read the state of the
// job); they only ever read and write pixel memory.
// Where a thread cannot be made, the threads there are (or the calling
// thread alone) do all of the work.
//
// No signal is trusted to arrive: what a job is and who works on it live in
// interlocked words, and every wait has a time limit, after which the words
// are read again. A thread that never wakes for a job leaves its part to the
// calling thread, a signal that is lost costs at most one time limit, and a
// wait that fails is read as one that ended early; so a failed Windows call
// gives the same pixels on fewer threads, and a call never returns while a
// worker still touches its job.
#pragma once
#include <windows.h>

#include <cstdint>

#include "thread_count.h"

class Workers {
 public:
  Workers();   // reads the thread count for this call; makes no thread yet
  ~Workers();  // ends and joins every thread made
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  // The threads a job writing this many output pixels is worth, this one
  // included: 1 for small pictures, where threads cost more than they save.
  int32_t ThreadsFor(int64_t pixels) const;

  // Calls band(i, slot) for every i in [0, bands), spread over up to
  // `threads` threads, this one included, and returns once all are done.
  // slot (below `threads`) tells the threads apart, for scratch memory of
  // their own. Bands must write disjoint pixels.
  template <typename Band>
  void Run(int32_t bands, int32_t threads, const Band& band) {
    RunBands(bands, threads, &Call<Band>, &band);
  }

 private:
  typedef void (*BandCall)(const void* band, int32_t i, int32_t slot);
  template <typename Band>
  static void Call(const void* band, int32_t i, int32_t slot) {
    (*static_cast<const Band*>(band))(i, slot);
  }

  struct Worker {
    Workers* owner;
    int32_t slot;
    HANDLE thread;
    HANDLE go;  // set by the caller: a job, or the end
  };

  void RunBands(int32_t bands, int32_t threads, BandCall call, const void* band);
  bool MakeWorker();
  void TakeBands(int32_t slot);
  void Help(int32_t slot);
  void WaitUntilNoneWorks();
  static DWORD WINAPI WorkerMain(void* worker);

  int32_t limit_;
  int32_t made_ = 0;
  bool cannotMake_ = false;
  HANDLE idle_ = nullptr;  // set by the worker that leaves the job last
  // The job in hand, written before open_ is set.
  BandCall call_ = nullptr;
  const void* band_ = nullptr;
  int32_t bands_ = 0;
  int32_t helpers_ = 0;     // bands 1 to helpers_ are first the workers' own
  volatile LONG next_ = 0;  // the next band to take
  unsigned int csr_ = 0;    // the caller's SSE control word, for the same arithmetic
  volatile LONG open_ = 0;     // 1 while workers may join the job
  volatile LONG working_ = 0;  // the workers inside the job
  volatile LONG ending_ = 0;
  volatile LONG taken_[gyre::kMostThreads] = {};  // band k (1 to helpers_) is taken
  Worker workers_[gyre::kMostThreads - 1];
};

// Working memory of `each` bytes for every one of *threads threads, slot
// after slot; when that much cannot be had, for one thread alone (*threads
// becomes 1). Null when not even that; given back with GlobalFree.
void* ScratchFor(size_t each, int32_t* threads);

// A run of lines (rows, or columns) cut into bands for the workers: about
// four bands per thread, so that a thread slowed by others' work does not
// hold the rest up; each band a multiple of `step` lines and at most `most`
// (but one band of everything for one thread, where `most` allows).
struct Bands {
  Bands(int32_t lines, int32_t threads, int32_t step = 1, int32_t most = 1 << 30);
  int32_t Begin(int32_t band) const { return band * size; }
  int32_t End(int32_t band) const {
    return band * size + size < lines ? band * size + size : lines;
  }
  int32_t lines;
  int32_t size;
  int32_t count;
};
