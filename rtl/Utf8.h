// UTF-8, the encoding of file names and of the locale's texts on Linux, and of paths in our
// strings on Windows.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace rtl {

// Length of the valid UTF-8 sequence at the start of s (1 to 4), its code point in *out; 0 when
// s is empty or does not start with one (overlong forms, surrogates and values above U+10FFFF
// are not valid).
std::size_t Utf8CharLength(std::string_view s, char32_t* out);

// The whole of s as UTF-16, or nullopt when s is not valid UTF-8.
std::optional<std::u16string> Utf8ToUtf16(std::string_view s);

// c appended to out as UTF-8; c must be a code point, not a surrogate.
void AppendUtf8(char32_t c, std::string& out);

// text as UTF-8; a lone surrogate (which a Windows file name may hold) becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
// The same, appended to out.
void AppendUtf16AsUtf8(std::u16string_view text, std::string& out);

}  // namespace rtl
