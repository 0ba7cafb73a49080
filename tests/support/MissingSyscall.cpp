// For the 32-bit run under qemu-user: fails after asking for a system call that no kernel has,
// as a test does whose system call qemu-user lacks, or (given "fault") fails without one, as a
// test with a real fault does. The emulator's wrapper must tell the two apart in its output.
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "fault") return 1;
  return syscall(4095) == -1 && errno == ENOSYS ? 1 : 0;
}
