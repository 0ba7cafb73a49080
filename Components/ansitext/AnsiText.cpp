#include "Components/ansitext/AnsiText.h"

#include "rtl/Cp932.h"

namespace ansi {

QString FromAnsi(std::string_view bytes) {
  return QString::fromStdU16String(rtl::DecodeCp932Lossless(bytes));
}

std::string NameKey(const QString& text) {
  return rtl::NameKey(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                          static_cast<std::size_t>(text.size())));
}

}  // namespace ansi
