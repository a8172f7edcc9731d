# Read through CMAKE_USER_MAKE_RULES_OVERRIDE, set by mingw-w64-x86_64.cmake, after CMake's
# Windows-GNU platform module: only static libraries are found, never their import libraries.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
