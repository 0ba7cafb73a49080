// The window's command line and the names the program gives itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "profile/CommandLine.h"

namespace {

// A file name or an empty command line lets the program go on; help and version exit with 0, and
// mistakes with 2. After "--" a name may begin with a dash. Options must match in full, so
// "--help-all" is not taken for "--help".
TEST(CommandLine, Table) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    bool exit;
    int exitCode;
    std::string file;
    // An empty string is found in any output, so rows that leave this empty check nothing about
    // it.
    std::string output;  // a part of it
  } cases[] = {
      {"nothing", {}, false, 0, "", ""},
      {"one file", {"a.qchannel"}, false, 0, "a.qchannel", ""},
      {"a file after --", {"--", "-dash.qchannel"}, false, 0, "-dash.qchannel", ""},
      {"a lone dash is a file", {"-"}, false, 0, "-", ""},
      {"help", {"--help"}, true, 0, "", "[FILE]"},
      {"short help", {"-h"}, true, 0, "", "--version"},
      {"version", {"--version"}, true, 0, "", "QuorvelSetup 1.2\n"},
      {"short version", {"-v"}, true, 0, "", "QuorvelSetup 1.2\n"},
      {"an unknown option", {"--bogus"}, true, 2, "", ""},
      {"an option of another program", {"--help-all"}, true, 2, "", ""},
      {"two files", {"a.qchannel", "b.qchannel"}, true, 2, "", ""},
      {"an empty name", {""}, true, 2, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The first argument is the path of the program, as in argv, and is not taken for a file. The
    // rows hold just what follows it.
    std::vector<std::string> arguments{"/usr/lib/quorvelsetup/QuorvelSetup"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const profile::TCommandLine result = profile::ParseCommandLine(arguments, "1.2");
    EXPECT_EQ(result.Exit, c.exit);
    EXPECT_EQ(result.ExitCode, c.exitCode);
    EXPECT_EQ(result.File, c.file);
    EXPECT_NE(result.Output.find(c.output), std::string::npos) << result.Output;
    // An error text is expected exactly when the exit code is not 0.
    EXPECT_EQ(result.Error.empty(), c.exitCode == 0) << result.Error;
    // A mistake says where help is.
    if (c.exitCode == 2) {
      EXPECT_NE(result.Error.find("QuorvelSetup --help"), std::string::npos);
    }
  }
}

// Every front end answers its mistakes in these words (UsageRefusal): byte for byte.
TEST(CommandLine, MistakesAreAnsweredInTheseWords) {
  // Here the rows include the program's own path, because the messages are built from it:
  // "/opt/tools/QuorvelSetup.EXE" appears as "QuorvelSetup", without folder or extension.
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string error;
  } cases[] = {
      {"an unknown option",
       {"/opt/tools/QuorvelSetup.EXE", "--bogus"},
       "QuorvelSetup: 不明なオプション「--bogus」です。\n"
       "使い方は「QuorvelSetup --help」で表示されます。\n"},
      {"two files",
       {"QuorvelSetup", "a", "b"},
       "QuorvelSetup: 開けるファイルは一つだけです (2 個が指定されました)。\n"
       "使い方は「QuorvelSetup --help」で表示されます。\n"},
      {"an empty name",
       {"QuorvelSetup", ""},
       "QuorvelSetup: ファイル名が空です。\n使い方は「QuorvelSetup --help」で表示されます。\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(profile::ParseCommandLine(c.arguments, "1.0").Error, c.error);
  }
}

TEST(CommandLine, NamesOfTheProgram) {
  // The title ends at the first dot of the file name and has a capital only at its start, so
  // "MyTool.Setup.exe" gives "Mytool". ProgramName keeps the letter case as it is.
  EXPECT_EQ(profile::TitleFromExecutableName("/opt/x/QuorvelSetup"), "Quorvelsetup");
  EXPECT_EQ(profile::TitleFromExecutableName("MyTool.Setup.exe"), "Mytool");
  EXPECT_EQ(profile::ProgramName("/opt/x/QuorvelSetup"), "QuorvelSetup");
#ifdef _WIN32
  // Checked on Windows alone, as elsewhere a backslash is an ordinary character in a file name.
  EXPECT_EQ(profile::ProgramName("C:\\Tools\\QuorvelSetup.EXE"), "QuorvelSetup");
#endif
}

}  // namespace
