#include "rtl/IntConv.h"

#include <charconv>
#include <limits>
#include <type_traits>

namespace rtl {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// One set of rules for both widths. Hexadecimal gives the bit pattern of the width, so the
// digit count is what limits it, not the signed range; decimal must fit the signed range.
template <typename Int>
std::optional<Int> ParseInteger(std::string_view text) {
  using Bits = std::make_unsigned_t<Int>;
  constexpr int kMaxHexDigits = static_cast<int>(sizeof(Int)) * 2;

  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';

  bool hex = false;
  if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    hex = true;
    i += 1;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  if (i == text.size()) return std::nullopt;  // empty, a sign alone or a prefix alone

  Bits value = 0;
  if (hex) {
    int significant = 0;
    for (; i < text.size(); ++i) {
      const int digit = HexDigit(text[i]);
      if (digit < 0) return std::nullopt;
      if (significant > 0 || digit != 0) ++significant;
      if (significant > kMaxHexDigits) return std::nullopt;
      value = static_cast<Bits>((value << 4) | static_cast<Bits>(digit));
    }
  } else {
    const Bits limit = static_cast<Bits>(std::numeric_limits<Int>::max()) + (negative ? 1 : 0);
    for (; i < text.size(); ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      const auto digit = static_cast<Bits>(text[i] - '0');
      if (value > (limit - digit) / 10) return std::nullopt;
      value = static_cast<Bits>(value * 10 + digit);
    }
  }
  // Negation wraps in the unsigned type: "-$80000000" is the smallest 32-bit value again.
  if (negative) value = static_cast<Bits>(Bits{0} - value);
  return static_cast<Int>(value);
}

}  // namespace

std::optional<std::int32_t> TryStrToInt(std::string_view text) {
  return ParseInteger<std::int32_t>(text);
}

std::optional<std::int64_t> TryStrToInt64(std::string_view text) {
  return ParseInteger<std::int64_t>(text);
}

std::string IntToStr(std::int64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace rtl
