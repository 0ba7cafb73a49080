// Reading and writing text files with POSIX calls.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/xattr.h>
#endif
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "rtl/FileOps.h"
#include "rtl/IoError.h"
#include "rtl/SavePlan.h"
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

// The start of the name of every new file that a save of target makes: ".name.tmp-", the name
// cut so that a target whose name is near the file system's limit still gets one. The process
// id and a counter follow, "-" between them.
std::string TempPrefix(const std::string& target) {
  return "." + BaseName(target).substr(0, 200) + ".tmp-";
}

bool AllDigits(std::string_view s) {
  return !s.empty() && s.size() <= 10 &&
         std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Removes the new files that earlier saves of target left behind when they were killed midway:
// exactly the names this writer makes for target, owned by this user, regular files, whose
// process no longer exists. Two programs saving the same file at once never lose a file this
// way: a running save's process exists, so its file stays; a process id taken over by another
// program keeps the stale file (it is removed by a later save). Nothing else in the folder is
// touched. Failures are ignored: the stale files cost only space.
void RemoveStaleTemps(const std::string& target) {
  const std::string folder = DirName(target);
  const std::string prefix = TempPrefix(target);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  const uid_t me = ::geteuid();
  const pid_t self = ::getpid();
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) continue;
    const std::string_view rest = name.substr(prefix.size());
    const std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos || !AllDigits(rest.substr(0, dash)) ||
        !AllDigits(rest.substr(dash + 1)))
      continue;
    const long long pid = std::stoll(std::string(rest.substr(0, dash)));
    if (pid <= 0 || pid > INT_MAX || pid == self) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    struct stat info {};
    if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode) || info.st_uid != me)
      continue;
    ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

// Copies the extended attributes (POSIX ACLs among them) of one file to another where the file
// system allows. A failure never fails the save: the content is what the user asked to save, and
// a file system without attributes has none to lose.
void CopyAttributes(const std::string& from, int to) {
#if defined(__linux__)
  const int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (source < 0) return;
  std::vector<char> names(4096);
  ssize_t length;
  while ((length = ::flistxattr(source, names.data(), names.size())) < 0 && errno == ERANGE)
    names.resize(names.size() * 4);
  std::vector<char> value(4096);
  for (ssize_t at = 0; length > 0 && at < length;) {
    const char* name = names.data() + at;
    at += static_cast<ssize_t>(std::strlen(name)) + 1;
    ssize_t size;
    while ((size = ::fgetxattr(source, name, value.data(), value.size())) < 0 && errno == ERANGE)
      value.resize(value.size() * 4);
    if (size >= 0) ::fsetxattr(to, name, value.data(), static_cast<std::size_t>(size), 0);
  }
  ::close(source);
#else
  (void)from;
  (void)to;
#endif
}

// Writes through a new file that is renamed over the target, or into the target itself where a
// replacement would lose something (see SavePlan.h).
class TPosixTarget final : public TTextFileWriter::TTarget {
 public:
  explicit TPosixTarget(const std::string& fileName);
  ~TPosixTarget() override;
  void Write(const char* data, std::size_t size) override;
  void Commit() override;

 private:
  // Creates the new file beside the target; false when the save must rewrite in place instead.
  bool OpenTemp(const struct stat* target);
  void OpenInPlace();
  void CommitInPlace();
  // Puts the target's original bytes and length back after a failed rewrite in place.
  void Restore() noexcept;
  void CloseQuietly() noexcept;
  void DropTemp() noexcept;
  [[noreturn]] void Fail(int errorCode, const std::string& action);

  std::string fileName_;  // as the caller named it, for messages
  std::string target_;    // the file that is written (symbolic links resolved)
  std::string temp_;      // the new file; empty when rewriting in place
  int fd_ = -1;
  bool inPlace_ = false;
  bool touched_ = false;  // the rewrite in place has changed the target
  std::string original_;  // the target's bytes before a rewrite in place
  std::size_t written_ = 0;
  bool committed_ = false;
};

TPosixTarget::TPosixTarget(const std::string& fileName) : fileName_(fileName) {
  // Follow symbolic links to the file that is to be written, so the link itself survives.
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
  TSaveFacts facts;
  facts.Exists = ::stat(target_.c_str(), &info) == 0;
  if (facts.Exists) {
    if (S_ISDIR(info.st_mode)) Fail(EISDIR, "Cannot write");
    // Renaming a file over a device or a pipe would replace the device (as root, /dev/null).
    if (!S_ISREG(info.st_mode)) throw EInOutError::NotRegularFile("Cannot write", fileName_);
    // A file the user cannot write must stay as it is, even where its folder would let us
    // replace it.
    if (::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) Fail(errno, "Cannot write");
    facts.SingleLink = info.st_nlink <= 1;
    struct stat folder {};
    const uid_t me = ::geteuid();
    facts.RenameRefused = ::stat(DirName(target_).c_str(), &folder) == 0 &&
                          (folder.st_mode & S_ISVTX) != 0 && me != 0 && info.st_uid != me &&
                          folder.st_uid != me;
  }
  // The process id and counter take at most 21 bytes.
  facts.TempNameFits = DirName(target_).size() + 1 + TempPrefix(target_).size() + 21 < PATH_MAX;

  RemoveStaleTemps(target_);
  if (ChooseSaveMethod(facts) == TSaveMethod::Replace && OpenTemp(facts.Exists ? &info : nullptr))
    return;
  OpenInPlace();
}

