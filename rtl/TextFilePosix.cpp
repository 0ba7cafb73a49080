// The system side of reading and saving text files with POSIX calls.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>
#if defined(__linux__)
#include <sys/xattr.h>
#endif
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "rtl/FileSystem.h"
#include "rtl/IoError.h"
#include "rtl/PathName.h"

namespace rtl::sys {

namespace {

// The folder a path names its file in, for the system calls: "." for none, "/" for the root.
std::string DirName(const std::string& path) {
  const std::size_t folder = FolderLength(path);
  if (folder == 0) return ".";
  if (folder == 1) return "/";
  return path.substr(0, folder - 1);
}

// The start of the name of every new file that a save of target makes: ".name.tmp-", the name
// cut so that a target whose name is near the file system's limit still gets one.
std::string TempPrefix(const std::string& target) {
  return "." + std::string(FileNameOf(target).substr(0, 200)) + ".tmp-";
}

bool AllDigits(std::string_view s) {
  return !s.empty() && s.size() <= 10 &&
         std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::int64_t Nanoseconds(const struct timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

void FillState(const struct stat& info, TFileState& state) {
  state.Kind = S_ISREG(info.st_mode)   ? TFileState::Regular
               : S_ISDIR(info.st_mode) ? TFileState::Folder
                                       : TFileState::Other;
  state.Size = static_cast<std::uint64_t>(info.st_size);
  state.Modified = Nanoseconds(info.st_mtim);
  state.Changed = Nanoseconds(info.st_ctim);
  state.Device = static_cast<std::uint64_t>(info.st_dev);
  state.Index = static_cast<std::uint64_t>(info.st_ino);
}

[[noreturn]] void Refuse(int errorCode, const std::string& fileName) {
  throw EInOutError::FromSystemError(TIoFailure::Create, errorCode, fileName);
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

}  // namespace

int NativePath(const std::string& path, TNativePath& native) {
  native = path;
  return 0;
}

TNativePath NativeNumber(unsigned long long number) {
  return std::to_string(number);
}

bool IsMissing(int errorCode) {
  return errorCode == ENOENT;
}

bool IsExisting(int errorCode) {
  return errorCode == EEXIST;
}

bool NoLocksHere(int errorCode) {
  return errorCode == ENOLCK || errorCode == EOPNOTSUPP || errorCode == ENOTSUP ||
         errorCode == EINVAL;
}

int PlanCode(int errorCode) {
  return errorCode;
}

int StateOf(int file, TFileState& state) {
  struct stat info {};
  if (::fstat(file, &info) != 0) return errno;
  FillState(info, state);
  return 0;
}

bool StateOfPath(const std::string& path, TFileState& state) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;
  FillState(info, state);
  return true;
}

int Rewind(int file) {
  return ::lseek(file, 0, SEEK_SET) == 0 ? 0 : errno;
}

TSaveSite Inspect(const std::string& fileName) {
  TSaveSite site;
  // Follow symbolic links to the file that is to be written, so the link itself survives.
  std::string& target = site.Target;
  target = fileName;
  for (int hops = 0;; ++hops) {
    struct stat link {};
    if (::lstat(target.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) break;
    if (hops == 40) Refuse(ELOOP, fileName);
    std::string to(static_cast<std::size_t>(link.st_size > 0 ? link.st_size : 4096), '\0');
    const ssize_t length = ::readlink(target.c_str(), to.data(), to.size());
    if (length < 0) Refuse(errno, fileName);
    to.resize(static_cast<std::size_t>(length));
    if ((to.empty() || to[0] != '/') && target.find('/') != std::string::npos)
      to.insert(0, DirName(target) + '/');
    target = std::move(to);
  }

  struct stat info {};
  TSaveFacts& facts = site.Facts;
  facts.Exists = ::stat(target.c_str(), &info) == 0;
  if (facts.Exists) {
    if (S_ISDIR(info.st_mode)) Refuse(EISDIR, fileName);
    // Renaming a file over a device or a pipe would replace the device (as root, /dev/null).
    if (!S_ISREG(info.st_mode)) throw EInOutError::NotRegularFile(true, fileName);
    // A file the user cannot write must stay as it is, even where its folder would let us
    // replace it.
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) Refuse(errno, fileName);
    facts.SingleLink = info.st_nlink <= 1;
    struct stat folder {};
    const uid_t me = ::geteuid();
    facts.RenameRefused = ::stat(DirName(target).c_str(), &folder) == 0 &&
                          (folder.st_mode & S_ISVTX) != 0 && me != 0 && info.st_uid != me &&
                          folder.st_uid != me;
    site.Meta = {info.st_uid, info.st_gid, info.st_mode & 07777u};
  }
  site.TempStem = DirName(target) + "/" + TempPrefix(target);
  // The process id and counter take at most 21 bytes.
  facts.TempNameFits = site.TempStem.size() + 21 < PATH_MAX;
  return site;
}

// Removes exactly the names this writer makes for the target, owned by this user, regular files,
// whose process no longer exists. Two programs saving the same file at once never lose a file
// this way: a running save's process exists, so its file stays; a process id taken over by
// another program keeps the stale file (it is removed by a later save). Nothing else in the
// folder is touched. Failures are ignored: the stale files cost only space.
void RemoveStaleTemps(const TSaveSite& site) noexcept {
  const std::string folder = DirName(site.Target);
  const std::string prefix = TempPrefix(site.Target);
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
    long long pid = 0;
    for (const char c : rest.substr(0, dash)) pid = pid * 10 + (c - '0');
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

unsigned long ProcessId() {
  return static_cast<unsigned long>(::getpid());
}

int KeepWhatTheTargetHas(int file, const TSaveSite& site, bool& fallBack) {
  // Whatever the reason, a replacement that cannot have the owner would hand the file to
  // someone else.
  if (::fchown(file, site.Meta.Owner, site.Meta.Group) != 0 &&
      FallsBackToInPlace(TReplaceStep::KeepOwner, errno)) {
    fallBack = true;
    return 0;
  }
  // After the owner, which may clear the set-id bits.
  if (::fchmod(file, site.Meta.Mode) != 0) return errno;
  CopyAttributes(site.Target, file);
  return 0;
}

void BeforeRename(const std::string&, const TSaveSite&) noexcept {}

int AfterRename(const TSaveSite& site) noexcept {
  // The new name is what makes the file survive a crash; the data itself is already synced.
  // A file system that cannot sync folders at all answers EINVAL: nothing more can be done
  // there. Any other failure (EIO) means the new name may not survive a power loss.
  const int dir = ::open(DirName(site.Target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return errno == EACCES ? 0 : errno;
  int code = FileOps().Fsync(dir);
  if (code == EINVAL || code == EROFS) code = 0;
  ::close(dir);
  return code;
}

void Remove(const std::string& path) noexcept {
  ::unlink(path.c_str());
}

std::string SaveLockPath(const std::string& target) {
  return DirName(target) + "/." + std::string(FileNameOf(target).substr(0, 200)) + ".lock";
}

int OpenSaveLock(const std::string& path, int& file) {
  // Read and write where the user may; a lock file another user made may be only readable, and
  // a lock needs no more.
  file = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (file < 0 && errno == EACCES) file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  return file < 0 ? errno : 0;
}

void DropSaveLock(const std::string& path) noexcept {
  // A save that waits for it finds it gone and makes a new one.
  ::unlink(path.c_str());
}

void PutBack(const std::string& target, const int* open, std::string_view bytes) noexcept {
  int fd = open ? *open : ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t count =
        ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    done += static_cast<std::size_t>(count);
  }
  if (::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0) ::fsync(fd);
  if (!open) ::close(fd);
}

}  // namespace rtl::sys
