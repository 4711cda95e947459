// Native values to host values and back.
#pragma once
#include <cstdint>

#include "host_types.h"

// A new host string of the bytes, tagged with the encoding; nil for no bytes.
// The caller owns its one reference.
HostString BuildHostString(const void* bytes, int32_t count, uint32_t encoding);

// A new host string of a NUL-terminated UTF-16 text, converted to UTF-8 when
// the host can, else left as UTF-16. Nil for a null or empty text.
HostString HostStringFromUTF16(const wchar_t* text);

// The bytes of a host string and their count; an empty text for nil. The
// bytes belong to the string: read them before dropping the reference.
const char* HostStringBytes(HostString string, int32_t* count);

// An integer property of a host object, 0 when it cannot be read.
int32_t ReadIntProperty(HostObject object, const char* name);

// Clears a field or variable that holds one reference, giving that reference
// back first; nil stays nil and costs nothing. For destructors and for byref
// variables a routine empties.
void ReleaseHeld(HostObject* reference);
void ReleaseHeld(HostString* reference);
