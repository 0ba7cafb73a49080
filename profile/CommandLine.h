// The window's command line: at most one file to open, --help and --version, and a mistake
// answered with exit code 2. The same rules for every window; the texts are UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace profile {

struct TCommandLine {
  bool Exit = false;  // stop at once with ExitCode, after printing Output and Error
  int ExitCode = 0;
  std::string Output;  // for standard output
  std::string Error;   // for standard error
  std::string File;    // empty: no file
};

inline constexpr int UsageExitCode = 2;

// The answer to a mistake on a command line: the program's name and what is wrong, then where
// the usage is found. Ends with a line break.
std::string UsageRefusal(std::string_view program, std::string_view reason);
// What is wrong when an argument starting with "-" is no option the program knows.
std::string UnknownOptionText(std::string_view option);
// What is wrong when a file name is given but empty.
inline constexpr std::string_view EmptyFileNameText = "ファイル名が空です。";

// arguments in UTF-8, the program's path first; version is the program's version.
TCommandLine ParseCommandLine(const std::vector<std::string>& arguments, std::string_view version);

// The program's name as the command line's answers show it: the file name of its path without
// folder and without a ".exe".
std::string ProgramName(std::string_view path);

// The program's title as message boxes show it: the executable's file name up to its first dot,
// every letter after the first in lower case ("QuorvelSetup.exe" gives "Quorvelsetup").
std::string TitleFromExecutableName(std::string_view path);

}  // namespace profile
