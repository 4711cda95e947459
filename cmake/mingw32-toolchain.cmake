# Cross-compiles every target as 32-bit Windows with the -posix MinGW-w64 GCC,
# whose libstdc++ has std::mutex (GoogleTest needs it).
include(${CMAKE_CURRENT_LIST_DIR}/mingw32-common.cmake)

set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)

set(CMAKE_C_FLAGS_INIT "${MINGW32_ARCH_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${MINGW32_ARCH_FLAGS}")
# Static runtime: no MinGW DLL travels with a plug-in or a test.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
