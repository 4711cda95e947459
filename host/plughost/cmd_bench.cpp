// plughost bench: times the Picture members' pixel work through the host, in
// process, against a plain copy of the same picture (always on one thread).
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>

#include "gyre/thread_count.h"
#include "host/picture_limits.h"
#include "host/plughost/commands.h"
#include "host/plughost/options.h"

namespace plughost {
namespace {

// Times the Picture members on one random 32-bit picture and prints a JSON line for each, after a
// line for a plain row-by-row copy that serves as the baseline. The command's callback passes the
// parsed options to Run, which starts the host, makes the source and hands each operation to
// Measure as a timed closure with an untimed release. All operations share that one source, so an
// in-place member leaves its changes for the runs that follow. The thread setting has to be in the
// environment before the host starts.
struct BenchOptions : PluginArgs {
  int32_t width = 4096, height = 4096;
  int32_t repeat = 7;
  double angle = 30.0;
  int32_t threads = 0;  // GYRE_THREADS for the run; 0: the plug-in's own choice
};

// Runs `timed` repeat times, `after` (not timed) after each, and prints the line.
void Measure(const BenchOptions& o, const char* op, const std::function<void*()>& timed,
             const std::function<void(void*)>& after) {
  std::vector<double> ms;
  for (int i = 0; i < o.repeat; ++i) {
    double start = Seconds();
    void* made = timed();
    ms.push_back(1000.0 * (Seconds() - start));
    // Released outside the timed span and before the next run, so results do not pile up over the
    // repeats.
    after(made);
  }
  std::sort(ms.begin(), ms.end());
  size_t n = ms.size();
  // With 7 runs this is the sorted entry at index 3; with 4 it is the mean of entries 1 and 2. The
  // option's minimum of one run keeps ms from being empty here and at front().
  double median = n % 2 == 1 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2.0;
  Json line;
  line["op"] = op;
  line["width"] = o.width;
  line["height"] = o.height;
  line["threads"] = gyre::ThreadCount();  // what Gyre uses, by its own rule
  line["median_ms"] = median;
  line["min_ms"] = ms.front();
  Print(line);
}

void Run(const BenchOptions& o) {
  // The options bound each side separately; this tests the two together, before a host is started.
  if (!ref::PictureFits(o.width, o.height))
    Fail("--width and --height: " + ref::TooLargeText(o.width, o.height));
  const std::string size = ref::SizeText(o.width, o.height);
  if (o.threads > 0) SetEnvironmentVariableA("GYRE_THREADS", std::to_string(o.threads).c_str());
  StartedHost started = StartHost(o);
  ref::Host& host = *started.host;
  // Every new-picture and in-place member; RotateXKZ runs at --angle.
  const std::vector<PictureMember>& ops = PictureMembers();
  // Looks up every member before the first measurement, so a plug-in that lacks one fails without
  // printing a partial set of lines.
  for (const PictureMember& op : ops)
    if (host.FindMethod("Picture", op.declaration) == nullptr)
      Fail(started.plugin + " registers no \"" + std::string(op.declaration) + "\" for Picture");

  HostPicture source = host.NewPicture(o.width, o.height, ref::PictureFormat::Bits32);
  if (source == nullptr)
    Fail("not enough memory to make the " + size + " source picture", kExitResources);
  // The fixed seed gives the same pixels in every run of the command, which keeps timings
  // comparable.
  std::mt19937 random(1);
  for (int32_t y = 0; y < o.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(host.StoredRow(source, y));
    for (int32_t x = 0; x < o.width; ++x) row[x] = random();
  }

  // A member that returns no object yields null from its closure, and then there is nothing to
  // unlock.
  auto release = [&host](void* made) {
    if (made != nullptr) host.UnlockObject(static_cast<HostObject>(made));
  };
  Measure(o, "copy",
          [&]() -> void* {
            HostPicture copy = host.NewPicture(o.width, o.height, ref::PictureFormat::Bits32);
            if (copy == nullptr)
              Fail("not enough memory to copy the " + size + " source picture", kExitResources);
            // The source's row size serves for both pictures because they share width and format.
            // Allocating the copy is part of the timed work.
            const size_t bytes = static_cast<size_t>(host.RowBytes(source));
            for (int32_t y = 0; y < o.height; ++y)
              std::memcpy(host.StoredRow(copy, y), host.StoredRow(source, y), bytes);
            return copy;
          },
          release);
  for (const PictureMember& op : ops) {
    Step step(std::string("time ") + op.name + " on the " + size + " picture");
    Measure(o, op.name,
            [&]() -> void* {
              std::vector<ref::Arg> args;
              if (std::strcmp(op.name, "RotateXKZ") == 0) {
                args.push_back(ref::Value::Double(o.angle));
                args.push_back(ref::Value::Color(0xFFFFFF));
              }
              ref::Value result = host.Call(source, "Picture", op.declaration, args);
              return result.type == ref::Type::Object ? result.obj() : nullptr;
            },
            release);
  }
  host.UnlockObject(source);
  ReportHostErrors(host);
}

}  // namespace

void AddBenchCommand(CLI::App& app) {
  // The callback holds a share of the options, so the pointers given to the parser stay valid
  // after this function returns.
  auto o = std::make_shared<BenchOptions>();
  CLI::App* command =
      AddPluginCommand(app, "bench", "times the Picture members against a copy", o.get());
  AddIntegerOption(command, "--width", &o->width, 1, ref::kMaxPictureSide, "picture width (4096)");
  AddIntegerOption(command, "--height", &o->height, 1, ref::kMaxPictureSide,
                   "picture height (4096)");
  AddIntegerOption(command, "--repeat", &o->repeat, 1, 1000000, "runs per operation (7)");
  AddNumberOption(command, "--angle", &o->angle, "RotateXKZ: degrees (30)");
  AddIntegerOption(command, "--threads", &o->threads, 1, gyre::kMostThreads,
                   "threads for Gyre, by GYRE_THREADS (the plug-in's own choice)");
  command->callback([o] { Run(*o); });
}

}  // namespace plughost
