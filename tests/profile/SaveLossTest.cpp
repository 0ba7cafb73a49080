// What a save into an existing file would not keep of it, and the question a window asks first.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ini/LoadLimit.h"
#include "profile/ChannelProfile.h"
#include "rtl/IoError.h"
#include "tests/support/Files.h"

namespace {

using profile::TLostContent;

// Rows: lines before the first header, text after a byte 26, NUL bytes, dropped sections, and
// whether it holds a channel section.
const TLostContent kNothing{0, false, false, {}, true};

// The result is compared as a whole, so each case also proves that the fields it does not aim at
// stay clear.
TEST(SaveLoss, FindsEveryLineASaveWouldNotKeep) {
  struct TCase {
    const char* name;
    std::string file;
    TLostContent lost;
  };
  // The last field is independent of the losses: another INI file loses nothing and still has
  // false there, which is why it cannot use kNothing. Of the lines a, empty and b before [Dest],
  // only two count. [dest] and [DEST] repeat the same section and give a single entry, in the
  // spelling of the first repeat. A byte 26 at the end of a line loses nothing, but with y behind
  // it on the same line it does.
  const TCase cases[] = {
      {"a channel file", "[Dest]\r\nName=x\r\n\r\n[Start]\r\n", kNothing},
      {"another INI file", "[Other]\r\nx=1\r\n", {0, false, false, {}, false}},
      {"empty lines only", "\r\n\n\r\n", {0, false, false, {}, false}},
      {"lines before the first header",
       "a\r\n\r\nb\r\n[Dest]\r\nName=x\r\n",
       {2, false, false, {}, true}},
      {"text after a byte 26 inside a line",
       "[Dest]\r\nName=x\x1Ay\r\n",
       {0, true, false, {}, true}},
      {"a byte 26 that only ends a line", "[Dest]\r\nName=x\x1A\r\n[Start]\r\n", kNothing},
      {"a byte 26 that ends the file", "[Dest]\r\nName=x\r\n\x1A\x1A\r\n", kNothing},
      {"text after a byte 26 that ends the file",
       "[Dest]\r\n\x1A[Start]\r\n",
       {0, true, false, {}, true}},
      {"a NUL byte", std::string("[Dest]\r\nName=a\0b\r\n", 17), {0, false, true, {}, true}},
      {"repeated sections, letter case ignored",
       "[Dest]\r\na=1\r\n[Start]\r\n[dest]\r\nb=2\r\n[DEST]\r\n[start]\r\n",
       {0, false, false, {"dest", "start"}, true}},
      // Ａ and ａ, full-width.
      {"full-width names that differ in letter case",
       "[\x82\x60]\r\n[\x82\x81]\r\nk=1\r\n",
       {0, false, false, {"ａ"}, false}},
  };
  for (const auto& c : cases) {
    qstest::TTempDir dir;
    const TLostContent lost = profile::SaveWouldLoseContent(dir.Put("f.qchannel", c.file));
    EXPECT_EQ(lost, c.lost) << c.name;
  }
  qstest::TTempDir dir;
  // Used as a condition, the result is false when there is nothing to lose, as with a missing file
  // or a folder. Neither may throw.
  EXPECT_FALSE(profile::SaveWouldLoseContent(dir.File("missing.qchannel")));
  EXPECT_FALSE(profile::SaveWouldLoseContent(dir.Folder("folder.qchannel")));
}

// The file is read before the question, so it is read within the load's bound, with its error.
TEST(SaveLoss, AFileBeyondTheLoadBoundIsNotRead) {
  qstest::TTempDir dir;
  const std::string path = dir.Put("huge.qchannel", "[Dest]\r\n");
  // Growing the file by resizing avoids writing all those bytes; one past the bound is the first
  // size refused.
  std::filesystem::resize_file(path, ini::kMaxChannelFileBytes + 1);  // sparse
  try {
    profile::SaveWouldLoseContent(path);
    // Runs only if no exception came, which would mean the bound was not applied.
    ADD_FAILURE() << "read";
  } catch (const rtl::EInOutError& error) {
    EXPECT_EQ(error.Failure, rtl::TIoFailure::TooLarge);
    EXPECT_STREQ(error.what(), ini::FileTooLarge(path, ini::kMaxChannelFileBytes).what());
  }
}

TEST(SaveLoss, TheQuestionSaysWhatWouldGo) {
  TLostContent notChannel;
  notChannel.LinesBeforeFirstHeader = 2;
  // Without a channel section the question speaks of the file's other content as a whole, so the
  // count of 2 does not appear in it.
  notChannel.ChannelSections = false;
  EXPECT_EQ(profile::SaveLossQuestion(notChannel, "notes.txt"),
            "「notes.txt」はチャンネル設定ファイルではありません。\n"
            "保存すると、このファイルのほかの内容は失われます。\n"
            "それでも保存しますか？");

  TLostContent all;
  // This selects the itemized form; each field set below adds one line to it.
  all.ChannelSections = true;
  all.LinesBeforeFirstHeader = 3;
  all.TextAfterEndMark = true;
  all.NulBytes = true;
  // Two names show how they are joined, each in its own brackets, and that the full-width letter
  // comes out unchanged.
  all.DroppedSections = {"dest", "Ｘ"};
  EXPECT_EQ(profile::SaveLossQuestion(all, "a.qchannel"),
            "「a.qchannel」に保存すると、次の内容は失われます。\n"
            "・最初のセクションより前の 3 行\n"
            "・ファイルの終わりを示す文字 (文字コード 26) より後ろのテキスト\n"
            "・NUL 文字 (文字コード 0) を含むテキスト\n"
            "・前のセクションと同じ名前 (大文字と小文字は区別しません) のため読み込まれない"
            "セクション「[dest]」、「[Ｘ]」とその行\n"
            "それでも保存しますか？");

  // Each item alone, and only that one.
  TLostContent dropped;
  dropped.ChannelSections = true;
  dropped.DroppedSections = {"Start"};
  const std::string text = profile::SaveLossQuestion(dropped, "a.qchannel");
  EXPECT_NE(text.find("「[Start]」"), std::string::npos) << text;
  // The items for leading lines and for dropped sections both end in 行. Finding that character, a
  // line break and a new bullet would therefore mean an item before or after the sections one that
  // nothing here calls for.
  EXPECT_EQ(text.find("行\n・"), std::string::npos) << text;
}

}  // namespace
