// The system calls through which text files are read and written. Tests replace them to make any
// one of them fail at a chosen moment, the way a full disk or a flaky network share would.
#pragma once

#include <cstddef>

namespace rtl {

struct TFileOps {
  int (*Open)(const char* path, int flags, unsigned mode);
  std::ptrdiff_t (*Read)(int fd, void* data, std::size_t count);
  std::ptrdiff_t (*Write)(int fd, const void* data, std::size_t count);
  int (*Fsync)(int fd);
  int (*Close)(int fd);
  int (*Rename)(const char* from, const char* to);
  int (*Truncate)(int fd, long long length);
};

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
