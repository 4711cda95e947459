// The thunk every call into plug-in code goes through (see call_thunk.h).
#include "host/call_thunk.h"

#include <cstddef>
#include <cstdio>

namespace ref {

// What the thunk reads and writes, at the offsets its assembly names.
struct ThunkFrame {
  uint32_t words[kThunkWords];
  const void* routine;
  uint32_t hostEsp;     // the thunk's own frame, to come back to
  uint32_t espBefore;   // at the call
  uint32_t espAfter;    // on return
  uint32_t ebx, esi, edi, ebp;  // on return
  uint32_t eax, edx;
  uint32_t eflagsBefore, eflagsAfter;
  uint32_t mxcsrBefore, mxcsrAfter;
  uint16_t fcwBefore, fcwAfter;
  uint32_t fpuEnv[7];  // fnstenv's 28 bytes: control, status and tag words first
  double st0;          // st(0) stored as a double (an empty stack stores a NaN)
  float st0f;          // and as a single
  ThunkFrame* outer;   // the call this one is nested in
};
static_assert(offsetof(ThunkFrame, routine) == 128, "thunk frame");
static_assert(offsetof(ThunkFrame, hostEsp) == 132, "thunk frame");
static_assert(offsetof(ThunkFrame, espBefore) == 136, "thunk frame");
static_assert(offsetof(ThunkFrame, espAfter) == 140, "thunk frame");
static_assert(offsetof(ThunkFrame, ebx) == 144, "thunk frame");
static_assert(offsetof(ThunkFrame, eax) == 160, "thunk frame");
static_assert(offsetof(ThunkFrame, eflagsBefore) == 168, "thunk frame");
static_assert(offsetof(ThunkFrame, mxcsrBefore) == 176, "thunk frame");
static_assert(offsetof(ThunkFrame, fcwBefore) == 184, "thunk frame");
static_assert(offsetof(ThunkFrame, fpuEnv) == 188, "thunk frame");
static_assert(offsetof(ThunkFrame, st0) == 216, "thunk frame");
static_assert(offsetof(ThunkFrame, st0f) == 224, "thunk frame");

namespace {

// What the callee-saved registers hold during a call: values no routine
// has by chance, so that a changed one shows whatever it was changed to.
constexpr uint32_t kEbx = 0x5eb50001, kEsi = 0x5eb50002, kEdi = 0x5eb50003, kEbp = 0x5eb50004;
constexpr uint32_t kDirectionFlag = 1u << 10;
constexpr uint32_t kMxcsrControl = 0xFFC0;  // the exception flags below are sticky, not state

}  // namespace
}  // namespace ref

// The routine's return lands in the thunk with nothing of the thunk's own
// in a register it can trust, so the frame is found again through this
// thread's innermost call (nested calls chain through outer).
namespace {
thread_local ref::ThunkFrame* t_frame = nullptr;
}
extern "C" {
// Called from the thunk: it keeps ebx, esi, edi and ebp, and uses neither
// the x87 stack nor MXCSR.
ref::ThunkFrame* ThunkCurrent() asm("ref_thunk_current");
ref::ThunkFrame* ThunkCurrent() { return t_frame; }
void ThunkEnter(ref::ThunkFrame* frame) asm("ref_thunk_enter");
}

asm(R"(
    .text
    .globl ref_thunk_enter
    .p2align 4
ref_thunk_enter:
    pushl %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    movl 20(%esp), %eax
    movl %esp, 132(%eax)
    fnstcw 184(%eax)
    stmxcsr 176(%eax)
    pushfl
    popl 168(%eax)
    subl $128, %esp
    andl $-16, %esp
    movl %eax, %esi
    movl %esp, %edi
    movl $32, %ecx
    cld
    rep movsl
    movl 128(%eax), %ecx
    movl %esp, 136(%eax)
    movl $0x5eb50001, %ebx
    movl $0x5eb50002, %esi
    movl $0x5eb50003, %edi
    movl $0x5eb50004, %ebp
    call *%ecx
    pushl %eax
    pushl %edx
    pushfl
    cld
    call ref_thunk_current
    movl %eax, %ecx
    popl 172(%ecx)
    popl 164(%ecx)
    popl 160(%ecx)
    movl %esp, 140(%ecx)
    movl %ebx, 144(%ecx)
    movl %esi, 148(%ecx)
    movl %edi, 152(%ecx)
    movl %ebp, 156(%ecx)
    movl %ecx, %eax
    movl 132(%eax), %esp
    fnstcw 186(%eax)
    stmxcsr 180(%eax)
    fnstenv 188(%eax)
    fnclex
    fstl 216(%eax)
    fsts 224(%eax)
    fninit
    fldcw 184(%eax)
    ldmxcsr 176(%eax)
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret
)");

