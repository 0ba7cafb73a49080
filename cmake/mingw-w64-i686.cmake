# Cross build for 32-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-i686-posix). Built and
# checked only: this machine's kernel runs no 32-bit programs, so there is no emulator to test with.
set(QS_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
