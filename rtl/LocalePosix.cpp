// The user's locale on POSIX systems: what the C library tells of the environment's locale.
#include <langinfo.h>
#include <clocale>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "rtl/Cp932.h"
#include "rtl/Locale.h"
#include "rtl/Utf8.h"

namespace rtl {

namespace {

// The locale's own texts are in its character set; the program's are code page 932. A text that
// the code page cannot hold, or a character set other than UTF-8 and Latin-1, gives the empty
// text, which leaves the program's default in place.
std::string ToCp932(const std::string& text, std::string_view codeset) {
  if (std::all_of(text.begin(), text.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return text;
  std::optional<std::u16string> wide;
  if (codeset == "UTF-8") {
    wide = Utf8ToUtf16(text);
  } else if (codeset == "ISO-8859-1") {
    wide.emplace();
    for (char c : text) wide->push_back(static_cast<unsigned char>(c));
  }
  if (!wide) return {};
  return EncodeCp932(*wide).value_or(std::string());
}

TLocaleInfo InfoOf(locale_t locale) {
  TLocaleInfo info;
  info.DateFormat = nl_langinfo_l(D_FMT, locale);
  info.TimeFormat = nl_langinfo_l(T_FMT, locale);
  info.TimeFormatAmPm = nl_langinfo_l(T_FMT_AMPM, locale);
  info.DecimalPoint = nl_langinfo_l(RADIXCHAR, locale);
  const char* codeset = nl_langinfo_l(CODESET, locale);
  info.AmString = ToCp932(nl_langinfo_l(AM_STR, locale), codeset);
  info.PmString = ToCp932(nl_langinfo_l(PM_STR, locale), codeset);
  return info;
}

}  // namespace

TFormatSettings SystemFormatSettings() {
  // A locale object of our own: the process-wide locale is left as the program set it.
  locale_t user = newlocale(LC_ALL_MASK, "", nullptr);
  if (user == nullptr) return {};
  locale_t plain = newlocale(LC_ALL_MASK, "C", nullptr);
  const TLocaleInfo info = InfoOf(user);
  const bool isPlain = plain != nullptr && InfoOf(plain) == info;
  freelocale(user);
  if (plain != nullptr) freelocale(plain);
  return isPlain ? TFormatSettings{} : MakeFormatSettings(info);
}

}  // namespace rtl
