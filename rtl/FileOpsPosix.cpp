#include <fcntl.h>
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

}  // namespace

TFileOps SystemFileOps() {
  return {
      [](const char* path, int flags, unsigned mode) {
        return ::open(path, flags, static_cast<mode_t>(mode));
      },
      [](int fd, void* data, std::size_t count) -> std::ptrdiff_t {
        return ::read(fd, data, count);
      },
      [](int fd, const void* data, std::size_t count) -> std::ptrdiff_t {
        return ::write(fd, data, count);
      },
      ::fsync,
      ::close,
      ::rename,
      [](int fd, long long length) { return ::ftruncate(fd, static_cast<off_t>(length)); },
  };
}

const TFileOps& FileOps() {
  return InForce();
}

TFileOps SetFileOps(const TFileOps& ops) {
  return std::exchange(InForce(), ops);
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
