// Host value types as they cross the plug-in boundary: every reference is one
// 32-bit word, nil is 0.
#pragma once
#include <cstdint>

typedef struct HostObjectRecord* HostObject;
typedef struct HostStringRecord* HostString;
typedef HostObject HostPicture;
typedef HostObject HostGraphics;
typedef HostObject HostWindow;
typedef HostObject HostFolderItem;
typedef uint32_t HostColor;

// Filled by REALLockPictureDescription. Seven words are reserved; the first
// four are kind, bitmap handle, width and height.
struct PictureDescription {
  int32_t kind;
  void* handle;
  int32_t width;
  int32_t height;
  uint32_t reserved[3];
};
static_assert(sizeof(PictureDescription) == 28, "seven words");

// Text encoding codes (Mac OS numbering) the host tags strings with.
enum : uint32_t {
  kEncodingMacRoman = 0x0000,
  kEncodingUTF16 = 0x0100,
  kEncodingWindowsLatin1 = 0x0500,
  kEncodingASCII = 0x0600,
  kEncodingNone = 0xFFFF,
  kEncodingUTF8 = 0x08000100,
};
