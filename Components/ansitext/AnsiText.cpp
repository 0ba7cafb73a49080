/*
 * Converts by passing bytes or UTF-16 units on to rtl, with no state kept.
 */
#include "Components/ansitext/AnsiText.h"

#include "rtl/Cp932.h"

namespace ansi {

QString FromAnsi(std::string_view bytes) {
  return QString::fromStdU16String(rtl::DecodeCp932Lossless(bytes));
}

std::string NameKey(const QString& text) {
  return rtl::NameKey(View(text));
}

}  // namespace ansi
