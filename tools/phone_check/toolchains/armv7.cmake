# Cross build for 32-bit ARM (the phones' armeabi-v7a: ARMv7-A with VFP) with clang, against
# Debian's armhf C and C++ libraries (libc6-dev-armhf-cross, libstdc++-12-dev-armhf-cross);
# programs run under qemu.
set(BV_CROSS_TRIPLE arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR armv7)
set(BV_CROSS_QEMU qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/cross_common.cmake)
