# Cross build for 64-bit ARM (the phones' arm64-v8a) with clang, against Debian's ARM C and C++
# libraries (libc6-dev-arm64-cross, libstdc++-12-dev-arm64-cross); programs run under qemu.
set(BV_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(BV_CROSS_QEMU qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/cross_common.cmake)
