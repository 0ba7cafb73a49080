// The system calls through which text files are read and written. Tests replace them to make any
// one of them fail at a chosen moment, the way a full disk or a flaky network share would.
#pragma once

#include <cstddef>

namespace rtl {

#ifdef _WIN32
// A file handle (the system's HANDLE).
using TFileHandle = void*;

// Windows: every call fails the system's way, by returning an invalid handle or false and
// leaving its reason in GetLastError(). Paths are UTF-16.
struct TFileOps {
  // CreateFileW with the access, share mode, creation disposition and attributes given.
  TFileHandle (*Open)(const wchar_t* path, unsigned long access, unsigned long share,
                      unsigned long disposition, unsigned long attributes);
  bool (*Read)(TFileHandle file, void* data, unsigned long count, unsigned long* done);
  bool (*Write)(TFileHandle file, const void* data, unsigned long count, unsigned long* done);
  bool (*Fsync)(TFileHandle file);  // FlushFileBuffers
  bool (*Close)(TFileHandle file);
  // Puts the file from in place of the file to: ReplaceFileW where to exists (its attributes
  // and identity stay), MoveFileExW writing through where it is new.
  bool (*Rename)(const wchar_t* from, const wchar_t* to);
  // Cuts or extends the file to length bytes: SetFilePointerEx, then SetEndOfFile.
  bool (*Truncate)(TFileHandle file, long long length);
};
#else
struct TFileOps {
  int (*Open)(const char* path, int flags, unsigned mode);
  std::ptrdiff_t (*Read)(int fd, void* data, std::size_t count);
  std::ptrdiff_t (*Write)(int fd, const void* data, std::size_t count);
  int (*Fsync)(int fd);
  int (*Close)(int fd);
  int (*Rename)(const char* from, const char* to);
  int (*Truncate)(int fd, long long length);
};
#endif

// The operating system's own calls.
TFileOps SystemFileOps();
// The calls in force.
const TFileOps& FileOps();
// Puts ops in force and returns the calls that were in force before.
TFileOps SetFileOps(const TFileOps& ops);

// Puts ops in force for the life of the object, then restores what was there before.
class TFileOpsOverride {
 public:
  explicit TFileOpsOverride(const TFileOps& ops) : saved_(SetFileOps(ops)) {}
  ~TFileOpsOverride() { SetFileOps(saved_); }
  TFileOpsOverride(const TFileOpsOverride&) = delete;
  TFileOpsOverride& operator=(const TFileOpsOverride&) = delete;

 private:
  TFileOps saved_;
};

}  // namespace rtl
