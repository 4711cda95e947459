// picture_fuzz: the two sample pictures, mutated (bytes changed or set to a
// terminal's escape, a line break or a byte that is not UTF-8, cut short,
// grown, a PNG chunk retyped, a header field set to an edge value), each run
// through `plughost picture` in a process of its own. Every outcome must be
// one the contract names: exit 0 with one JSON line and nothing on standard
// error, or exit 1 or 4 with one line "plughost: ..." that holds no control
// character and no byte that is not UTF-8; never a temporary file left.
// Anything else is unsound, and its input is kept in SCRATCH.
//
// Usage: picture_fuzz PLUGHOST.exe GYRE.dll DATA_DIR SCRATCH SEED COUNT
// Prints one line per unsound case and a summary; exits 1 if any.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/escape.h"
#include "host/files.h"
#include "tests/support/child_process.h"

namespace {

using test_support::Outcome;
using test_support::Random;

const std::vector<uint8_t> kHostile = {0x1b, 0x0a, 0x0d, 0x00, 0x7f, 0x9b, 0xc2, 0xff, '[', '2', 'J'};

uint32_t Edge(Random& random) {
  static const std::vector<uint32_t> edges = {0, 1, 2, 255, 65536, 65537, 46341, 0x7FFFFFFF,
                                              0x80000000u, 0xFFFFFFFFu};
  return random.Percent(70) ? random.Pick(edges) : static_cast<uint32_t>(random.Next());
}

void Put32(std::string& file, size_t at, uint32_t value, bool bigEndian) {
  for (size_t i = 0; i < 4 && at + i < file.size(); ++i)
    file[at + i] = static_cast<char>(value >> (bigEndian ? 24 - 8 * i : 8 * i));
}

// Where each chunk's type lies in a PNG file, as far as its lengths lead.
std::vector<size_t> ChunkTypes(const std::string& file) {
  std::vector<size_t> at;
  for (size_t pos = 8; pos + 8 <= file.size() && at.size() < 64;) {
    uint32_t length = 0;
    for (size_t i = 0; i < 4; ++i) length = length << 8 | static_cast<uint8_t>(file[pos + i]);
    at.push_back(pos + 4);
    if (length > file.size()) break;
    pos += 12 + length;
  }
  return at;
}

std::string Mutated(std::string file, bool png, Random& random) {
  const int changes = 1 + static_cast<int>(random.Below(3));
  for (int n = 0; n < changes && !file.empty(); ++n) {
    switch (random.Below(7)) {
      case 0:  // a few bytes anything
        for (size_t i = 0, k = 1 + random.Below(8); i < k; ++i)
          file[random.Below(file.size())] = static_cast<char>(random.Next());
        break;
      case 1:  // a byte no line should carry as it is
        file[random.Below(file.size())] = static_cast<char>(random.Pick(kHostile));
        break;
      case 2:  // cut short
        file.resize(random.Below(file.size()));
        break;
      case 3:  // bytes put in
        file.insert(random.Below(file.size() + 1), std::string(1 + random.Below(16), static_cast<char>(random.Pick(kHostile))));
        break;
      case 4: {  // a stretch doubled
        size_t from = random.Below(file.size()), count = random.Below(file.size() - from + 1);
        file.insert(from, file.substr(from, count));
        break;
      }
      case 5:  // a PNG chunk retyped; a BMP header field at an edge
        if (png) {
          std::vector<size_t> types = ChunkTypes(file);
          size_t at = types.empty() ? 12 : random.Pick(types);
          for (size_t i = 0; i < 4 && at + i < file.size(); ++i)
            file[at + i] = static_cast<char>(random.Percent(50) ? random.Pick(kHostile) : 'a' + random.Below(26));
        } else {
          static const std::vector<size_t> fields = {2, 10, 14, 18, 22, 26, 28, 30, 34};
          size_t at = random.Pick(fields);
          if (at == 26 || at == 28) file[at] = static_cast<char>(random.Pick(std::vector<uint8_t>{0, 1, 8, 24, 32, 33}));
          else Put32(file, at, Edge(random), false);
        }
        break;
      default:  // the size claimed
        Put32(file, png ? 16 + 4 * random.Below(2) : 18 + 4 * random.Below(2), Edge(random), png);
        break;
    }
  }
  return file;
}

bool NoTemporaryFile(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileW((folder + L"\\*.tmp").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return true;
  FindClose(h);
  return false;
}

// What is wrong with the outcome by the contract, or "" when it is sound.
std::string Unsound(const Outcome& o) {
  if (o.hung) return "never ended";
  if (o.exit == 0) {
    if (!o.err.empty()) return "exit 0 with standard error";
    if (o.out.empty() || o.out.find('\n') + 1 != o.out.size()) return "exit 0 without one JSON line";
    if (!nlohmann::json::accept(o.out)) return "exit 0 with output that is not JSON";
    return "";
  }
  if (o.exit != 1 && o.exit != 4) return "exit " + std::to_string(o.exit);
  if (!o.out.empty()) return "output on standard output";
  if (o.err.find('\n') + 1 != o.err.size()) return "not one line on standard error";
  if (o.err.rfind("plughost: ", 0) != 0) return "a line not plughost's";
  std::string line = o.err.substr(0, o.err.size() - 1);
  if (ref::Escaped(line) != line) return "a raw byte on standard error";
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: picture_fuzz PLUGHOST.exe GYRE.dll DATA_DIR SCRATCH SEED COUNT\n");
    return 2;
  }
  const std::string plughost = argv[1], gyre = argv[2], data = argv[3], scratch = argv[4];
  const uint64_t seed = std::strtoull(argv[5], nullptr, 10);
  const long count = std::strtol(argv[6], nullptr, 10);
  std::string samples[2];
  const char* const kSamples[2] = {"grid8x4.png", "grid8x4.bmp"};
  for (int i = 0; i < 2; ++i) {
    samples[i] = test_support::ReadAll(ref::WidePath(data + "/" + kSamples[i]));
    if (samples[i].empty()) {
      std::fprintf(stderr, "picture_fuzz: cannot read %s/%s\n", data.c_str(), kSamples[i]);
      return 2;
    }
  }
  static const std::vector<std::string> kMembers = {"Rotate90XKZ", "Rotate180XKZ", "RotateXKZ",
                                                    "MirrorXKZ", "CloneXKZ", "BitmapXKZ"};
  static const std::vector<std::string> kFormats = {"32", "24", "kind5", "opaque"};
  const std::wstring folder = ref::WidePath(scratch);
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring head = ref::CommandLineArgument(ref::WidePath(plughost)) + L" picture " +
                            ref::CommandLineArgument(ref::WideFromUtf8(ref::WindowsPath(gyre)));

  Random random(seed);
  std::map<DWORD, long> exits;
  long unsound = 0;
  for (long i = 0; i < count; ++i) {
    const bool png = i % 2 == 0;
    const std::string in = png ? "in.png" : "in.bmp", out = random.Percent(50) ? "out.png" : "out.bmp";
    const std::string file = Mutated(samples[png ? 0 : 1], png, random);
    DeleteFileW((folder + L"\\" + ref::WidePath(out)).c_str());
    if (!test_support::WriteFileText(folder + L"\\" + ref::WidePath(in), file)) {
      std::fprintf(stderr, "picture_fuzz: cannot write into %s\n", scratch.c_str());
      return 2;
    }
    const std::string member = random.Pick(kMembers);
    std::wstring command = head + L" " + ref::WideFromUtf8(member) + L" " + ref::WideFromUtf8(in) +
                           L" " + ref::WideFromUtf8(out) + L" --timeout 20 --format " +
                           ref::WideFromUtf8(random.Pick(kFormats));
    if (member == "CloneXKZ" && random.Percent(50)) command += L" --width 3 --height 5";
    Outcome o = test_support::Run(command, folder, i);
    std::string why = Unsound(o);
    if (why.empty() && !NoTemporaryFile(folder)) why = "a temporary file left";
    if (why.empty()) {
      ++exits[o.exit];
      continue;
    }
    ++unsound;
    std::string kept = "unsound-" + std::to_string(i) + (png ? ".png" : ".bmp");
    test_support::WriteFileText(folder + L"\\" + ref::WidePath(kept), file);
    std::printf("UNSOUND case %ld (%s %s, kept as %s/%s): %s; stderr: %s\n", i, member.c_str(),
                in.c_str(), scratch.c_str(), kept.c_str(), why.c_str(), ref::Escaped(o.err).c_str());
  }
  std::printf("%ld pictures (seed %llu):", count, static_cast<unsigned long long>(seed));
  for (const auto& [code, n] : exits) std::printf(" exit %lu %ld,", static_cast<unsigned long>(code), n);
  std::printf(" unsound %ld\n", unsound);
  std::fflush(stdout);
  return unsound == 0 ? 0 : 1;
}
