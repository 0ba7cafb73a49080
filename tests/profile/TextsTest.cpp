// Failures of the file layer as the user reads them.
#include <gtest/gtest.h>

#include <cerrno>
#include <exception>
#include <set>
#include <string>

#include "ini/LoadLimit.h"
#include "profile/Texts.h"
#include "rtl/IoError.h"

namespace {

// ErrorMessage takes an exception_ptr, as a catch block would hand it over, so the error is
// wrapped without being thrown.
std::string Said(const rtl::EInOutError& error) {
  return profile::ErrorMessage(std::make_exception_ptr(error));
}

// Walks kIoFailures, so a failure added to that list is tested here without a change to the test.
TEST(IoErrorMessage, EveryFailureOfTheFileLayerHasAJapaneseSentenceOfItsOwn) {
  const std::string file = "/home/user/設定/f.qchannel";
  std::set<std::string> sentences;
  for (const rtl::TIoFailure failure : rtl::kIoFailures) {
    // The layer's own message stands for one in English, which never reaches the user.
    const std::string said = Said(rtl::EInOutError(failure, file, EACCES, "Cannot " + file));
    SCOPED_TRACE(said);
    // The folder name is Japanese, which also shows that such a path reaches the sentence
    // unaltered.
    EXPECT_TRUE(said.starts_with("「" + file + "」")) << "names the file first";
    EXPECT_EQ(said.find("Cannot"), std::string::npos);
    EXPECT_TRUE(said.ends_with("。"));
    // insert reports false for a sentence already in the set. File and error code are the same
    // each time, so only the kind of failure can make the sentences differ.
    EXPECT_TRUE(sentences.insert(said).second) << "says what went wrong, each its own way";
  }
}

TEST(IoErrorMessage, TheSystemsWordsFollowWhereASystemCallFailed) {
  const std::string file = "/x/f.qchannel";
  // Taken from the same helper instead of written out, because the system's wording can vary with
  // platform and language.
  const std::string why = rtl::SystemErrorText(EACCES);
  struct Case {
    rtl::TIoFailure failure;
    std::string said;
  } cases[] = {
      {rtl::TIoFailure::OpenRead, "「/x/f.qchannel」を開けませんでした (" + why + ")。"},
      {rtl::TIoFailure::Read, "「/x/f.qchannel」を読み込めませんでした (" + why + ")。"},
      {rtl::TIoFailure::Create,
       "「/x/f.qchannel」を保存するためのファイルを作れませんでした (" + why + ")。"},
      {rtl::TIoFailure::Write, "「/x/f.qchannel」に書き込めませんでした (" + why + ")。"},
      {rtl::TIoFailure::Sync,
       "「/x/f.qchannel」の内容をディスクに書き終えられませんでした (" + why + ")。"},
      {rtl::TIoFailure::Replace,
       "「/x/f.qchannel」を新しい内容に置き換えられませんでした (" + why + ")。"},
      {rtl::TIoFailure::Lock,
       "「/x/f.qchannel」はほかのプログラムが使い続けているため、読み書きできませんでした。"},
      {rtl::TIoFailure::NotRegularFile,
       "「/x/f.qchannel」は普通のファイルではありません (デバイス、パイプ、ソケットなど)。"},
      {rtl::TIoFailure::TooLarge,
       "「/x/f.qchannel」は大きすぎます。チャンネル設定ファイルの上限は " +
           std::to_string(ini::kMaxChannelFileBytes) + " バイトです。"},
      {rtl::TIoFailure::ChangedWhileRead,
       "「/x/f.qchannel」はほかのプログラムが書き換え続けているため、読み込めませんでした。"},
  };
  // Every case passes EACCES, even the last four, whose sentences must leave the system's words
  // out: the kind of failure decides, not the presence of a code.
  for (const Case& c : cases)
    EXPECT_EQ(Said(rtl::EInOutError(c.failure, file, EACCES, "Cannot")), c.said);
}

TEST(IoErrorMessage, StandardInputIsNamedAsSuch) {
  // The path "-" stands for standard input and is replaced by words, without the brackets a file
  // name gets.
  EXPECT_EQ(Said(rtl::EInOutError(rtl::TIoFailure::Read, "-", EIO, "Cannot")),
            "標準入力を読み込めませんでした (" + rtl::SystemErrorText(EIO) + ")。");
}

TEST(IoErrorMessage, TheFilesOwnErrorsSayTheirSentences) {
  // As the layer raises them: a file past the bound, a file that cannot be opened.
  EXPECT_EQ(Said(ini::FileTooLarge("/x/big.qchannel", ini::kMaxChannelFileBytes)),
            "「/x/big.qchannel」は大きすぎます。チャンネル設定ファイルの上限は " +
                std::to_string(ini::kMaxChannelFileBytes) + " バイトです。");
  // FromSystemError takes the code before the path, the reverse of the constructor used above.
  EXPECT_EQ(Said(rtl::EInOutError::FromSystemError(rtl::TIoFailure::OpenRead, ENOENT, "/x/n")),
            "「/x/n」を開けませんでした (" + rtl::SystemErrorText(ENOENT) + ")。");
}

}  // namespace
