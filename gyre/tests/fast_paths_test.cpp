// Each fast path of the pixel work against the plain form beside it, on
// buffers directly (no host): shears at shifts the rotation never makes,
// turns and mirrors at sizes around the edges of their groups and bands,
// rows padded past their pixels, each at several thread counts. Built with
// GYRE_SPLIT_ANY_SIZE, so that small buffers are split into bands too.
#include <gtest/gtest.h>
#include <windows.h>
#include <xmmintrin.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "gyre/thread_count.h"
#include "gyre/transforms.h"
#include "gyre/workers.h"
#include "process_threads.h"

using gyre_test::ThreadsOfThisProcess;

namespace {

// A buffer of w x h pixels whose rows are `pad` words longer than their
// pixels; the padding holds a mark that no transform may overwrite.
struct Buffer {
  std::vector<uint32_t> words;
  PixelBuffer view{};

  Buffer(int32_t w, int32_t h, int32_t pad, uint32_t fill = 0xDEADBEEF)
      : words(size_t(w + pad) * h, fill) {
    view.rowBytes = 4 * (w + pad);
    view.bits = reinterpret_cast<uint8_t*>(words.data());
    view.width = w;
    view.height = h;
  }
  uint32_t* Row(int32_t y) { return view.Row(y); }
};

Buffer RandomBuffer(int32_t w, int32_t h, int32_t pad, std::mt19937& random) {
  Buffer b(w, h, pad);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) b.Row(y)[x] = random();
  return b;
}

// "" when every word (padding included) is equal, else the first difference.
std::string Difference(const Buffer& got, const Buffer& want) {
  for (size_t i = 0; i < got.words.size(); ++i)
    if (got.words[i] != want.words[i]) {
      const size_t stride = size_t(got.view.rowBytes) / 4;
      char text[120];
      std::snprintf(text, sizeof text, "word %u of row %u is %08X, want %08X",
                    unsigned(i % stride), unsigned(i / stride), got.words[i], want.words[i]);
      return text;
    }
  return "";
}

// GYRE_THREADS for the Workers made while it lives.
class ThreadSetting {
 public:
  explicit ThreadSetting(int32_t threads) {
    SetEnvironmentVariableA("GYRE_THREADS", std::to_string(threads).c_str());
  }
  ~ThreadSetting() { SetEnvironmentVariableA("GYRE_THREADS", nullptr); }
};

const int32_t kThreadCounts[] = {1, 2, 3, 16};

struct Shape {
  int32_t w, h;
};

// ---------------------------------------------------------------------------

// Shifts of every kind: whole and fractional, w of 0 and just below 1,
// tiny and denormal fractions, lines that start or end outside the output
// or miss it altogether, and the clamped far offsets.
std::vector<LineShift> ShiftsFor(int32_t lines, int32_t n, std::mt19937& random) {
  const double fractions[] = {0.0, 0.5, 0.25, 1e-300, 4.9e-324, 0.9999999999999999,
                              0.00390625, 0.99609375};
  std::uniform_int_distribution<int32_t> offsets(-n - 3, n + 3);
  std::uniform_real_distribution<double> anyFraction(0.0, 1.0);
  std::vector<LineShift> shifts;
  for (int32_t i = 0; i < lines; ++i) {
    LineShift s;
    s.offset = offsets(random);
    s.w = i % 3 == 0 ? anyFraction(random) : fractions[i % 8];
    if (i % 11 == 5) s.offset = (i % 2 == 0 ? 1 : -1) << 30;
    shifts.push_back(s);
  }
  return shifts;
}

TEST(FastPaths, HorizontalShearGivesThePlainFormOfEveryRow) {
  std::mt19937 random(5);
  // Source width m into output width n, shorter and longer.
  const Shape sources[] = {{1, 1}, {3, 2}, {4, 5}, {17, 9}, {130, 40}};
  const int32_t extra[] = {-2, 0, 1, 7, 64};
  const uint32_t background = 0xFF8040C0;  // byte 3 is not a colour
  for (int32_t threads : kThreadCounts) {
    ThreadSetting setting(threads);
    for (const Shape& s : sources) {
      for (int32_t e : extra) {
        const int32_t n = s.w + e;
        if (n < 1) continue;
        Buffer source = RandomBuffer(s.w, s.h, 1, random);
        std::vector<LineShift> rows = ShiftsFor(s.h, n, random);
        Buffer got(n, s.h, 3), want(n, s.h, 3);
        Workers workers;
        ASSERT_TRUE(HorizontalShear(source.view, got.view, rows.data(), background, workers));
        for (int32_t y = 0; y < s.h; ++y)
          ShearLinePlain(source.Row(y), 1, s.w, want.Row(y), 1, n, rows[y], background);
        EXPECT_EQ(Difference(got, want), "")
            << s.w << "x" << s.h << " rows into " << n << ", " << threads << " threads";
      }
    }
  }
}

