# 32-bit x86 with Debian's cross compiler (g++-i686-linux-gnu). The programs run natively on an
# x86_64 kernel: they are pointed at the cross toolchain's loader and C library, so the build
# machine needs no i386 packages of its own.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/i686-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
# Header-only packages (nlohmann-json) are the build machine's and fit every target.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-Wl,--dynamic-linker=/usr/i686-linux-gnu/lib/ld-linux.so.2 -Wl,-rpath,/usr/i686-linux-gnu/lib")
# Nothing stands between the build and the programs it runs (the scrambler, the tests), but CMake
# runs a cross-built program only through an emulator.
set(CMAKE_CROSSCOMPILING_EMULATOR env)
