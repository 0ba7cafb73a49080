// Code page 932 (Shift_JIS, Microsoft's table): byte scanning, conversion and name comparison.
//
// Every text below the widgets is a byte string in code page 932. The scanning helpers never
// mistake a trail byte for an ASCII character ("ソ" is 83 5C, whose trail byte is a backslash).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace rtl {

inline constexpr std::size_t npos = std::string_view::npos;

// True for bytes that open a two-byte character: 81..9F and E0..FC.
constexpr bool IsLeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Position of the first single-byte character c (an ASCII byte) in s, or npos. Trail bytes of
// two-byte characters are stepped over. A lead byte stands alone in the last position and before
// a byte that cannot trail it (below 40, 7F, FD..FF), which is then a character of its own.
std::size_t FindFirstChar(std::string_view s, char c);

// Position of the last single-byte character of s that occurs in delimiters, or npos.
std::size_t FindLastDelimiter(std::string_view delimiters, std::string_view s);

// Decodes code page 932 bytes to UTF-16. Returns nullopt when a byte sequence does not decode;
// *badOffset then holds the offset of the first such byte. Undecodable are the single bytes 80,
// A0 and FD..FF, a lead byte at the end or before a byte that cannot trail it (CR, LF, ...), and
// unassigned pairs. The user-defined area F040..F9FC decodes to U+E000..U+E757.
std::optional<std::u16string> DecodeCp932(std::string_view bytes, std::size_t* badOffset = nullptr);

// Decodes without losing a byte: a byte that does not decode becomes the lone surrogate
// U+DC00 + byte, which EncodeCp932 turns back into that very byte. So text loaded from a file
// and saved again keeps its bytes even where they are not valid code page 932. A lead byte that
// does not form a pair is kept alone, and the byte after it decodes on its own.
std::u16string DecodeCp932Lossless(std::string_view bytes);

// Encodes UTF-16 text to code page 932. Returns nullopt when a character has no code in the
// code page (a lone surrogate outside U+DC80..U+DCFF included); *badIndex then holds the index
// of its first UTF-16 unit. U+DC80..U+DCFF encode as the single bytes 80..FF (see above).
// Characters with two codes get Microsoft's choice (U+2160 Ⅰ: 87 54, never FA 4A). Seven
// variant characters that input methods give are written as the code page's look-alikes, which
// read back as the code page's own characters: 〜 U+301C as ～ 81 60, − U+2212 as － 81 7C,
// — U+2014 as ― 81 5C, ‖ U+2016 as ∥ 81 61, ¢ £ ¬ as ￠ ￡ ￢ 81 91, 81 92, 81 CA. Any other
// character that would read back as something else counts as unencodable: U+00A5 YEN SIGN is
// never written as the backslash byte, nor U+203E OVERLINE as the tilde.
std::optional<std::string> EncodeCp932(std::u16string_view text, std::size_t* badIndex = nullptr);

// What EncodeCp932 writes for the one unit c, a two-byte code as one number with its lead byte
// high (あ: 0x82A0, ｱ: 0xB1, the stand-in U+DC80: 0x80), or -1 where it writes nothing. Text is
// measured character by character with it, without a converted copy.
int Cp932Code(char16_t c);

// The canonical form of a name for comparison ignoring letter case: decoded, letter case folded
// (ASCII, full-width Latin, Greek, Cyrillic, Roman numerals), width and kana untouched, the two
// codes of one character made one. Two names are equal exactly when their keys are equal, so the
// key also serves as a hash key. Bytes that do not decode stay distinct from every character.
std::string NameKey(std::string_view name);
// The same key for text already decoded (as DecodeCp932Lossless gives it), so text shown in a
// window is compared without a trip through the code page.
std::string NameKey(std::u16string_view text);

// Name equality ignoring letter case; the same answer as comparing NameKey of both, faster.
bool SameName(std::string_view a, std::string_view b);

// A total order consistent with SameName (negative, zero, positive), for sorting names.
int CompareNames(std::string_view a, std::string_view b);

}  // namespace rtl
