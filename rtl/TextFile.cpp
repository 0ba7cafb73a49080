#include "rtl/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "rtl/IoError.h"

namespace rtl {

namespace {

constexpr char kLf = '\n';
constexpr char kCr = '\r';
constexpr char kEof = 26;

std::size_t ChunkSize(int bufferSize) {
  return static_cast<std::size_t>(bufferSize > 0 ? bufferSize : DefaultTextBufferSize);
}

int OpenSys(const char* path, int flags, mode_t mode) {
  return ::open(path, flags, mode);
}

class TFdGuard {
 public:
  explicit TFdGuard(int fd) : fd_(fd) {}
  ~TFdGuard() { ::close(fd_); }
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

}  // namespace

TFileOps& FileOps() {
  static TFileOps ops{OpenSys, ::write, ::fsync, ::close, ::rename};
  return ops;
}

TTextBuffer ReadTextFile(const std::string& fileName, int bufferSize) {
  // Not blocking, so a pipe that carries the name cannot stall the program: it reads as what
  // its writer has sent so far.
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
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
  const std::size_t chunk = ChunkSize(bufferSize);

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
    const ssize_t got = ::read(fd, into, room);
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

bool TLineSplitter::Next(std::span<char>& line) {
  const std::size_t size = bytes_.size();
  if (ended_ || read_ >= size) return false;
  char* const base = bytes_.data();
  const std::size_t start = read_;
  if (base[start] == kEof) {
    ended_ = true;
    return false;
  }

  const void* lf = std::memchr(base + start, kLf, size - start);
  std::size_t end = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - base) : size;
  read_ = lf ? end + 1 : size;

  if (const void* eof = std::memchr(base + start, kEof, end - start))
    end = static_cast<std::size_t>(static_cast<const char*>(eof) - base);

  // Every CR left in the line is either the CR of a CR LF or a lone one; both go.
  std::size_t out = start;
  if (const void* cr = std::memchr(base + start, kCr, end - start)) {
    out = static_cast<std::size_t>(static_cast<const char*>(cr) - base);
    for (std::size_t in = out; in < end; ++in)
      if (base[in] != kCr) base[out++] = base[in];
  } else {
    out = end;
  }
  line = std::span<char>(base + start, out - start);
  return true;
}

TTextFileWriter::TTextFileWriter(const std::string& fileName, int bufferSize)
    : fileName_(fileName), capacity_(ChunkSize(bufferSize)) {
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
  buffer_ = std::make_unique_for_overwrite<char[]>(capacity_);
}

TTextFileWriter::~TTextFileWriter() {
  if (fd_ >= 0) FileOps().Close(fd_);
  if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
}

void TTextFileWriter::Write(std::string_view bytes) {
  if (bytes.empty()) return;  // an empty view may carry no address at all
  if (bytes.size() <= capacity_ - used_) {
    std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
    return;
  }
  Flush();
  if (bytes.size() < capacity_) {
    std::memcpy(buffer_.get(), bytes.data(), bytes.size());
    used_ = bytes.size();
    return;
  }
  // Longer than the buffer: straight to the file.
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t done = FileOps().Write(fd_, data, left);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) Fail(done < 0 ? errno : ENOSPC, "Cannot write");
    data += done;
    left -= static_cast<std::size_t>(done);
  }
}

void TTextFileWriter::Flush() {
  std::size_t done = 0;
  while (done < used_) {
    const ssize_t count = FileOps().Write(fd_, buffer_.get() + done, used_ - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) Fail(count < 0 ? errno : ENOSPC, "Cannot write");
    done += static_cast<std::size_t>(count);
  }
  used_ = 0;
}

void TTextFileWriter::CloseFile() {
  const int fd = fd_;
  fd_ = -1;
  if (FileOps().Close(fd) != 0) Fail(errno, "Cannot write");
}

void TTextFileWriter::Commit() {
  Flush();
  if (FileOps().Fsync(fd_) != 0) Fail(errno, "Cannot write");
  CloseFile();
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

void TTextFileWriter::Fail(int errorCode, const std::string& action) {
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

}  // namespace rtl
