// Scratch folders and whole-file helpers.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qstest {

// A fresh folder under the system's temporary folder, removed with everything in it at the end
// of the test (also where a test took away its permissions).
class TTempDir {
 public:
  TTempDir();
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // The folder with a trailing separator (the system's own: "\\" on Windows).
  std::string Slash() const {
    return path_.string() + static_cast<char>(std::filesystem::path::preferred_separator);
  }
  // The path of an entry of the folder, which need not exist.
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  // Creates a file holding bytes; its path.
  std::string Put(const std::string& name, std::string_view bytes = {}) const;
  // Creates a folder; its path.
  std::string Folder(const std::string& name) const;
  // The names of the entries, sorted: for checking that no temporary file stays behind.
  std::vector<std::string> Entries() const;

 private:
  std::filesystem::path path_;
};

void WriteBytes(const std::string& path, std::string_view bytes);
std::string ReadBytes(const std::string& path);
// Modification time in nanoseconds; -1 when the file is missing.
long long MTime(const std::string& path);
// Puts the time stamp of a file well in the past, so that any rewrite shows.
void AgeFile(const std::string& path);
// What tells one file from another whatever its names (device and inode, volume and file index);
// empty when the path names none. Equal before and after a save: the file was rewritten in place.
std::string Identity(const std::string& path);

#ifndef _WIN32  // Windows has no user a test could become without a password.
// The user and group that checks run as where they need an ordinary user.
inline constexpr unsigned kNobody = 65534;

// Runs body in a child process as an ordinary user, so that permission checks bite even when the
// tests run as root (as root it becomes nobody; otherwise it stays who it is). Returns the
// child's exit code, body's result; 100 when it could not become nobody, -1 when it did not end
// normally.
int RunAsNobody(const std::function<int()>& body);
// The same as a given user with given supplementary groups; only root can become someone else,
// so callers skip such checks unless IsRoot().
int RunAs(unsigned uid, unsigned gid, const std::vector<unsigned>& groups,
          const std::function<int()>& body);
bool IsRoot();
#endif

}  // namespace qstest
