// What the fuzz targets share: the check that stops a run, and scratch files in memory-backed
// storage where the machine has it, removed when a run ends. A run that fails a check aborts
// and leaves its scratch files for a look.
#pragma once

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzing {

inline void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "check failed: %s\n", what);
  std::abort();
}

// The folder for scratch files: /dev/shm, so a run of millions of inputs does not wear a disk.
inline const char* ScratchFolder() {
  return access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
}

// A scratch file of this process: target names the fuzz target, what the file.
inline std::string ScratchName(const char* target, const char* what) {
  return std::string(ScratchFolder()) + "/" + target + "-" + std::to_string(getpid()) + "-" + what;
}

inline void WriteFile(const std::string& path, std::string_view bytes) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  Check(out != nullptr, "scratch file");
  Check(std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size(), "scratch write");
  std::fclose(out);
}

class TScratchCleanup {
 public:
  TScratchCleanup(std::initializer_list<const std::string*> paths) : paths_(paths) {}
  ~TScratchCleanup() {
    for (const std::string* path : paths_) ::unlink(path->c_str());
  }
  TScratchCleanup(const TScratchCleanup&) = delete;
  TScratchCleanup& operator=(const TScratchCleanup&) = delete;

 private:
  std::vector<const std::string*> paths_;
};

}  // namespace fuzzing
