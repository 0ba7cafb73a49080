#include "profile/Texts.h"

#include <new>
#include <stdexcept>

#include "rtl/IoError.h"

namespace profile {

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

std::string StandardInputMessage() {
  return "標準入力を読めません。";
}

std::string ErrorMessage(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const rtl::EOutOfMemory& e) {
    return e.what();
  } catch (const std::bad_alloc&) {
    // Not "std::bad_alloc": where no file is known, the user still gets a sentence.
    return std::string(OutOfMemoryMessage);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown error";
  }
}

}  // namespace profile
