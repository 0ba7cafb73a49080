// The user's locale on Windows: the user's default locale, its pictures read as strftime formats.
#include <windows.h>

#include <optional>
#include <string>

#include "rtl/Cp932.h"
#include "rtl/Locale.h"

namespace rtl {

namespace {

// One setting of the user's default locale in code page 932; empty when it cannot be read or
// the code page cannot hold it, which leaves the program's default in place.
std::string LocaleText(LCTYPE type) {
  wchar_t buffer[128];
  const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, buffer, 128);
  if (length <= 1) return {};
  const std::u16string text(buffer, buffer + length - 1);
  return EncodeCp932(text).value_or(std::string());
}

}  // namespace

TFormatSettings SystemFormatSettings() {
  TLocaleInfo info;
  info.DateFormat = StrftimeFormatOfPicture(LocaleText(LOCALE_SSHORTDATE));
  info.TimeFormat = StrftimeFormatOfPicture(LocaleText(LOCALE_STIMEFORMAT));
  info.DecimalPoint = LocaleText(LOCALE_SDECIMAL);
  info.AmString = LocaleText(LOCALE_S1159);
  info.PmString = LocaleText(LOCALE_S2359);
  return MakeFormatSettings(info);
}

}  // namespace rtl
