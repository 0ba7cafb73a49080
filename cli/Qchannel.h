// qchannel: channel settings files on the command line, with the window's rules and words.
//
// The program's whole behaviour is Run, over a console that the program's entry fills from the
// system and the tests fill themselves; Run never touches the process's own streams.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qchannel {

// Exit codes: done (warnings allowed), problems that refuse a save, a mistake in the usage, a
// file that cannot be read or written.
inline constexpr int kDone = 0;
inline constexpr int kProblems = 1;
inline constexpr int kUsage = 2;
inline constexpr int kFileError = 3;

struct TConsole {
  // The user reads Japanese: the help is Japanese, else English. Messages are Japanese always,
  // as the window's are.
  bool Japanese = true;
  // All of standard input, for "--json -". Throws rtl::EInOutError when it cannot be read.
  std::function<std::string()> ReadInput;
  std::string Out;  // standard output, UTF-8
  std::string Err;  // standard error, UTF-8
};

// arguments in UTF-8 (paths as the system gives them), the program's path first.
int Run(const std::vector<std::string>& arguments, TConsole& console);

}  // namespace qchannel
