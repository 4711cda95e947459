// The one way the host library enters a plug-in routine: a small i686 thunk
// that passes the argument words, then compares what the 32-bit convention
// says a routine leaves alone (esp, since the caller cleans the stack; ebx,
// esi, edi, ebp; the direction flag; the x87 control word and stack; the
// MXCSR control bits) with what it was, and puts the caller's state back so
// the host goes on. Included by the library's own files only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace ref {

enum class ThunkResult { Word, Single, Double };  // eax, or st(0) as float or double

struct ThunkOutcome {
  uint32_t eax = 0;
  double st0 = 0.0;  // the single or double result
  // What the routine left changed, one text each ("changed edi from
  // 0x5eb50003 to 0x00000000", "moved esp by +8 bytes", ...).
  std::vector<std::string> breaches;
};

constexpr int kThunkWords = 32;  // the most argument words a routine gets

// Calls routine with words (kThunkWords of them; the cdecl routine reads
// its own and the caller drops them all).
ThunkOutcome CallThroughThunk(const void* routine, const uint32_t* words, ThunkResult result);

}  // namespace ref
