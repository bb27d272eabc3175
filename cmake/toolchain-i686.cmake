set(CMAKE_SYSTEM_PROCESSOR i686)
set(KZ_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw.cmake)
# 32-bit programs cannot run on this kernel: no emulator, so no tests run here.
