/*
 * Converts between Qt strings and code page 932 bytes, and compares strings by their encoded form
 * where both have one. Encoding refuses text the code page cannot hold, throwing an error that
 * names the field and the offending character.
 */
#include "app/AnsiText.h"

#include <optional>
#include <stdexcept>

#include "rtl/Cp932.h"

namespace app {

QString FromAnsi(std::string_view bytes) {
  return QString::fromStdU16String(rtl::DecodeCp932Lossless(bytes));
}

std::string ToAnsi(const QString& text, const QString& fieldName) {
  std::size_t bad = 0;
  std::optional<std::string> bytes = rtl::EncodeCp932(text.toStdU16String(), &bad);
  if (bytes) return std::move(*bytes);
  // The encoder's position counts UTF-16 units, as QString indexes do, so it can be used directly.
  const auto at = static_cast<qsizetype>(bad);
  // A character beyond U+FFFF takes two units; both are joined so the message shows it whole.
  const char32_t code = text.at(at).isHighSurrogate() && at + 1 < text.size()
                            ? QChar::surrogateToUcs4(text.at(at), text.at(at + 1))
                            : text.at(at).unicode();
  const QString character = QString::fromUcs4(&code, 1);
  // Padded to at least four digits: 0xE9 becomes 00E9, while 1F600 keeps its five.
  const QString hex = QString::number(static_cast<uint>(code), 16).toUpper().rightJustified(4, '0');
  const QString message = QStringLiteral("%1: 「%2」(U+%3) はシフトJISで保存できない文字です。")
                              .arg(fieldName, character, hex);
  throw std::runtime_error(message.toStdString());
}

bool SameText(const QString& a, const QString& b) {
  const std::optional<std::string> ansiA = rtl::EncodeCp932(a.toStdU16String());
  const std::optional<std::string> ansiB = rtl::EncodeCp932(b.toStdU16String());
  if (ansiA && ansiB) return rtl::SameName(*ansiA, *ansiB);
  // Text outside the code page can never be saved; compare it the way Qt folds case.
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace app
