#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <utility>

#include "rtl/FileOps.h"
#include "rtl/PathKind.h"

namespace rtl {

namespace {

TFileOps& InForce() {
  static TFileOps ops = SystemFileOps();
  return ops;
}

int Flags(TOpenMode mode) {
  switch (mode) {
    case TOpenMode::Read:
      // Not blocking, so that a pipe or a device that carries the name cannot stall the open;
      // the read then refuses anything but a regular file.
      return O_RDONLY | O_CLOEXEC | O_NONBLOCK;
    case TOpenMode::Update:
      return O_RDWR | O_CLOEXEC | O_NONBLOCK;
    case TOpenMode::Create:
    case TOpenMode::CreatePrivate:
      break;
  }
  return O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
}

}  // namespace

TFileOps SystemFileOps() {
  return {
      [](const char* path, TOpenMode mode, int& file) {
        // A new file gets the usual 0666 less the umask; a replacement gets the target's bits
        // once it is made.
        file = ::open(path, Flags(mode), mode == TOpenMode::CreatePrivate ? 0600 : 0666);
        return file < 0 ? errno : 0;
      },
      [](int file, void* data, std::size_t count, std::size_t& done) {
        for (;;) {
          const ssize_t got = ::read(file, data, count);
          if (got >= 0) return done = static_cast<std::size_t>(got), 0;
          if (errno != EINTR) return done = 0, errno;
        }
      },
      [](int file, const void* data, std::size_t count, std::size_t& done) {
        for (;;) {
          const ssize_t put = ::write(file, data, count);
          if (put >= 0) return done = static_cast<std::size_t>(put), 0;
          if (errno != EINTR) return done = 0, errno;
        }
      },
      [](int file) { return ::fsync(file) == 0 ? 0 : errno; },
      [](int file) { return ::close(file) == 0 ? 0 : errno; },
      [](const char* from, const char* to) { return ::rename(from, to) == 0 ? 0 : errno; },
      [](int file, std::uint64_t length) {
        return ::ftruncate(file, static_cast<off_t>(length)) == 0 ? 0 : errno;
      },
      // flock, not fcntl: a lock of one open file, not of the process, so that a read of the
      // file elsewhere in this program neither takes it over nor ends it.
      [](int file, TLockMode mode) {
        const int operation = (mode == TLockMode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
        for (;;) {
          if (::flock(file, operation) == 0) return 0;
          if (errno != EINTR) return errno;
        }
      },
  };
}

const TFileOps& FileOps() {
  return InForce();
}

TFileOps SetFileOps(TFileOps ops) {
  return std::exchange(InForce(), ops);
}

bool LockBusy(int errorCode) {
  return errorCode == EWOULDBLOCK || errorCode == EAGAIN;
}

TPathInfo PathInfo(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0)
    return {errno == ENOENT || errno == ENOTDIR ? TPathKind::Missing : TPathKind::Unknown, 0};
  if (S_ISREG(info.st_mode)) return {TPathKind::File, static_cast<std::uint64_t>(info.st_size)};
  if (S_ISDIR(info.st_mode)) return {TPathKind::Folder, 0};
  return {TPathKind::Special, 0};
}

}  // namespace rtl
