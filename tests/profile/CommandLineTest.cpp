// The window's command line as the core answers it, byte for byte: what a mistake prints is what
// every front end prints for its own mistakes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "profile/CommandLine.h"

namespace {

TEST(CommandLine, AnswersEachArgumentListExactly) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int exitCode;
    bool exit;
    std::string error;
    std::string file;
  } cases[] = {
      {"no file", {"/usr/bin/QuorvelSetup"}, 0, false, "", ""},
      {"one file", {"QuorvelSetup", "a.qchannel"}, 0, false, "", "a.qchannel"},
      {"a dash file after --", {"QuorvelSetup", "--", "-a.qchannel"}, 0, false, "", "-a.qchannel"},
      {"unknown option",
       {"/opt/tools/QuorvelSetup.EXE", "--bogus"},
       2,
       true,
       "QuorvelSetup: 不明なオプション「--bogus」です。\n"
       "使い方は「QuorvelSetup --help」で表示されます。\n",
       ""},
      {"two files",
       {"QuorvelSetup", "a", "b"},
       2,
       true,
       "QuorvelSetup: 開けるファイルは一つだけです (2 個が指定されました)。\n"
       "使い方は「QuorvelSetup --help」で表示されます。\n",
       ""},
      {"empty file name",
       {"QuorvelSetup", ""},
       2,
       true,
       "QuorvelSetup: ファイル名が空です。\n使い方は「QuorvelSetup --help」で表示されます。\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const profile::TCommandLine result = profile::ParseCommandLine(c.arguments, "1.0");
    EXPECT_EQ(result.Exit, c.exit);
    EXPECT_EQ(result.ExitCode, c.exitCode);
    EXPECT_EQ(result.Error, c.error);
    EXPECT_EQ(result.File, c.file);
  }
}

}  // namespace
