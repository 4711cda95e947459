# What both toolchains share: 32-bit Windows (PE32, i686) on the MinGW-w64
# headers and libraries, SSE2 maths, the version resources from windres, and
# tests run under Wine. Included by mingw32-toolchain.cmake (GCC) and
# mingw32-clang-toolchain.cmake (Clang).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# SSE2 doubles everywhere and no fused multiply-adds: x87 extended precision
# never changes a result, and both compilers round every step alike.
set(MINGW32_ARCH_FLAGS "-msse2 -mfpmath=sse -ffp-contract=off")

# Test executables run under Wine, through a wrapper that pins the prefix of
# the GCC build (build/wineprefix) and its persistent wineserver, whichever
# build folder the tests belong to.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run)
