// qchannel: channel settings files on the command line, with the window's rules and words.
//
// The program's whole behaviour is Run, over a console that the program's entry fills from the
// system and the tests fill themselves; Run never touches the process's own streams.
#pragma once

#include <cstddef>
#include <cstdio>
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
  // Standard input, for "--json -": all of it, or the first limit + 1 bytes of a longer one, so
  // that input without end is refused once it passes the bound. Throws rtl::EInOutError when it
  // cannot be read.
  std::function<std::string(std::size_t limit)> ReadInput;
  std::string Out;  // standard output, UTF-8
  std::string Err;  // standard error, UTF-8
};

// What ReadInput does with a stream: its bytes as they come, up to limit + 1 of them, never more.
// Throws rtl::EInOutError (for "-") when the stream reports an error.
std::string ReadStream(std::FILE* stream, std::size_t limit);

// arguments in UTF-8 (paths as the system gives them), the program's path first.
int Run(const std::vector<std::string>& arguments, TConsole& console);

}  // namespace qchannel