TEST(FastPaths, VerticalShearGivesThePlainFormOfEveryColumn) {
  std::mt19937 random(6);
  // Columns of a band and beyond it, short and tall.
  const Shape sources[] = {{1, 1}, {2, 3}, {5, 4}, {70, 17}, {1100, 6}, {33, 130}};
  const int32_t extra[] = {-2, 0, 1, 9};
  const uint32_t background = 0x00FFFFFF;
  for (int32_t threads : kThreadCounts) {
    ThreadSetting setting(threads);
    for (const Shape& s : sources) {
      for (int32_t e : extra) {
        const int32_t n = s.h + e;
        if (n < 1) continue;
        Buffer source = RandomBuffer(s.w, s.h, 2, random);
        std::vector<LineShift> columns = ShiftsFor(s.w, n, random);
        Buffer got(s.w, n, 1), want(s.w, n, 1);
        Workers workers;
        ASSERT_TRUE(VerticalShear(source.view, got.view, columns.data(), background, workers));
        const intptr_t inStep = source.view.rowBytes / 4, outStep = got.view.rowBytes / 4;
        for (int32_t x = 0; x < s.w; ++x)
          ShearLinePlain(source.Row(0) + x, inStep, s.h, want.Row(0) + x, outStep, n, columns[x],
                         background);
        EXPECT_EQ(Difference(got, want), "")
            << s.w << "x" << s.h << " columns into " << n << ", " << threads << " threads";
      }
    }
  }
}

struct PixelCase {
  const char* name;
  bool turned;
  bool (*fast)(const PixelBuffer&, const PixelBuffer&, Workers&);
  void (*plain)(const PixelBuffer&, const PixelBuffer&);
};

void VMirrorPlain(const PixelBuffer& s, const PixelBuffer& o) { MirrorPlain(s, o, false, true); }
void HMirrorPlain(const PixelBuffer& s, const PixelBuffer& o) { MirrorPlain(s, o, true, false); }
void BothPlain(const PixelBuffer& s, const PixelBuffer& o) { MirrorPlain(s, o, true, true); }

TEST(FastPaths, TurnsAndMirrorsGiveThePlainForm) {
  const PixelCase cases[] = {
      {"Rotate90Pixels", true, Rotate90Pixels, Rotate90Plain},
      {"Rotate270Pixels", true, Rotate270Pixels, Rotate270Plain},
      {"Rotate180Pixels", false, Rotate180Pixels, BothPlain},
      {"VMirrorPixels", false, VMirrorPixels, VMirrorPlain},
      {"HMirrorPixels", false, HMirrorPixels, HMirrorPlain},
      {"MirrorPixels", false, MirrorPixels, BothPlain},
  };
  // Around the turns' 4 x 4 blocks, 128-row groups and 256-column runs.
  const Shape shapes[] = {{1, 1}, {3, 1},   {1, 7},   {4, 4},   {7, 5},
                          {257, 131}, {131, 257}, {517, 9}, {9, 517}};
  std::mt19937 random(7);
  for (int32_t threads : kThreadCounts) {
    ThreadSetting setting(threads);
    for (const PixelCase& c : cases) {
      for (const Shape& s : shapes) {
        Buffer source = RandomBuffer(s.w, s.h, 3, random);
        const int32_t w = c.turned ? s.h : s.w, h = c.turned ? s.w : s.h;
        Buffer got(w, h, 2), want(w, h, 2);
        Workers workers;
        ASSERT_TRUE(c.fast(source.view, got.view, workers));
        c.plain(source.view, want.view);
        EXPECT_EQ(Difference(got, want), "")
            << c.name << " on " << s.w << "x" << s.h << ", " << threads << " threads";
      }
    }
  }
}

// ---------------------------------------------------------------------------

