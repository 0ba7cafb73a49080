// Scratch files of a fuzz target, removed when a run ends. A run that fails a check aborts and
// leaves them for a look.
#pragma once

#include <unistd.h>
#include <initializer_list>
#include <string>
#include <vector>

namespace fuzzing {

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
