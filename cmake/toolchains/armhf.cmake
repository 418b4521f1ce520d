# 32-bit ARM with NEON, by Debian's cross compiler; programs run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_C_FLAGS_INIT "-march=armv7-a -mfpu=neon")
set(CMAKE_CXX_FLAGS_INIT "-march=armv7-a -mfpu=neon")
# libjpeg-turbo looks for NEON in /proc/cpuinfo, which under qemu is the host's. Told that it is
# there, as it is on every phone that this build is for, the reference decodes with the kernels
# that the library links.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -E JSIMD_FORCENEON=1 -L /usr/arm-linux-gnueabihf)
