// Reading and writing text files with POSIX calls.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "rtl/FileOps.h"
#include "rtl/IoError.h"
#include "rtl/TextFile.h"

namespace rtl {

namespace {

class TFdGuard {
 public:
  explicit TFdGuard(int fd) : fd_(fd) {}
  ~TFdGuard() { FileOps().Close(fd_); }
  TFdGuard(const TFdGuard&) = delete;
  TFdGuard& operator=(const TFdGuard&) = delete;

 private:
  int fd_;
};

std::string DirName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Writes through a new file in the target's folder that is renamed over the target, or, where
// the folder takes no new file, into the target itself.
class TPosixTarget final : public TTextFileWriter::TTarget {
 public:
  explicit TPosixTarget(const std::string& fileName);
  ~TPosixTarget() override;
  void Write(const char* data, std::size_t size) override;
  void Commit() override;

 private:
  [[noreturn]] void Fail(int errorCode, const std::string& action);

  std::string fileName_;  // as the caller named it, for messages
  std::string target_;    // the file that is replaced (symbolic links resolved)
  std::string temp_;      // the new file; empty when rewriting in place
  int fd_ = -1;
  bool committed_ = false;
};

TPosixTarget::TPosixTarget(const std::string& fileName) : fileName_(fileName) {
  // Follow symbolic links to the file that is to be replaced, so the link itself survives.
  target_ = fileName;
  for (int hops = 0;; ++hops) {
    struct stat link {};
    if (::lstat(target_.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) break;
    if (hops == 40) Fail(ELOOP, "Cannot write");
    std::string to(static_cast<std::size_t>(link.st_size > 0 ? link.st_size : 4096), '\0');
    const ssize_t length = ::readlink(target_.c_str(), to.data(), to.size());
    if (length < 0) Fail(errno, "Cannot write");
    to.resize(static_cast<std::size_t>(length));
    target_ = (!to.empty() && to[0] == '/') || target_.find('/') == std::string::npos
                  ? to
                  : DirName(target_) + "/" + to;
  }

  struct stat info {};
  const bool exists = ::stat(target_.c_str(), &info) == 0;
  if (exists) {
    if (S_ISDIR(info.st_mode)) Fail(EISDIR, "Cannot write");
    // A file the user cannot write must stay as it is, even where its folder would let us
    // replace it.
    if (::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) Fail(errno, "Cannot write");
  }

  static std::atomic<unsigned> counter{0};
  // The name is cut so that a target whose name is near the file system's limit still gets one.
  const std::string stem = DirName(target_) + "/." + BaseName(target_).substr(0, 200) + ".tmp-" +
                           std::to_string(::getpid()) + "-";
  int error = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = stem + std::to_string(counter++);
    // A new file gets the usual 0666 less the umask; a replacement gets the target's bits below.
    fd_ =
        FileOps().Open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
    if (fd_ >= 0) {
      temp_ = std::move(name);
      break;
    }
    error = errno;
    if (error != EEXIST) break;
  }

  if (fd_ >= 0 && exists) {
    // The owner too where we may set it (as root, say); elsewhere the new file is the writer's,
    // as with any program that saves by replacing.
    [[maybe_unused]] const int owned = ::fchown(fd_, info.st_uid, info.st_gid);
    if (::fchmod(fd_, info.st_mode & 07777) != 0) Fail(errno, "Cannot write");
  }
  if (fd_ < 0) {
    if (error != EACCES && error != EPERM) Fail(error, "Cannot write");
    // The folder takes no new file: rewrite the target where it stands, at the risk of a file
    // cut short by a failure midway.
    fd_ = FileOps().Open(target_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) Fail(errno, "Cannot write");
  }
}

TPosixTarget::~TPosixTarget() {
  if (fd_ >= 0) FileOps().Close(fd_);
  if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
}

void TPosixTarget::Write(const char* data, std::size_t size) {
  while (size > 0) {
    const std::ptrdiff_t done = FileOps().Write(fd_, data, size);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) Fail(done < 0 ? errno : ENOSPC, "Cannot write");
    data += done;
    size -= static_cast<std::size_t>(done);
  }
}

void TPosixTarget::Commit() {
  if (FileOps().Fsync(fd_) != 0) Fail(errno, "Cannot write");
  const int fd = fd_;
  fd_ = -1;
  if (FileOps().Close(fd) != 0) Fail(errno, "Cannot write");
  if (!temp_.empty()) {
    if (FileOps().Rename(temp_.c_str(), target_.c_str()) != 0) Fail(errno, "Cannot replace");
    // The new name is what makes the file survive a crash; the data itself is already synced.
    // A folder that cannot be synced (some file systems refuse) does not undo the replacement.
    const int dir = ::open(DirName(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
  }
  committed_ = true;
}

void TPosixTarget::Fail(int errorCode, const std::string& action) {
  if (fd_ >= 0) {
    FileOps().Close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
  throw EInOutError::FromErrno(errorCode, action, fileName_);
}

}  // namespace

std::unique_ptr<TTextFileWriter::TTarget> OpenTextFileTarget(const std::string& fileName) {
  return std::make_unique<TPosixTarget>(fileName);
}

TTextBuffer ReadTextFile(const std::string& fileName, int bufferSize) {
  // Not blocking, so a pipe that carries the name cannot stall the program: it reads as what
  // its writer has sent so far.
  const int fd = FileOps().Open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0);
  if (fd < 0) throw EInOutError::FromErrno(errno, "Cannot open file", fileName);
  TFdGuard guard(fd);

  struct stat info {};
  if (::fstat(fd, &info) != 0) throw EInOutError::FromErrno(errno, "Cannot read file", fileName);
  // POSIX opens a folder for reading where Windows refuses; refuse it the same way.
  if (S_ISDIR(info.st_mode)) throw EInOutError::FromErrno(EISDIR, "Cannot open file", fileName);
  TTextBuffer result;
  // Sized from the file's length so the bytes are touched once; a file that grows meanwhile
  // is still read to its end.
  std::size_t capacity = S_ISREG(info.st_mode) ? static_cast<std::size_t>(info.st_size) : 0;
  result.Data = std::make_unique_for_overwrite<char[]>(capacity);
  const std::size_t chunk = TextChunkSize(bufferSize);

  for (;;) {
    char probe[4096];
    char* into;
    std::size_t room;
    if (result.Size < capacity) {
      into = result.Data.get() + result.Size;
      room = std::min(chunk, capacity - result.Size);
    } else {
      // Full: look for more before growing, so a file read to its exact length is not copied.
      into = probe;
      room = std::min(chunk, sizeof probe);
    }
    const std::ptrdiff_t got = FileOps().Read(fd, into, room);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw EInOutError::FromErrno(errno, "Cannot read file", fileName);
    }
    if (got == 0) break;
    const auto count = static_cast<std::size_t>(got);
    if (into == probe) {
      capacity = std::max(capacity * 2, capacity + count + sizeof probe);
      auto grown = std::make_unique_for_overwrite<char[]>(capacity);
      std::memcpy(grown.get(), result.Data.get(), result.Size);
      std::memcpy(grown.get() + result.Size, probe, count);
      result.Data = std::move(grown);
    }
    result.Size += count;
  }
  return result;
}

}  // namespace rtl
