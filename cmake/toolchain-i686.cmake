set(CMAKE_SYSTEM_PROCESSOR i686)
set(KZ_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw.cmake)
# The kernel refuses 32-bit processes: the test build's suites run through Wine's 32-bit loader
# under user-mode emulation, which tools/wine-run sets up for the build folder.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/wine-run ${CMAKE_BINARY_DIR})
