// Another process of the running test program, for tests of what two programs do to one file at
// once. The child learns what to do from an environment variable that a role of the program
// (a function run before the tests start, see RunRole) reads.
#pragma once

#include <functional>
#include <string>

namespace qstest {

class TChild {
 public:
  // Starts this program again with variable set to value in its environment.
  TChild(const std::string& variable, const std::string& value);
  // Waits for the child.
  ~TChild();
  TChild(const TChild&) = delete;
  TChild& operator=(const TChild&) = delete;

  bool Started() const;
  bool Running();
  // The child's exit code; -1 when it did not end normally.
  int Wait();

 private:
  long long id_ = -1;  // the process id (POSIX) or handle (Windows)
  int code_ = -1;
  bool ended_ = false;
};

// In a child started by TChild: when variable is set, runs role with its value and ends the
// process with the role's answer as its exit code. Otherwise returns, and the tests run.
void RunRole(const char* variable, const std::function<int(const std::string& value)>& role);

}  // namespace qstest
