#include "profile/WindowsNames.h"

#include <algorithm>
#include <array>
#include <optional>

#include "rtl/CaseFold.h"
#include "rtl/Utf8.h"

namespace profile {

namespace {

// The most UTF-16 units a name in a folder may have.
constexpr std::size_t kMaxNameUnits = 255;

bool IsReservedDevice(std::u16string_view name) {
  // The system takes the part before the first dot, blanks at its end ignored, for the device.
  std::u16string_view base = name.substr(0, name.find(u'.'));
  while (!base.empty() && base.back() == u' ') base.remove_suffix(1);
  std::u16string upper(base);
  for (char16_t& c : upper)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  static constexpr std::array<std::u16string_view, 6> kNames = {u"CON", u"PRN",    u"AUX",
                                                                u"NUL", u"CONIN$", u"CONOUT$"};
  if (std::find(kNames.begin(), kNames.end(), upper) != kNames.end()) return true;
  // COM0 to COM9 and LPT0 to LPT9, the superscript digits ¹ ² ³ too.
  if (upper.size() == 4 && (upper.starts_with(u"COM") || upper.starts_with(u"LPT"))) {
    const char16_t digit = upper[3];
    return (digit >= u'0' && digit <= u'9') || digit == u'\u00B9' || digit == u'\u00B2' ||
           digit == u'\u00B3';
  }
  return false;
}

}  // namespace

std::string WindowsNameRefusal(std::string_view name) {
  const std::string quoted = "「" + std::string(name) + "」は Windows のファイル名に使えません";
  const std::optional<std::u16string> wide = rtl::Utf8ToUtf16(name);
  if (!wide) return quoted + " (UTF-8 の文字列ではありません)。";
  if (wide->empty()) return "ファイル名が空です。";
  for (const char16_t c : *wide)
    if (c < 0x20 || c == 0x7F ||
        std::u16string_view(u"<>:\"/\\|?*").find(c) != std::u16string_view::npos)
      return quoted + " (< > : \" / \\ | ? * と制御文字は使えません)。";
  if (wide->back() == u'.' || wide->back() == u' ')
    return quoted + " (最後に「.」や空白は置けません)。";
  if (IsReservedDevice(*wide)) return quoted + " (装置の名前です)。";
  if (wide->size() > kMaxNameUnits)
    return quoted + " (長すぎます。上限は UTF-16 で " + std::to_string(kMaxNameUnits) +
           " 単位です)。";
  return {};
}

std::u16string WindowsNameKey(std::u16string_view name) {
  while (!name.empty() && (name.back() == u'.' || name.back() == u' ')) name.remove_suffix(1);
  std::u16string key(name);
  for (char16_t& c : key) c = static_cast<char16_t>(rtl::FoldLetterCase(c));
  return key;
}

}  // namespace profile