bool TPosixTarget::OpenTemp(const struct stat* target) {
  static std::atomic<unsigned> counter{0};
  const std::string stem =
      DirName(target_) + "/" + TempPrefix(target_) + std::to_string(::getpid()) + "-";
  int error = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = stem + std::to_string(counter++);
    // A new file gets the usual 0666 less the umask; a replacement gets the target's bits below.
    fd_ =
        FileOps().Open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, target ? 0600 : 0666);
    if (fd_ >= 0) {
      temp_ = std::move(name);
      break;
    }
    error = errno;
    if (error != EEXIST) break;
  }
  if (fd_ < 0) {
    // Where the folder takes no new file, a file that does not exist cannot be made either.
    if (target && FallsBackToInPlace(TReplaceStep::CreateTemp, error)) return false;
    Fail(error, "Cannot write");
  }
  if (!target) return true;

  if (::fchown(fd_, target->st_uid, target->st_gid) != 0 &&
      FallsBackToInPlace(TReplaceStep::KeepOwner, errno)) {
    DropTemp();
    return false;
  }
  // After the owner, which may clear the set-id bits.
  if (::fchmod(fd_, target->st_mode & 07777) != 0) Fail(errno, "Cannot write");
  CopyAttributes(target_, fd_);
  return true;
}

void TPosixTarget::OpenInPlace() {
  inPlace_ = true;
  written_ = 0;  // what went to a new file before does not count here
  fd_ = FileOps().Open(target_.c_str(), O_RDWR | O_CLOEXEC, 0);
  if (fd_ < 0) {
    // Only a target that does not exist yet is made here: the folder refused a new file, so
    // this reports why.
    if (errno != ENOENT) Fail(errno, "Cannot write");
    fd_ = FileOps().Open(target_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0) Fail(errno, "Cannot write");
    return;
  }
  struct stat info {};
  if (::fstat(fd_, &info) != 0) Fail(errno, "Cannot write");
  if (!S_ISREG(info.st_mode)) throw EInOutError::NotRegularFile("Cannot write", fileName_);
  // The original bytes, to put back should the rewrite fail midway.
  original_.resize(static_cast<std::size_t>(info.st_size));
  std::size_t have = 0;
  for (;;) {
    if (have == original_.size()) original_.resize(std::max<std::size_t>(4096, have * 2));
    const std::ptrdiff_t got =
        FileOps().Read(fd_, original_.data() + have, original_.size() - have);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Fail(errno, "Cannot read");
    if (got == 0) break;
    have += static_cast<std::size_t>(got);
  }
  original_.resize(have);
  if (::lseek(fd_, 0, SEEK_SET) != 0) Fail(errno, "Cannot write");
}

TPosixTarget::~TPosixTarget() {
  if (!committed_ && touched_) Restore();
  CloseQuietly();
  DropTemp();
}

void TPosixTarget::Write(const char* data, std::size_t size) {
  if (inPlace_) touched_ = true;
  while (size > 0) {
    const std::ptrdiff_t done = FileOps().Write(fd_, data, size);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) Fail(done < 0 ? errno : ENOSPC, "Cannot write");
    data += done;
    size -= static_cast<std::size_t>(done);
    written_ += static_cast<std::size_t>(done);
  }
}

