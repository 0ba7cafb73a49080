/*
 * Builds the sentences shown to the user, as UTF-8 strings made anew on each call, except for two
 * UTF-16 list entries that are kept. The simple functions join fixed text to a name, path or
 * number. Failures take a longer path: ErrorMessage sorts an exception by type and hands file
 * errors to IoErrorMessage, which assembles its sentence from FailureText and, where SystemSaysWhy
 * agrees, the system's own text.
 */
#include "profile/Texts.h"

#include <new>
#include <stdexcept>

#include "ini/LoadLimit.h"
#include "profile/ChannelFile.h"
#include "rtl/IoError.h"

namespace profile {

// Built on the first call and kept until the program exits, so callers may hold on to the
// reference.
const std::u16string& NoStartChannel() {
  static const std::u16string text = u"設定なし";
  return text;
}

const std::u16string& OtherServers() {
  static const std::u16string text = u"その他のサーバー";
  return text;
}

std::string FileFilter() {
  return std::string(FilterDescription) + "|" + std::string(FilterPattern);
}

std::string SavedMessage(std::string_view displayName) {
  return std::string(displayName) + "に保存しました。";
}

// Takes both limits from ChannelFile, so the text follows when they change.
std::string PortRangeText() {
  return std::to_string(ChannelFile::MinPort) + " から " + std::to_string(ChannelFile::MaxPort) +
         " までの数";
}

std::string CatalogueHint(std::string_view folder) {
  return "サーバーの一覧は " + std::string(folder) +
         " に置けます (1 グループ 1 ファイルの *.txt、1 行に 1 サーバー)。";
}

std::string CataloguePlaceholder(std::string_view folder) {
  return "一覧の置き場所: " + std::string(folder);
}

std::string NotAFolderMessage(std::string_view folder) {
  return std::string(folder) + ": フォルダーではありません。";
}

std::string LossLine(std::string_view finding) {
  return "保存すると失われます: " + std::string(finding);
}

std::string SymbolicLinkMessage(std::string_view path) {
  return "「" + std::string(path) + "」はシンボリックリンクです。リンクには書き込みません。";
}

std::string NumberTooLargeText(std::string_view number) {
  return "数「" + std::string(number) + "」は大きすぎて読めません。";
}

std::string StandardInputMessage() {
  return "標準入力を読めません。";
}

namespace {

// What went wrong, said after the file's name.
std::string_view FailureText(rtl::TIoFailure failure) {
  // Each phrase continues the file's name, so it opens with a particle and leaves the closing 。 to
  // IoErrorMessage. There is no default case, so a compiler can warn when a new failure has no
  // phrase.
  switch (failure) {
    case rtl::TIoFailure::OpenRead:
      return "を開けませんでした";
    case rtl::TIoFailure::Read:
      return "を読み込めませんでした";
    case rtl::TIoFailure::Create:
      return "を保存するためのファイルを作れませんでした";
    case rtl::TIoFailure::Write:
      return "に書き込めませんでした";
    case rtl::TIoFailure::Sync:
      return "の内容をディスクに書き終えられませんでした";
    case rtl::TIoFailure::Replace:
      return "を新しい内容に置き換えられませんでした";
    case rtl::TIoFailure::SyncFolder:
      return "は新しい内容に置き換えましたが、フォルダーをディスクに書き終えられませんでした。"
             "停電などがあると、元の内容に戻ることがあります";
    case rtl::TIoFailure::Lock:
      return "はほかのプログラムが使い続けているため、読み書きできませんでした";
    case rtl::TIoFailure::NotRegularFile:
      return "は普通のファイルではありません (デバイス、パイプ、ソケットなど)";
    case rtl::TIoFailure::TooLarge:
      return "は大きすぎます";
    case rtl::TIoFailure::ChangedWhileRead:
      return "はほかのプログラムが書き換え続けているため、読み込めませんでした";
  }
  // Reached only by a value that is none of the cases above.
  return "を読み書きできませんでした";
}

// The failures of a system call, whose code the system can put in words; the others the file
// layer found out itself, and their codes would say less than the sentence.
bool SystemSaysWhy(rtl::TIoFailure failure) {
  switch (failure) {
    case rtl::TIoFailure::OpenRead:
    case rtl::TIoFailure::Read:
    case rtl::TIoFailure::Create:
    case rtl::TIoFailure::Write:
    case rtl::TIoFailure::Sync:
    case rtl::TIoFailure::Replace:
    case rtl::TIoFailure::SyncFolder:
      return true;
    case rtl::TIoFailure::Lock:
    case rtl::TIoFailure::NotRegularFile:
    case rtl::TIoFailure::TooLarge:
    case rtl::TIoFailure::ChangedWhileRead:
      break;
  }
  return false;
}

}  // namespace

std::string IoErrorMessage(const rtl::EInOutError& error) {
  // Only the exact name "-" goes unquoted. A failed read of a.txt gives 「a.txt」を読み込めませんでした, then
  // the system's reason in parentheses, then 。
  std::string text = error.FileName == "-" ? std::string("標準入力") : "「" + error.FileName + "」";
  text += FailureText(error.Failure);
  if (SystemSaysWhy(error.Failure)) text += " (" + rtl::SystemErrorText(error.ErrorCode) + ")";
  text += "。";
  // Every bounded read and save is of a channel file, under the one bound.
  if (error.Failure == rtl::TIoFailure::TooLarge)
    text += "チャンネル設定ファイルの上限は " + std::to_string(ini::kMaxChannelFileBytes) +
            " バイトです。";
  return text;
}

std::string ErrorMessage(const std::exception_ptr& error) {
  try {
    // error must hold an exception, as rethrowing a null pointer is undefined behaviour.
    std::rethrow_exception(error);
  } catch (const rtl::EInOutError& e) {
    return IoErrorMessage(e);
  } catch (const rtl::EOutOfMemory& e) {
    return e.what();
  } catch (const std::bad_alloc&) {
    // Not "std::bad_alloc": where no file is known, the user still gets a sentence.
    return std::string(OutOfMemoryMessage);
  } catch (const std::exception& e) {
    // std::bad_alloc is a std::exception too, so its handler must stay above this one, or its own
    // what() would be shown.
    return e.what();
  } catch (...) {
    return "Unknown error";
  }
}

}  // namespace profile
