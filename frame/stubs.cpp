/*
 * Gives constant answers without touching any state; nil carries no reference to release.
 */
#include "stubs.h"

void DoesNothing() {}
HostObject ReturnsNil() { return nullptr; }
int32_t ReturnsZero() { return 0; }
bool ReturnsFalse() { return false; }
int32_t ReturnsMinusOne() { return -1; }
double ReturnsZeroFloat() { return 0.0; }