void TPosixTarget::Commit() {
  if (inPlace_) {
    CommitInPlace();
    return;
  }
  if (FileOps().Fsync(fd_) != 0) Fail(errno, "Cannot write");
  const int fd = fd_;
  fd_ = -1;
  if (FileOps().Close(fd) != 0) Fail(errno, "Cannot write");
  if (FileOps().Rename(temp_.c_str(), target_.c_str()) != 0) {
    const int error = errno;
    if (!FallsBackToInPlace(TReplaceStep::Rename, error)) Fail(error, "Cannot replace");
    // The folder lets us make files but not rename over this one: copy the synced new file
    // into the target instead.
    std::string bytes;
    try {
      const TTextBuffer content = ReadTextFile(temp_, 1 << 16);
      bytes.assign(content.Data.get(), content.Size);
    } catch (const EInOutError&) {
      Fail(error, "Cannot replace");
    }
    DropTemp();
    OpenInPlace();
    Write(bytes.data(), bytes.size());
    CommitInPlace();
    return;
  }
  temp_.clear();
  // The new name is what makes the file survive a crash; the data itself is already synced.
  // A folder that cannot be synced (some file systems refuse) does not undo the replacement.
  const int dir = ::open(DirName(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  committed_ = true;
}

void TPosixTarget::CommitInPlace() {
  // Cut only now, so that a failure before this point never left less than there was. The cut
  // changes the file even where nothing was written.
  touched_ = true;
  if (written_ < original_.size() && FileOps().Truncate(fd_, static_cast<long long>(written_)) != 0)
    Fail(errno, "Cannot write");
  if (FileOps().Fsync(fd_) != 0) Fail(errno, "Cannot write");
  const int fd = fd_;
  fd_ = -1;
  if (FileOps().Close(fd) != 0) Fail(errno, "Cannot write");
  committed_ = true;
}

void TPosixTarget::Restore() noexcept {
  // Straight system calls: the calls that just failed may be replaced by a test, and the way
  // back must not depend on them.
  int fd = fd_;
  if (fd < 0) fd = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return;
  std::size_t done = 0;
  while (done < original_.size()) {
    const ssize_t count =
        ::pwrite(fd, original_.data() + done, original_.size() - done, static_cast<off_t>(done));
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    done += static_cast<std::size_t>(count);
  }
  if (::ftruncate(fd, static_cast<off_t>(original_.size())) == 0) ::fsync(fd);
  if (fd != fd_) ::close(fd);
  touched_ = false;
}

void TPosixTarget::CloseQuietly() noexcept {
  if (fd_ >= 0) FileOps().Close(fd_);
  fd_ = -1;
}

void TPosixTarget::DropTemp() noexcept {
  CloseQuietly();
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

void TPosixTarget::Fail(int errorCode, const std::string& action) {
  if (touched_) Restore();
  DropTemp();
  throw EInOutError::FromErrno(errorCode, action, fileName_);
}

// The size and modification time of an open file, to tell whether it changed while it was read.
struct TStamp {
  off_t size;
  struct timespec time;
  bool operator==(const TStamp& other) const {
    return size == other.size && time.tv_sec == other.time.tv_sec &&
           time.tv_nsec == other.time.tv_nsec;
  }
};

TStamp StampOf(const struct stat& info) {
  return {info.st_size, info.st_mtim};
}

// Reads from fd into result, whose size is guessed as capacity (see ReadChunks). Bounded, a file
// that grew reports false, and the caller reads it again rather than chase a file that may
// never stop growing.
bool ReadInto(int fd, std::size_t chunk, const std::string& fileName, TTextBuffer& result,
              std::size_t capacity, bool bounded) {
  const auto read = [&](char* into, std::size_t room) -> std::size_t {
    for (;;) {
      const std::ptrdiff_t got = FileOps().Read(fd, into, room);
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR) throw EInOutError::FromErrno(errno, "Cannot read file", fileName);
    }
  };
  return ReadChunks(read, chunk, capacity, bounded, result);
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
  const std::size_t chunk = TextChunkSize(bufferSize);
  TTextBuffer result;
  if (S_ISFIFO(info.st_mode)) {
    ReadInto(fd, chunk, fileName, result, 0, false);
    return result;
  }
  // A device such as /dev/zero never ends; a socket is no document either.
  if (!S_ISREG(info.st_mode)) throw EInOutError::NotRegularFile("Cannot read file", fileName);
  // Files under /proc say they are empty and are not; they are read to their end.
  if (info.st_size == 0) {
    ReadInto(fd, chunk, fileName, result, 0, false);
    return result;
  }

  // Another program may rewrite the file meanwhile (nothing locks it here): a read that saw
  // the size or the time stamp change is repeated, and after a few tries refused, so that a
  // mixture of two versions is never taken for the file.
  constexpr int kTries = 4;
  for (int attempt = 1;; ++attempt) {
    const TStamp before = StampOf(info);
    // Sized from the file's length so the bytes are touched once.
    const bool whole =
        ReadInto(fd, chunk, fileName, result, static_cast<std::size_t>(info.st_size), true);
    if (::fstat(fd, &info) != 0) throw EInOutError::FromErrno(errno, "Cannot read file", fileName);
    if (whole && StampOf(info) == before) return result;
    if (attempt == kTries)
      throw EInOutError(EAGAIN, "Cannot read file " + fileName +
                                    ": it changed while it was read (" + std::to_string(kTries) +
                                    " tries)");
    if (::lseek(fd, 0, SEEK_SET) != 0)
      throw EInOutError::FromErrno(errno, "Cannot read file", fileName);
  }
}

}  // namespace rtl
