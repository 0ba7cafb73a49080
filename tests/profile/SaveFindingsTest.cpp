// What a load of a file drops and a save into it would lose, each with its weight, and the
// question a window asks first.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ini/LoadLimit.h"
#include "profile/Form.h"
#include "profile/SaveFindings.h"
#include "rtl/FileOps.h"
#include "rtl/HookOverride.h"
#include "rtl/IoError.h"
#include "tests/support/Files.h"

namespace {

using profile::TFinding;
using TFindings = std::vector<TFinding>;

// Each case writes raw bytes to disk and compares the whole list InspectFile returns, so a missing
// finding, an extra one or a changed order all fail. An empty list stands for a file that loses
// nothing.
TEST(SaveFindings, FindsEveryLineASaveWouldNotKeep) {
  struct TCase {
    const char* name;
    std::string file;
    // A finding is a kind, then a count, then names. Parts left out of the braces take their
    // defaults, and the result must match those too.
    TFindings findings;
  };
  // Empty lines are not counted: a, an empty line and b before [Dest] give 2. [dest] and [DEST]
  // both repeat [Dest] but give one name, spelled as in the first repeat. The LF file holds three
  // lone CRs yet counts 2, because the adjacent pair between a and b is one break. A byte 26 that
  // opens a line ends the file, so the [Start] behind it is text after the end. The NUL case
  // passes a length, since a string built from the bare literal would stop at the NUL.
  const TCase cases[] = {
      {"a channel file", "[Dest]\r\nName=x\r\n\r\n[Start]\r\n", {}},
      {"another INI file", "[Other]\r\nx=1\r\n", {{TFinding::NotChannelFile}}},
      {"empty lines only", "\r\n\n\r\n", {}},
      {"lines before the first header",
       "a\r\n\r\nb\r\n[Dest]\r\nName=x\r\n",
       {{TFinding::LinesBeforeFirstHeader, 2}}},
      {"text after a byte 26 inside a line",
       "[Dest]\r\nName=x\x1Ay\r\n",
       {{TFinding::TextAfterEndMark}}},
      {"a byte 26 that only ends a line", "[Dest]\r\nName=x\x1A\r\n[Start]\r\n", {}},
      {"a byte 26 that ends the file", "[Dest]\r\nName=x\r\n\x1A\x1A\r\n", {}},
      {"text after a byte 26 that ends the file",
       "[Dest]\r\n\x1A[Start]\r\n",
       {{TFinding::TextAfterEndMark}}},
      {"a NUL byte", std::string("[Dest]\r\nName=a\0b\r\n", 17), {{TFinding::NulBytes}}},
      {"repeated sections, letter case ignored",
       "[Dest]\r\na=1\r\n[Start]\r\n[dest]\r\nb=2\r\n[DEST]\r\n[start]\r\n",
       {{TFinding::DroppedSections, 0, {"dest", "start"}}}},
      // Ａ and ａ, full-width.
      {"full-width names that differ in letter case",
       "[\x82\x60]\r\n[\x82\x81]\r\nk=1\r\n",
       {{TFinding::NotChannelFile}, {TFinding::DroppedSections, 0, {"ａ"}}}},
      // The chat client ends a line at a lone CR; a load does not, and a save joins the two.
      {"lone CRs inside lines of an LF file",
       "[Dest]\nServer=irc.example.net\rPort=7000\nName=a\r\rb\n",
       {{TFinding::LoneCarriageReturns, 2}}},
      {"lone CRs inside lines of a CR LF file",
       "[Dest]\r\nServer=irc.example.net\rPort=7000\r\nName=x\r\n",
       {{TFinding::LoneCarriageReturns, 1}}},
      {"a file with CR line ends is one line",
       "[Dest]\rName=x\r",
       {{TFinding::NotChannelFile},
        {TFinding::LinesBeforeFirstHeader, 1},
        {TFinding::LoneCarriageReturns, 1}}},
      {"CRs that end lines join nothing", "[Dest]\r\r\nName=x\r\r\n\r", {}},
  };
  for (const auto& c : cases) {
    // Made inside the loop, so no case finds the f.qchannel of the one before.
    qstest::TTempDir dir;
    EXPECT_EQ(profile::InspectFile(dir.Put("f.qchannel", c.file)).Findings, c.findings) << c.name;
  }
  qstest::TTempDir dir;
  // A path with no file, or with a folder, holds nothing to lose: the answer is an empty list, not
  // an exception.
  EXPECT_TRUE(profile::InspectFile(dir.File("missing.qchannel")).Findings.empty());
  EXPECT_TRUE(profile::InspectFile(dir.Folder("folder.qchannel")).Findings.empty());
}

// The file is read before the question, so it is read within the load's bound, with its error.
TEST(SaveFindings, AFileBeyondTheLoadBoundIsNotRead) {
  qstest::TTempDir dir;
  const std::string path = dir.Put("huge.qchannel", "[Dest]\r\n");
  // One byte past the bound is the smallest size that must be refused.
  std::filesystem::resize_file(path, ini::kMaxChannelFileBytes + 1);  // sparse
  try {
    profile::InspectFile(path);
    // Reached only when nothing was thrown; without it a read that succeeds would pass the test
    // unnoticed.
    ADD_FAILURE() << "read";
  } catch (const rtl::EInOutError& error) {
    EXPECT_EQ(error.Failure, rtl::TIoFailure::TooLarge);
    // The text must equal that of the shared factory, so the user sees one wording for this error.
    EXPECT_STREQ(error.what(), ini::FileTooLarge(path, ini::kMaxChannelFileBytes).what());
  }
}

// Shared by both measurements below, so it must go back to 0 before each.
int gReads = 0;
int CountingRead(rtl::TFileHandle file, void* data, std::size_t count, std::size_t& done) {
  ++gReads;
  // Forwards to the system's own call, not to the installed one, which would be this function
  // again.
  return rtl::SystemFileOps().Read(file, data, count, done);
}

// The question before a save reads the whole file, as the load after it does: in calls as large.
TEST(SaveFindings, TheQuestionReadsTheFileAsALoadDoes) {
  qstest::TTempDir dir;
  // The thousand names bring the file to nearly 22,000 bytes, so reading it in small pieces would
  // show in the number of calls.
  std::string file = "[Dest]\r\nName=x\r\n\r\n[Channels]\r\nCount=1000\r\n";
  for (int n = 1; n <= 1000; ++n)
    file += "Name." + std::to_string(n) + "=#channel" + std::to_string(n) + "\r\n";
  const std::string path = dir.Put("big.qchannel", file);
  rtl::TFileOps ops = rtl::SystemFileOps();
  // Only Read is replaced; the other calls in the copied table stay the system's.
  ops.Read = CountingRead;
  const rtl::THookOverride<rtl::TFileOps> counting(rtl::SetFileOps, ops);
  gReads = 0;
  // The load gives the yardstick, so the test depends on no particular buffer size.
  profile::LoadProfile(path);
  const int load = gReads;
  gReads = 0;
  // Given a path, SaveQuestion inspects the file itself; nullopt means there is nothing to ask.
  EXPECT_EQ(profile::SaveQuestion(path), std::nullopt);
  EXPECT_LE(gReads, load);
}

TEST(SaveFindings, TheQuestionSaysWhatWouldGo) {
  // Other sections all survive a save: being no channel file is no reason to ask.
  profile::TInspection otherSections;
  otherSections.Findings = {{TFinding::NotChannelFile}};
  EXPECT_EQ(profile::SaveQuestion(otherSections, "other.ini"), std::nullopt);

  profile::TInspection notChannel;
  // With a real loss beside it, NotChannelFile selects the short text about the whole file, and
  // the 2 lines are not listed.
  notChannel.Findings = {{TFinding::NotChannelFile}, {TFinding::LinesBeforeFirstHeader, 2}};
  EXPECT_EQ(profile::SaveQuestion(notChannel, "notes.txt"),
            "「notes.txt」はチャンネル設定ファイルではありません。\n"
            "保存すると、このファイルのほかの内容は失われます。\n"
            "それでも保存しますか？");

  profile::TInspection all;
  // Without NotChannelFile the losses are listed one by one. UnreadValue is in the input but has
  // no item in the expected text, since it is a warning and not a loss.
  all.Findings = {{TFinding::LinesBeforeFirstHeader, 3},
                  {TFinding::TextAfterEndMark},
                  {TFinding::NulBytes},
                  {TFinding::DroppedSections, 0, {"dest", "Ｘ"}},
                  {TFinding::LoneCarriageReturns, 2},
                  {TFinding::UnreadValue, 0, {"Port=7000 ;old", "6667"}}};
  EXPECT_EQ(profile::SaveQuestion(all, "a.qchannel"),
            "「a.qchannel」に保存すると、次の内容は失われます。\n"
            "・最初のセクションより前の 3 行\n"
            "・ファイルの終わりを示す文字 (文字コード 26) より後ろのテキスト\n"
            "・NUL 文字 (文字コード 0) を含むテキスト\n"
            "・前のセクションと同じ名前 (大文字と小文字は区別しません) のため読み込まれない"
            "セクション「[dest]」、「[Ｘ]」とその行\n"
            "・行の途中の CR (文字コード 13) で区切られた 2 行の区切り (チャット クライアントは"
            "別の行として読みます)\n"
            "それでも保存しますか？");

  // Warnings alone ask nothing.
  profile::TInspection warning;
  warning.Findings = {{TFinding::UnreadValue, 0, {"Port=x", "6667"}}};
  EXPECT_FALSE(profile::SaveQuestion(warning, "a.qchannel"));
}

}  // namespace
