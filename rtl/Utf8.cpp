/*
 * Converts text between UTF-8 and UTF-16, one character at a time and with no state kept between
 * calls. Decoding is strict: Utf8ToUtf16 steps through its input with Utf8CharLength and gives up
 * at the first malformed sequence. Encoding refuses nothing: AppendUtf16AsUtf8 joins surrogate
 * pairs, replaces lone halves and hands everything beyond ASCII to AppendUtf8.
 */
#include "rtl/Utf8.h"

namespace rtl {

// The value is not checked: a surrogate would come out as three bytes that Utf8CharLength refuses.
void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Returns 0 for empty, cut-off or malformed input and then leaves *out as it was; out must not be
// null.
std::size_t Utf8CharLength(std::string_view s, char32_t* out) {
  if (s.empty()) return 0;
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  auto cont = [&](std::size_t i) { return i < s.size() && (byte(i) & 0xC0) == 0x80; };
  const unsigned char b = byte(0);
  if (b < 0x80) {
    *out = b;
    return 1;
  }
  // C0 and C1 are left out because they could only start overlong forms of ASCII.
  if (b >= 0xC2 && b <= 0xDF && cont(1)) {
    *out = (char32_t{b} & 0x1F) << 6 | (byte(1) & 0x3F);
    return 2;
  }
  if (b >= 0xE0 && b <= 0xEF && cont(1) && cont(2)) {
    const char32_t c =
        (char32_t{b} & 0x0F) << 12 | (char32_t{byte(1)} & 0x3F) << 6 | (byte(2) & 0x3F);
    // Refuses overlong forms (E0 9F BF gives 0x7FF, which fits two bytes) and encoded surrogates.
    if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    *out = c;
    return 3;
  }
  if (b >= 0xF0 && b <= 0xF4 && cont(1) && cont(2) && cont(3)) {
    const char32_t c = (char32_t{b} & 0x07) << 18 | (char32_t{byte(1)} & 0x3F) << 12 |
                       (char32_t{byte(2)} & 0x3F) << 6 | (byte(3) & 0x3F);
    // F4 90 80 80 gives 0x110000, just past the last code point.
    if (c < 0x10000 || c > 0x10FFFF) return 0;
    *out = c;
    return 4;
  }
  return 0;
}

std::optional<std::u16string> Utf8ToUtf16(std::string_view s) {
  std::u16string text;
  // Enough for any input, as no sequence yields more units than it has bytes.
  text.reserve(s.size());
  while (!s.empty()) {
    char32_t c = 0;
    const std::size_t length = Utf8CharLength(s, &c);
    if (length == 0) return std::nullopt;
    if (c >= 0x10000) {
      // U+1F600 leaves 0xF600, which splits into D83D and DE00.
      text.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      text.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      text.push_back(static_cast<char16_t>(c));
    }
    s.remove_prefix(length);
  }
  return text;
}

void AppendUtf16AsUtf8(std::u16string_view text, std::string& out) {
  // Sized first, so the text is written into the room it takes: a hundred thousand channel
  // names in a row each cost one allocation of their own size.
  std::size_t size = 0;
  // A pair counts as 6 bytes but takes 4, so the sum is an upper bound.
  for (const char16_t c : text) size += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
  out.reserve(out.size() + size);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // The increment consumes the low half, so the loop does not meet it again as a lone
      // surrogate.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUtf8(c, out);
  }
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  AppendUtf16AsUtf8(text, out);
  return out;
}

}  // namespace rtl
