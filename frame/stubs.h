// The shared routines behind members that only answer a neutral value. Each
// ignores its arguments (the caller cleans the cdecl stack), so one routine
// serves every row that needs its result, whatever the row's parameters.
#pragma once
#include <cstdint>

#include "host_types.h"

void DoesNothing();
HostObject ReturnsNil();
int32_t ReturnsZero();
bool ReturnsFalse();
int32_t ReturnsMinusOne();
// Single and double results both come back on the x87 stack, where 0.0 is
// exact in either width; one routine serves both types.
double ReturnsZeroFloat();

// Returns the stated integer constant.
template <int32_t N>
int32_t ReturnsN() {
  return N;
}
