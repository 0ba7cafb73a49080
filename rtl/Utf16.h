// UTF-16 as the windows hold text: one place that knows how a surrogate pair makes a character.
#pragma once

#include <cstddef>
#include <string_view>

namespace rtl {

constexpr bool IsHighSurrogate(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
constexpr bool IsLowSurrogate(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}
constexpr bool IsSurrogate(char16_t c) {
  return c >= 0xD800 && c <= 0xDFFF;
}

// The stand-in that the lossless decoding of code page 932 gives a byte that does not decode
// (U+DC00 + the byte, for the bytes 80..FF); encoding turns it back into that byte.
constexpr bool IsByteStandIn(char16_t c) {
  return c >= 0xDC80 && c <= 0xDCFF;
}

// The character at text[at] (at < size) and the count of its UTF-16 units: a whole pair gives
// its code point and 2; a lone surrogate stands for itself, one unit long.
constexpr char32_t CharAt(std::u16string_view text, std::size_t at, std::size_t& units) {
  const char16_t c = text[at];
  if (IsHighSurrogate(c) && at + 1 < text.size() && IsLowSurrogate(text[at + 1])) {
    units = 2;
    return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) +
           (static_cast<char32_t>(text[at + 1]) - 0xDC00);
  }
  units = 1;
  return c;
}

}  // namespace rtl
