// Text crossing between Qt's strings and the core's: code page 932 bytes, UTF-16 views and UTF-8,
// for every Qt layer of the program.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace ansi {

// Bytes as the controls show them. Nothing is lost: a byte that does not decode becomes a
// stand-in character that encoding turns back into the same byte.
QString FromAnsi(std::string_view bytes);

// The name key of text shown in a control: equal to rtl::NameKey of the bytes the text came from,
// computed without a trip through the code page.
std::string NameKey(const QString& text);

// The UTF-16 units of text, without a copy; valid while text lives unchanged.
inline std::u16string_view View(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}
inline QString FromUtf16(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}
inline QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace ansi
