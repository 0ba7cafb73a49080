/*
 * Turns an argument list into a TCommandLine for the caller to carry out, and builds the sentences
 * that go with it. ParseCommandLine first sorts the arguments into flags and file names and only
 * then decides, so help wins over version, and both win over a complaint about the files. An
 * unknown option ends the scan at once, even after --help.
 */
#include "profile/CommandLine.h"

#include <algorithm>
#include <cctype>

#include "profile/Form.h"

namespace profile {

std::string ProgramName(std::string_view path) {
  std::string name = DisplayName(path);
  // The name must be longer than four bytes, so a file called just ".exe" keeps its name instead
  // of ending up empty.
  if (name.size() > 4) {
    std::string tail = name.substr(name.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (tail == ".exe") name.resize(name.size() - 4);
  }
  return name;
}

std::string TitleFromExecutableName(std::string_view path) {
  std::string name = DisplayName(path);
  // Without a dot, find gives npos and min keeps the whole name; a name that starts with a dot
  // becomes empty.
  name.resize(std::min(name.size(), name.find('.')));
  // Only ASCII letters change, so the bytes of multi-byte UTF-8 characters stay as they are.
  for (std::size_t i = 1; i < name.size(); ++i)
    if (name[i] >= 'A' && name[i] <= 'Z') name[i] = static_cast<char>(name[i] - 'A' + 'a');
  return name;
}

std::string UsageRefusal(std::string_view program, std::string_view reason) {
  return std::string(program) + ": " + std::string(reason) + "\n使い方は「" + std::string(program) +
         " --help」で表示されます。\n";
}

std::string UnknownOptionText(std::string_view option) {
  return "不明なオプション「" + std::string(option) + "」です。";
}

TCommandLine ParseCommandLine(const std::vector<std::string>& arguments, std::string_view version) {
  const std::string program = ProgramName(arguments.empty() ? std::string() : arguments.front());
  TCommandLine result;
  auto refuse = [&](const std::string& reason) {
    result.Exit = true;
    result.ExitCode = UsageExitCode;
    result.Error = UsageRefusal(program, reason);
    return result;
  };

  std::vector<std::string> files;
  bool help = false;
  bool showVersion = false;
  bool options = true;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // The first "--" is dropped and ends the options; after it, "--help" or a second "--" is a
    // file name.
    if (options && argument == "--") {
      options = false;
    } else if (options && (argument == "-h" || argument == "--help")) {
      help = true;
    } else if (options && (argument == "-v" || argument == "--version")) {
      showVersion = true;
    } else if (options && argument.size() > 1 && argument.front() == '-') {
      // A lone "-" fails the size test above and counts as a file name.
      return refuse(UnknownOptionText(argument));
    } else {
      files.push_back(argument);
    }
  }
  if (help) {
    result.Exit = true;
    result.Output = "使い方: " + program +
                    " [オプション] [FILE]\n"
                    "Quorvel のチャンネル設定ファイル (*.qchannel) を作成・編集します。\n\n"
                    "オプション:\n"
                    "  -h, --help     この使い方を表示して終わる。\n"
                    "  -v, --version  バージョンを表示して終わる。\n\n"
                    "引数:\n"
                    "  FILE           開いて読み込むチャンネル設定ファイル。\n";
    return result;
  }
  if (showVersion) {
    result.Exit = true;
    result.Output = program + " " + std::string(version) + "\n";
    return result;
  }
  if (files.size() > 1)
    return refuse("開けるファイルは一つだけです (" + std::to_string(files.size()) +
                  " 個が指定されました)。");
  // An empty File means no file to the caller, so an empty argument is refused rather than passed
  // on.
  if (files.size() == 1 && files.front().empty()) return refuse(std::string(EmptyFileNameText));
  if (files.size() == 1) result.File = files.front();
  return result;
}

}  // namespace profile
