# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (posix threads, so that <thread> and
# std::mutex work) against the static libraries scripts/windows_deps.sh builds.
#
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#
# The prefix of those libraries is the cache variable QUORVANE_WINDOWS_PREFIX, else the
# environment variable of that name, else the script's default.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUORVANE_WINDOWS_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUORVANE_WINDOWS_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUORVANE_WINDOWS_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${QUORVANE_WINDOWS_TRIPLET}-windres)

if(NOT QUORVANE_WINDOWS_PREFIX)
  if(NOT "$ENV{QUORVANE_WINDOWS_PREFIX}" STREQUAL "")
    set(QUORVANE_WINDOWS_PREFIX "$ENV{QUORVANE_WINDOWS_PREFIX}")
  else()
    set(QUORVANE_WINDOWS_PREFIX "$ENV{HOME}/.cache/quorvane-windows")
  endif()
endif()
set(QUORVANE_WINDOWS_PREFIX "${QUORVANE_WINDOWS_PREFIX}" CACHE PATH
  "Prefix of the static Windows libraries built by scripts/windows_deps.sh")
# try_compile projects read this file again without the parent's cache.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUORVANE_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH
  /usr/${QUORVANE_WINDOWS_TRIPLET}
  ${QUORVANE_WINDOWS_PREFIX}
  ${QUORVANE_WINDOWS_PREFIX}/qt6)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config would otherwise describe the host's libraries.
set(ENV{PKG_CONFIG_LIBDIR}
  "${QUORVANE_WINDOWS_PREFIX}/lib/pkgconfig:/usr/${QUORVANE_WINDOWS_TRIPLET}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# CMake's Windows-GNU platform module, loaded after this file, puts import libraries (.dll.a)
# before static ones, so find_library(z) would take libz.dll.a and the program would import
# zlib1.dll. Only the override hook runs late enough to undo that.
set(CMAKE_USER_MAKE_RULES_OVERRIDE ${CMAKE_CURRENT_LIST_DIR}/mingw-w64-static-libraries.cmake)

# The programs are shipped as single files: no libstdc++, libgcc or winpthread DLL beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

find_program(QUORVANE_WINE wine NO_CMAKE_FIND_ROOT_PATH)
if(QUORVANE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUORVANE_WINE})
endif()
