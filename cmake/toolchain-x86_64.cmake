set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KZ_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw.cmake)
# The `wine` wrapper picks the 32-bit loader; wine64 runs the x86_64 build.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