TEST(Workers, EveryBandRunsOnceAndNoThreadOutlivesTheWorkers) {
  const int32_t bandCounts[] = {1, 3, 100};
  {
    // Whatever the system starts on a process's first threads.
    ThreadSetting setting(2);
    Workers warmUp;
    warmUp.Run(2, 2, [](int32_t, int32_t) {});
  }
  const int before = ThreadsOfThisProcess();
  ASSERT_GT(before, 0);
  for (int32_t threads : kThreadCounts) {
    ThreadSetting setting(threads);
    for (int32_t bands : bandCounts) {
      std::vector<LONG> runs(bands, 0);
      volatile LONG badSlot = 0;
      {
        Workers workers;
        // Two jobs on the same workers, the second with fewer threads.
        for (int32_t job = 0; job < 2; ++job)
          workers.Run(bands, job == 0 ? threads : 1 + threads / 2, [&](int32_t i, int32_t slot) {
            InterlockedIncrement(&runs[i]);
            if (slot < 0 || slot >= threads) InterlockedIncrement(&badSlot);
          });
      }
      for (int32_t i = 0; i < bands; ++i)
        EXPECT_EQ(runs[i], 2) << "band " << i << " of " << bands << ", " << threads << " threads";
      EXPECT_EQ(badSlot, 0) << bands << " bands, " << threads << " threads";
      EXPECT_EQ(ThreadsOfThisProcess(), before)
          << "threads left running after " << bands << " bands on " << threads << " threads";
    }
  }
}

// The shares trunc(v * w) are taken on whichever thread runs a band, so the
// workers must round as the calling thread does: 10 * 0.3 is 3 rounded to
// nearest, just below 3 rounded toward zero.
TEST(Workers, BandsRoundAsTheCallingThreadDoes) {
  std::mt19937 random(8);
  Buffer source = RandomBuffer(40, 64, 0, random);
  std::vector<LineShift> rows(64);
  for (int32_t y = 0; y < 64; ++y) rows[y] = LineShift{y % 5, (y + 1) / 100.0};
  const unsigned int mode = _MM_GET_ROUNDING_MODE();
  _MM_SET_ROUNDING_MODE(_MM_ROUND_TOWARD_ZERO);
  Buffer want(48, 64, 0);
  for (int32_t y = 0; y < 64; ++y)
    ShearLinePlain(source.Row(y), 1, 40, want.Row(y), 1, 48, rows[y], 0x0A0A0A);
  std::string differences[2];
  for (int32_t threads : {1, 4}) {
    ThreadSetting setting(threads);
    Buffer got(48, 64, 0);
    Workers workers;
    HorizontalShear(source.view, got.view, rows.data(), 0x0A0A0A, workers);
    differences[threads == 1 ? 0 : 1] = Difference(got, want);
  }
  _MM_SET_ROUNDING_MODE(mode);
  EXPECT_EQ(differences[0], "") << "1 thread";
  EXPECT_EQ(differences[1], "") << "4 threads";
}

TEST(ThreadCount, GyreThreadsIsAWholeNumberOfOneOrMore) {
  struct Case {
    const char* text;
    int32_t count;  // 0: not a setting
  };
  const Case cases[] = {{"1", 1},   {"3", 3},   {"08", 8}, {"64", 64}, {"65", 64},
                        {"99999999999", 64},   {"0", 0},  {"", 0},    {"-2", 0},
                        {"+2", 0},  {"3x", 0},  {" 4", 0}, {"4 ", 0},  {"2.5", 0}};
  for (const Case& c : cases)
    EXPECT_EQ(gyre::ThreadSetting(c.text), c.count) << '"' << c.text << '"';

  SetEnvironmentVariableA("GYRE_THREADS", "5");
  EXPECT_EQ(gyre::ThreadCount(), 5);
  SetEnvironmentVariableA("GYRE_THREADS", "none");
  const int32_t fallback = gyre::ThreadCount();
  SetEnvironmentVariableA("GYRE_THREADS", nullptr);
  EXPECT_EQ(fallback, gyre::ThreadCount()) << "a setting that is not a count is ignored";
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  EXPECT_EQ(gyre::ThreadCount(),
            std::min<int32_t>(int32_t(info.dwNumberOfProcessors), gyre::kDefaultMostThreads));
}

}  // namespace
