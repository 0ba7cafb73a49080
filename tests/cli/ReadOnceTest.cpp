// qchannel set reads the file it saves into once: the question, the fields it keeps and the lines
// it merges into all come from that one read, so a save costs about what a load costs.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "cli/Qchannel.h"
#include "rtl/FileOps.h"
#include "rtl/HookOverride.h"
#include "tests/support/Files.h"

namespace {

// Bytes handed out by the file layer's reads.
std::size_t gBytesRead = 0;
int CountingRead(rtl::TFileHandle file, void* data, std::size_t count, std::size_t& done) {
  const int code = rtl::SystemFileOps().Read(file, data, count, done);
  if (code == 0) gBytesRead += done;
  return code;
}

const std::string kSound =
    "[Dest]\r\nName=Old\r\nServer=s\r\nPort=6667\r\nUseUTF8=0\r\n\r\n[Channels]\r\nCount=1\r\n"
    "Name.1=#a\r\nAutoConnect.1=1\r\n\r\n[Start]\r\nChannel=\r\nMessage=\r\n\r\n";

TEST(ReadOnce, SetReadsTheFileOnce) {
  struct TCase {
    const char* name;
    std::string file;
    std::vector<std::string> options;
    int code;
  };
  // A line before the first header is what a save would lose: the question.
  const TCase cases[] = {
      {"a sound file", kSound, {"--name", "New"}, 0},
      {"new channels", kSound, {"--channel", "#b", "--channel", "#c", "--start", "#c"}, 0},
      {"a question refused", "lost\r\n" + kSound, {"--name", "New"}, 1},
      {"a question answered", "lost\r\n" + kSound, {"--name", "New", "--force"}, 0},
      {"a field refused", kSound, {"--port", "0"}, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    qstest::TTempDir dir;
    const std::string path = dir.Put("c.qchannel", c.file);
    std::vector<std::string> arguments = {"qchannel", "set", path};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    rtl::TFileOps ops = rtl::SystemFileOps();
    ops.Read = CountingRead;
    gBytesRead = 0;
    const rtl::THookOverride<rtl::TFileOps> counting(rtl::SetFileOps, ops);
    qchannel::TConsole console;
    EXPECT_EQ(qchannel::Run(arguments, console), c.code) << console.Err;
    EXPECT_EQ(gBytesRead, c.file.size());
  }
}

}  // namespace
