# Cross-compiling on Debian with its cross toolchain (crossbuild-essential-<arch>) and the target's
# multiarch libraries (the -dev packages :<arch>), as scripts/cross-check does:
#
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/debian-cross.cmake -DTAVOLUX_CROSS_TRIPLET=aarch64-linux-gnu
#         [-DTAVOLUX_CROSS_EMULATOR=qemu-aarch64-static] ...
#
# The emulator runs the target's programs where the build needs to (the tests' discovery, ctest).
set(TAVOLUX_CROSS_TRIPLET "" CACHE STRING "GNU triplet of the target, e.g. aarch64-linux-gnu")
set(TAVOLUX_CROSS_EMULATOR "" CACHE STRING "Runs the target's programs, e.g. qemu-aarch64-static")
if(NOT TAVOLUX_CROSS_TRIPLET)
  message(FATAL_ERROR "Name the target: -DTAVOLUX_CROSS_TRIPLET=aarch64-linux-gnu (or another)")
endif()
# The test programs CMake builds to check the compiler are configured with these too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TAVOLUX_CROSS_TRIPLET TAVOLUX_CROSS_EMULATOR)

set(CMAKE_SYSTEM_NAME Linux)
string(REGEX REPLACE "-.*" "" CMAKE_SYSTEM_PROCESSOR "${TAVOLUX_CROSS_TRIPLET}")
set(CMAKE_C_COMPILER "${TAVOLUX_CROSS_TRIPLET}-gcc")
set(CMAKE_CXX_COMPILER "${TAVOLUX_CROSS_TRIPLET}-g++")
set(CMAKE_ASM_COMPILER "${TAVOLUX_CROSS_TRIPLET}-gcc")
set(CMAKE_LIBRARY_ARCHITECTURE "${TAVOLUX_CROSS_TRIPLET}")
if(TAVOLUX_CROSS_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${TAVOLUX_CROSS_EMULATOR}")
endif()

# The target's libraries live beside the build machine's in the same tree (multiarch), so the
# root is /; pkg-config reads only the target's own files.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${TAVOLUX_CROSS_TRIPLET}/pkgconfig:/usr/share/pkgconfig")
