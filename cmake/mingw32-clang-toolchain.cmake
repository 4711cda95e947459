# Cross-compiles every target as 32-bit Windows with Clang and lld, on the
# MinGW-w64 headers and libraries and the libstdc++ of the -posix MinGW GCC
# (headers, static library and libgcc from its folder; winpthreads for its
# threads). A second compiler over the same code and runtime.
include(${CMAKE_CURRENT_LIST_DIR}/mingw32-common.cmake)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET i686-w64-mingw32)
set(CMAKE_CXX_COMPILER_TARGET i686-w64-mingw32)

# The MinGW GCC's own folder (…/gcc/i686-w64-mingw32/VERSION-posix), found
# through the compiler so a new GCC version needs no edit here.
if(NOT MINGW32_GCC_DIR)
  execute_process(COMMAND i686-w64-mingw32-g++-posix -print-libgcc-file-name
    OUTPUT_VARIABLE _libgcc OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _failed)
  if(_failed OR NOT EXISTS "${_libgcc}")
    message(FATAL_ERROR "i686-w64-mingw32-g++-posix (g++-mingw-w64-i686) is needed for its libstdc++")
  endif()
  get_filename_component(MINGW32_GCC_DIR "${_libgcc}" DIRECTORY)
  set(MINGW32_GCC_DIR "${MINGW32_GCC_DIR}" CACHE INTERNAL "")
endif()
set(_libstdcxx ${MINGW32_GCC_DIR}/include/c++)

# The sysroot keeps Clang to MinGW's headers and libraries. Without it Clang
# also searches /usr/include (glibc's) as a system folder of its own, ahead of
# the project's -idirafter, which is there for Debian's header-only libraries.
set(_sysroot "--sysroot=/usr/i686-w64-mingw32")
set(CMAKE_C_FLAGS_INIT "${_sysroot} ${MINGW32_ARCH_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${_sysroot} ${MINGW32_ARCH_FLAGS} -isystem ${_libstdcxx} -isystem ${_libstdcxx}/i686-w64-mingw32 -isystem ${_libstdcxx}/backward")
# Static runtime, as with GCC: no MinGW DLL travels with a plug-in or a test.
# lld takes archives in any order, so winpthreads (which that libstdc++
# calls) may be named here, ahead of the objects.
# -B takes crtbegin.o and crtend.o from that folder too: GCC's register the
# DWARF unwind tables its libstdc++ throws through, where the sysroot's
# stand-ins do not (a throw would end the program).
set(_link_flags "-fuse-ld=lld -static -L${MINGW32_GCC_DIR} -B${MINGW32_GCC_DIR} -lpthread")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${_link_flags}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_link_flags}")
