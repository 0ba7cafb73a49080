// Integer text conversions: one family for the 32-bit reads of INI values and the 64-bit value
// of the spin edit.
//
// Accepted: leading blanks (byte 32 only), an optional "-" or "+", then either decimal digits or
// a hexadecimal number after "$", "x", "X", "0x" or "0X". Nothing may follow the digits. A "-"
// before a hexadecimal number negates its bit pattern, wrapping at the ends of the range.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rtl {

// 32-bit: at most 8 significant hexadecimal digits, which give the bit pattern ("$FFFFFFFF" is
// -1); decimal must lie in the 32-bit range.
std::optional<std::int32_t> TryStrToInt(std::string_view text);

// 64-bit: at most 16 significant hexadecimal digits giving the bit pattern; decimal must lie in
// the 64-bit range.
std::optional<std::int64_t> TryStrToInt64(std::string_view text);

// Decimal, "-" before negatives, no "+" and no leading zeros.
std::string IntToStr(std::int64_t value);

}  // namespace rtl
