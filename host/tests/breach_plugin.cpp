// Routines that each break one rule of the 32-bit calling convention or of
// the memory they are given, beside sound ones of the same shapes: the host
// must notice each breach at the call, name it, and go on.
#include <cstring>

#include "frame/bindings.h"
#include "frame/plugin.h"

// Written in assembly: no compiler would make these mistakes for us.
extern "C" {
void ClobberEbx() asm("breach_clobber_ebx");
void ClobberEsi() asm("breach_clobber_esi");
void ClobberEdi() asm("breach_clobber_edi");
void ClobberEbp() asm("breach_clobber_ebp");
void PopArguments() asm("breach_pop_arguments");
void LeaveDirection() asm("breach_leave_direction");
void LeaveControlWord() asm("breach_leave_control_word");
void LeaveX87Value() asm("breach_leave_x87_value");
void IntegerForDouble() asm("breach_integer_for_double");
void TwoForDouble() asm("breach_two_for_double");
void FlushToZero() asm("breach_flush_to_zero");
}

asm(R"(
    .text
breach_clobber_ebx:
    movl $0, %ebx
    ret
breach_clobber_esi:
    movl $0x1234, %esi
    ret
breach_clobber_edi:
    xorl %edi, %edi
    ret
breach_clobber_ebp:
    movl %esp, %ebp
    ret
breach_pop_arguments:
    movl 4(%esp), %eax
    addl 8(%esp), %eax
    ret $8
breach_leave_direction:
    std
    ret
breach_leave_control_word:
    pushl $0x0c7f
    fldcw (%esp)
    addl $4, %esp
    ret
breach_leave_x87_value:
    fld1
    movl $1, %eax
    ret
breach_integer_for_double:
    movl $1, %eax
    ret
breach_two_for_double:
    fld1
    fld1
    ret
breach_flush_to_zero:
    subl $4, %esp
    stmxcsr (%esp)
    orl $0x8000, (%esp)
    ldmxcsr (%esp)
    addl $4, %esp
    ret
)");

namespace {

int32_t Sum(int32_t a, int32_t b) { return a + b; }
double Half(double x) { return x / 2; }
float Third(float x) { return x / 3; }

void WideBoolean(bool* b) {
  const int32_t one = 1;
  std::memcpy(b, &one, sizeof one);  // four bytes into a one-byte variable
}
void SetBoolean(bool* b) { *b = true; }
void WideDouble(double* d) { std::memset(d, 0x11, 12); }

struct Counter {
  int32_t count;
};
extern ClassDefinition counterClass;

// Writes at the object's own address, as if its data began there.
void AtObject(HostObject self) { *reinterpret_cast<int32_t*>(self) = 7; }
void Count(HostObject self) { InstanceData<Counter>(counterClass, self)->count++; }

MethodDefinition globals[] = {
    METHOD("SumXKZ(a as integer, b as integer) as integer", Sum),
    METHOD("HalfXKZ(x as double) as double", Half),
    METHOD("ThirdXKZ(x as single) as single", Third),
    METHOD("SetBooleanXKZ(byref b as boolean)", SetBoolean),
    METHOD("ClobberEbxXKZ as integer", ClobberEbx),
    METHOD("ClobberEsiXKZ as integer", ClobberEsi),
    METHOD("ClobberEdiXKZ as integer", ClobberEdi),
    METHOD("ClobberEbpXKZ as integer", ClobberEbp),
    METHOD("PopArgumentsXKZ(a as integer, b as integer) as integer", PopArguments),
    METHOD("LeaveDirectionXKZ as integer", LeaveDirection),
    METHOD("LeaveControlWordXKZ as integer", LeaveControlWord),
    METHOD("LeaveX87ValueXKZ as integer", LeaveX87Value),
    METHOD("IntegerForDoubleXKZ as double", IntegerForDouble),
    METHOD("TwoForDoubleXKZ as double", TwoForDouble),
    METHOD("FlushToZeroXKZ as integer", FlushToZero),
    METHOD("WideBooleanXKZ(byref b as boolean)", WideBoolean),
    METHOD("WideDoubleXKZ(byref d as double)", WideDouble),
};

MethodDefinition counterMethods[] = {
    METHOD("Count", Count),
    METHOD("AtObject", AtObject),
};
ClassDefinition counterClass{.name = "BreachCounterXKZ", .dataSize = sizeof(Counter),
                             METHOD_LIST(counterMethods)};
// Constructors and destructors go through the same thunk.
ClassDefinition clobberingClass{.name = "BreachDestructorXKZ",
                                .destructor = reinterpret_cast<void*>(&ClobberEbx)};

}  // namespace

void PluginEntry() {
  RegisterClassForHost(&counterClass);
  RegisterClassForHost(&clobberingClass);
  RegisterGlobalMethods(globals);
}