namespace ref {
namespace {

std::string Hex(uint32_t v, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*x", digits, static_cast<unsigned>(v));
  return text;
}

// Values on the x87 stack: tags other than "empty" (binary 11).
int X87Depth(const ThunkFrame& f) {
  const uint32_t tags = f.fpuEnv[2] & 0xFFFF;
  int n = 0;
  for (int r = 0; r < 8; ++r)
    if (((tags >> (2 * r)) & 3) != 3) ++n;
  return n;
}

std::vector<std::string> Breaches(const ThunkFrame& f, ThunkResult result) {
  std::vector<std::string> out;
  if (f.espAfter != f.espBefore) {
    const int32_t moved = static_cast<int32_t>(f.espAfter - f.espBefore);
    out.push_back("moved esp by " + std::string(moved > 0 ? "+" : "") + std::to_string(moved) +
                  " bytes");
  }
  const struct {
    const char* name;
    uint32_t was, now;
  } saved[] = {{"ebx", kEbx, f.ebx}, {"esi", kEsi, f.esi}, {"edi", kEdi, f.edi}, {"ebp", kEbp, f.ebp}};
  for (const auto& r : saved)
    if (r.now != r.was)
      out.push_back(std::string("changed ") + r.name + " from " + Hex(r.was, 8) + " to " + Hex(r.now, 8));
  if ((f.eflagsAfter & kDirectionFlag) != (f.eflagsBefore & kDirectionFlag))
    out.push_back("left the direction flag set");
  if (f.fcwAfter != f.fcwBefore)
    out.push_back("left the x87 control word " + Hex(f.fcwAfter, 4) + ", was " + Hex(f.fcwBefore, 4));
  const int depth = X87Depth(f);
  const int want = result == ThunkResult::Word ? 0 : 1;
  if (depth != want) {
    const char* type = result == ThunkResult::Single ? "single" : "double";
    if (want == 0)
      out.push_back("left " + std::to_string(depth) + (depth == 1 ? " value" : " values") +
                    " on the x87 stack");
    else if (depth == 0)
      out.push_back(std::string("left no value on the x87 stack for its ") + type + " result");
    else
      out.push_back("left " + std::to_string(depth) + " values on the x87 stack, where its " + type +
                    " result is 1");
  }
  if ((f.mxcsrAfter & kMxcsrControl) != (f.mxcsrBefore & kMxcsrControl))
    out.push_back("left MXCSR " + Hex(f.mxcsrAfter & kMxcsrControl, 4) + ", was " +
                  Hex(f.mxcsrBefore & kMxcsrControl, 4));
  return out;
}

}  // namespace

ThunkOutcome CallThroughThunk(const void* routine, const uint32_t* words, ThunkResult result) {
  ThunkFrame frame{};
  for (int i = 0; i < kThunkWords; ++i) frame.words[i] = words[i];
  frame.routine = routine;
  frame.outer = t_frame;
  t_frame = &frame;
  ThunkEnter(&frame);
  t_frame = frame.outer;
  ThunkOutcome out;
  out.eax = frame.eax;
  if (result == ThunkResult::Single) out.st0 = frame.st0f;
  else if (result == ThunkResult::Double) out.st0 = frame.st0;
  out.breaches = Breaches(frame, result);
  return out;
}

}  // namespace ref
