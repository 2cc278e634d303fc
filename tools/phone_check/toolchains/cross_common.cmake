# What the ARM cross builds share: clang for the target, lld to link, the cross libraries'
# folder as the only place for the target's libraries, and qemu to run what is built (test
# discovery included).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${BV_CROSS_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${BV_CROSS_TRIPLE})
set(CMAKE_EXE_LINKER_FLAGS_INIT -fuse-ld=lld)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -fuse-ld=lld)
set(CMAKE_CROSSCOMPILING_EMULATOR ${BV_CROSS_QEMU} -L /usr/${BV_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH /usr/${BV_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
# Headers and CMake packages may come from the host: the JSON library is header-only, and the
# compiler searches the cross headers before /usr/include.
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
