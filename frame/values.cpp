/*
 * Native bytes become tagged host strings here, and a string's bytes are read back in place
 * without a copy; a failed host call comes back as nil or 0.
 */
#include "values.h"

#include "bindings.h"

HostString BuildHostString(const void* bytes, int32_t count, uint32_t encoding) {
  if (bytes == nullptr || count == 0) return nullptr;
  HostString string = host::REALBuildString(static_cast<const char*>(bytes), count);
  if (string == nullptr) return nullptr;
  host::REALSetStringEncoding(string, encoding);
  return string;
}

HostString HostStringFromUTF16(const wchar_t* text) {
  if (text == nullptr) return nullptr;
  int32_t units = 0;
  while (text[units] != 0) ++units;
  // The count is in bytes, two for each unit: "ab" has 2 units and passes 4. An empty text passes
  // 0 and so comes back nil.
  HostString utf16 = BuildHostString(text, 2 * units, kEncodingUTF16);
  if (utf16 == nullptr) return nullptr;
  HostString utf8 = host::REALConvertString(utf16, kEncodingUTF8);
  // When the conversion fails, the UTF-16 string goes out with its reference; otherwise that
  // reference is given back below, so the caller has one to release either way.
  if (utf8 == nullptr) return utf16;
  host::REALUnlockString(utf16);
  return utf8;
}

// A host string record: word 1 points one byte before the text, word 3 is
// the byte count.
const char* HostStringBytes(HostString string, int32_t* count) {
  if (string == nullptr) {
    *count = 0;
    return "";
  }
  const uint32_t* words = reinterpret_cast<const uint32_t*>(string);
  *count = static_cast<int32_t>(words[3]);
  return reinterpret_cast<const char*>(words[1]) + 1;
}

int32_t ReadIntProperty(HostObject object, const char* name) {
  int32_t value = 0;
  if (host::REALGetPropValueInt(object, name, &value)) return value;
  return 0;
}

void ReleaseHeld(HostObject* reference) {
  if (*reference == nullptr) return;
  host::REALUnlockObject(*reference);
  *reference = nullptr;
}

void ReleaseHeld(HostString* reference) {
  if (*reference == nullptr) return;
  host::REALUnlockString(*reference);
  *reference = nullptr;
}
