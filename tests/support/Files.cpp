/*
 * Gives a test a scratch folder that cleans up after itself, whole-file reads and writes, and two
 * measures of whether a file was touched: its time stamp and its identity. Reading and writing
 * throw on failure, while MTime and Identity report a missing file by -1 or an empty string, so
 * that a test can check for absence. On POSIX systems it also runs a body in a forked child and
 * passes the result back as the exit code.
 */
#include "tests/support/Files.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace qstest {

namespace stdfs = std::filesystem;

TTempDir::TTempDir() {
#ifdef _WIN32
  // No mkdtemp: a random name, which only this call can have created.
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    path_ = stdfs::temp_directory_path() / ("qs-test-" + std::to_string(random()));
    // False means the name was taken already, so the loop draws another; any other failure throws
    // at once.
    if (stdfs::create_directory(path_)) return;
  }
  throw std::runtime_error("no fresh temporary folder");
#else
  std::string pattern = (stdfs::temp_directory_path() / "qs-test-XXXXXX").string();
  // mkdtemp overwrites the six X's in place, so pattern must be writable and holds the real name
  // afterwards.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
#endif
}

TTempDir::~TTempDir() {
  // The overloads taking an error code keep failures from being thrown out of the destructor,
  // which would end the test program.
  std::error_code ignored;
  // A test may have taken permissions away from the folder or folders inside it.
  for (auto it = stdfs::recursive_directory_iterator(
           path_, stdfs::directory_options::skip_permission_denied, ignored);
       it != stdfs::recursive_directory_iterator(); it.increment(ignored)) {
    // is_directory and permissions both follow links; without the symlink test a link to a folder
    // elsewhere would get that folder's permissions changed.
    if (it->is_directory(ignored) && !it->is_symlink(ignored))
      stdfs::permissions(it->path(), stdfs::perms::owner_all, stdfs::perm_options::add, ignored);
  }
  // The walk does not visit path_ itself, and finds nothing if that is closed, so it is opened
  // before the second walk.
  stdfs::permissions(path_, stdfs::perms::owner_all, stdfs::perm_options::add, ignored);
  // Folders that were closed are open now; walk again so that their entries go too.
  for (auto it = stdfs::recursive_directory_iterator(path_, ignored);
       it != stdfs::recursive_directory_iterator(); it.increment(ignored)) {
    if (it->is_directory(ignored) && !it->is_symlink(ignored))
      stdfs::permissions(it->path(), stdfs::perms::owner_all, stdfs::perm_options::add, ignored);
  }
  stdfs::remove_all(path_, ignored);
}

std::string TTempDir::Put(const std::string& name, std::string_view bytes) const {
  const std::string path = File(name);
  WriteBytes(path, bytes);
  return path;
}

std::string TTempDir::Folder(const std::string& name) const {
  const std::string path = File(name);
  stdfs::create_directory(path);
  return path;
}

std::vector<std::string> TTempDir::Entries() const {
  std::vector<std::string> names;
  for (const auto& entry : stdfs::directory_iterator(path_))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void WriteBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

#ifdef _WIN32
long long MTime(const std::string& path) {
  std::error_code error;
  const stdfs::file_time_type time = stdfs::last_write_time(path, error);
  if (error) return -1;
  return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

void AgeFile(const std::string& path) {
  stdfs::last_write_time(path, stdfs::last_write_time(path) - std::chrono::hours(24 * 365 * 20));
}

std::string Identity(const std::string& path) {
  // Access 0 is enough to query attributes, and FILE_FLAG_BACKUP_SEMANTICS lets the call open
  // folders too.
  const HANDLE file = CreateFileW(stdfs::path(path).c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = GetFileInformationByHandle(file, &info);
  CloseHandle(file);
  if (!known) return {};
  return std::to_string(info.dwVolumeSerialNumber) + ":" + std::to_string(info.nFileIndexHigh) +
         ":" + std::to_string(info.nFileIndexLow);
}
#else
long long MTime(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return -1;
  // Widened before multiplying, since tv_sec may have 32 bits: 1000000000 s and 0 ns give 10^18,
  // which fits.
  return static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
}

void AgeFile(const std::string& path) {
  struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

std::string Identity(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return {};
  return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

int RunAs(unsigned uid, unsigned gid, const std::vector<unsigned>& groups,
          const std::function<int()>& body) {
  // The child leaves through _exit, so it neither flushes copies of the parent's buffered output
  // nor runs its exit handlers. An exit code keeps 8 bits: body must return 0 to 255, as 256 would
  // arrive as 0.
  const pid_t child = ::fork();
  if (child == 0) {
    if (::getuid() == 0) {
      const std::vector<gid_t> list(groups.begin(), groups.end());
      // Groups go first: once setuid has given up root, the other two calls would be refused.
      if (::setgroups(list.size(), list.data()) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
        ::_exit(100);
    }
    ::_exit(body());
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

int RunAsNobody(const std::function<int()>& body) {
  return RunAs(kNobody, kNobody, {}, body);
}

bool IsRoot() {
  return ::geteuid() == 0;
}
#endif

}  // namespace qstest
