# The Qt-free layers and their tests as 32-bit Linux programs (Debian's g++-multilib), run by
# qemu-i386-static (qemu-user-static): this machine's kernel runs no 32-bit programs itself. The
# 32-bit Windows build is the one users run on 32-bit machines; this one runs its code's sizes,
# offsets and 64-bit arithmetic on a 32-bit machine where the Windows one cannot be run.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
# SSE2, as the 32-bit Windows build has it.
set(CMAKE_C_FLAGS_INIT "-m32 -msse2")
set(CMAKE_CXX_FLAGS_INIT "-m32 -msse2")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/qemu-i386-run")
