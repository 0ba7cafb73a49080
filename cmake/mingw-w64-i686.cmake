# Cross build for 32-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-i686-posix). Built and
# checked only: this machine's kernel runs no 32-bit programs, so there is no emulator to test with.
set(QS_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR i686)
# SSE2, as the 64-bit build has it: Windows 8 and later need it to run at all. Without it the code
# page converters' vectors would be taken apart into bytes, and passing them between functions
# would change the calling convention (-Wpsabi).
set(CMAKE_CXX_FLAGS_INIT "-msse2")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
