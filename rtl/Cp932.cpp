#include "rtl/Cp932.h"

#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <compare>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string>

namespace rtl {

namespace {

// The C library's own name for Microsoft's table. No "//TRANSLIT" or "//IGNORE": a character that
// the table lacks must come back as an error, never as a "?" or a silent omission.
constexpr const char* kCp932 = "CP932";
constexpr const char* kUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

constexpr std::size_t kIconvError = static_cast<std::size_t>(-1);

bool IsTrailByte(unsigned char b) {
  return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// Length of the character that starts at i: 2 for a lead byte with a trail byte after it, else 1.
std::size_t CharLength(std::string_view s, std::size_t i) {
  return IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() &&
                 IsTrailByte(static_cast<unsigned char>(s[i + 1]))
             ? 2
             : 1;
}

bool IsAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool IsAscii(std::u16string_view s) {
  return std::all_of(s.begin(), s.end(), [](char16_t c) { return c < 0x80; });
}

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1)))
      throw std::runtime_error(std::string("The C library cannot convert from ") + from + " to " +
                               to + ".");
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts as much of the input as converts; returns the number of input bytes consumed. The
  // output buffer must be large enough for the whole input.
  std::size_t Convert(const char* input, std::size_t inputSize, char* output,
                      std::size_t& outputSize) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(input);
    std::size_t inLeft = inputSize;
    char* out = output;
    std::size_t outLeft = outputSize;
    const std::size_t result = iconv(cd_, &in, &inLeft, &out, &outLeft);
    if (result == kIconvError && errno == E2BIG)
      throw std::logic_error("code page 932 conversion: output buffer too small");
    outputSize -= outLeft;
    return inputSize - inLeft;
  }

 private:
  iconv_t cd_;
};

// The window decodes thousands of short names: each thread opens its pair of handles once.
struct Converters {
  Converter decoder{kUtf16, kCp932};
  Converter encoder{kCp932, kUtf16};
};

Converters& ThreadConverters() {
  thread_local Converters converters;
  return converters;
}

// Appends the decoding of bytes to out as far as the bytes decode; returns the count decoded.
// The work is proportional to the bytes decoded, so a caller that steps over one bad byte at a
// time stays linear.
std::size_t DecodeSome(std::string_view bytes, std::u16string& out) {
  if (IsAscii(bytes)) {
    out.append(bytes.begin(), bytes.end());
    return bytes.size();
  }
  // Every character of the code page, one byte or two, is one UTF-16 unit.
  char16_t buffer[1024];
  std::size_t decoded = 0;
  while (decoded < bytes.size()) {
    const std::string_view piece = bytes.substr(decoded, std::size(buffer));
    std::size_t written = sizeof buffer;
    const std::size_t consumed = ThreadConverters().decoder.Convert(
        piece.data(), piece.size(), reinterpret_cast<char*>(buffer), written);
    out.append(buffer, written / sizeof(char16_t));
    decoded += consumed;
    if (consumed == piece.size()) continue;
    // A lead byte at the end of a piece may have its trail byte in the next one.
    if (consumed > 0 && consumed + 1 == piece.size() && decoded + 1 < bytes.size()) continue;
    break;
  }
  return decoded;
}

// Appends the encoding of text (no surrogates) to out as far as it encodes; returns the count of
// UTF-16 units encoded.
std::size_t EncodeSome(std::u16string_view text, std::string& out) {
  if (IsAscii(text)) {
    for (char16_t c : text) out.push_back(static_cast<char>(c));
    return text.size();
  }
  const std::size_t start = out.size();
  out.resize(start + text.size() * 2);
  std::size_t written = text.size() * 2;
  const std::size_t consumed = ThreadConverters().encoder.Convert(
      reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t),
      out.data() + start, written);
  out.resize(start + written);
  return consumed / sizeof(char16_t);
}

// The C library's table maps a few characters one way only (U+00A5 YEN SIGN to the backslash
// byte, U+2212 MINUS SIGN to the full-width hyphen-minus, and so on): a character whose bytes
// decode to something else is one the code page cannot hold. Returns the index of the first such
// character of text, or npos.
std::size_t FirstNotRoundTripping(std::u16string_view text, std::string_view bytes) {
  std::u16string back;
  if (DecodeSome(bytes, back) == bytes.size() && back == text) return npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::string one;
    std::u16string again;
    EncodeSome(text.substr(i, 1), one);
    if (DecodeSome(one, again) != one.size() || again.size() != 1 || again[0] != text[i]) return i;
  }
  return npos;  // not reached: a difference in the whole lies in one of its characters
}

bool IsSurrogate(char16_t c) {
  return c >= 0xD800 && c <= 0xDFFF;
}
bool IsByteEscape(char16_t c) {
  return c >= 0xDC80 && c <= 0xDCFF;
}

char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

// Simple lower-case mapping of the letters that code page 932 holds in both cases.
char16_t FoldCase(char16_t c) {
  if (c < 0x80) return static_cast<char16_t>(AsciiLower(static_cast<char>(c)));
  if (c >= 0xFF21 && c <= 0xFF3A) return static_cast<char16_t>(c + 0x20);  // Ａ..Ｚ
  if (c >= 0x0391 && c <= 0x03A9 && c != 0x03A2) return static_cast<char16_t>(c + 0x20);  // Α..Ω
  if (c >= 0x0410 && c <= 0x042F) return static_cast<char16_t>(c + 0x20);                 // А..Я
  if (c >= 0x0400 && c <= 0x040F) return static_cast<char16_t>(c + 0x50);  // Ѐ..Џ, Ё among them
  if (c >= 0x2160 && c <= 0x216F) return static_cast<char16_t>(c + 0x10);  // Ⅰ..Ⅿ
  return c;
}

std::u16string FoldedName(std::string_view name) {
  std::u16string text = DecodeCp932Lossless(name);
  for (char16_t& c : text) c = FoldCase(c);
  return text;
}

int CompareUnits(const std::u16string& a, const std::u16string& b) {
  const auto order = std::lexicographical_compare_three_way(a.begin(), a.end(), b.begin(), b.end());
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

std::string AsciiLowered(std::string_view s) {
  std::string lowered(s);
  for (char& c : lowered) c = AsciiLower(c);
  return lowered;
}

}  // namespace

std::size_t FindFirstChar(std::string_view s, char c) {
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t length = CharLength(s, i);
    if (length == 1 && s[i] == c) return i;
    i += length;
  }
  return npos;
}

std::size_t FindLastDelimiter(std::string_view delimiters, std::string_view s) {
  std::size_t found = npos;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t length = CharLength(s, i);
    if (length == 1 && delimiters.find(s[i]) != std::string_view::npos) found = i;
    i += length;
  }
  return found;
}

std::optional<std::u16string> DecodeCp932(std::string_view bytes, std::size_t* badOffset) {
  std::u16string text;
  const std::size_t decoded = DecodeSome(bytes, text);
  if (decoded < bytes.size()) {
    if (badOffset) *badOffset = decoded;
    return std::nullopt;
  }
  return text;
}

std::u16string DecodeCp932Lossless(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    pos += DecodeSome(bytes.substr(pos), text);
    if (pos == bytes.size()) break;
    const auto b = static_cast<unsigned char>(bytes[pos]);
    // Only 80..FF fail in the table; an ASCII byte stays itself should a table ever refuse one.
    text.push_back(b >= 0x80 ? static_cast<char16_t>(0xDC00 + b) : static_cast<char16_t>(b));
    ++pos;
  }
  return text;
}

std::optional<std::string> EncodeCp932(std::u16string_view text, std::size_t* badIndex) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  std::size_t pos = 0;
  auto fail = [badIndex](std::size_t index) -> std::optional<std::string> {
    if (badIndex) *badIndex = index;
    return std::nullopt;
  };
  while (pos < text.size()) {
    std::size_t end = pos;
    while (end < text.size() && !IsSurrogate(text[end])) ++end;
    const std::u16string_view run = text.substr(pos, end - pos);
    const std::size_t start = bytes.size();
    const std::size_t encoded = EncodeSome(run, bytes);
    if (encoded < run.size()) return fail(pos + encoded);
    const std::size_t wrong = FirstNotRoundTripping(run, std::string_view(bytes).substr(start));
    if (wrong != npos) return fail(pos + wrong);
    if (end == text.size()) break;
    // No character of the code page lies outside the basic plane, so a surrogate is either a
    // byte kept by DecodeCp932Lossless or a character that cannot be encoded.
    if (!IsByteEscape(text[end])) return fail(end);
    bytes.push_back(static_cast<char>(text[end] - 0xDC00));
    pos = end + 1;
  }
  return bytes;
}

std::string NameKey(std::string_view name) {
  if (IsAscii(name)) return AsciiLowered(name);
  // UTF-8 of the folded text; the lone surrogates of undecodable bytes get the same three-byte
  // form, which no character produces, so they stay distinct from every character.
  std::string key;
  for (char16_t c : FoldedName(name)) {
    if (c < 0x80) {
      key.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      key.push_back(static_cast<char>(0xC0 | (c >> 6)));
      key.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      key.push_back(static_cast<char>(0xE0 | (c >> 12)));
      key.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      key.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return key;
}

bool SameName(std::string_view a, std::string_view b) {
  const bool asciiA = IsAscii(a);
  const bool asciiB = IsAscii(b);
  if (asciiA && asciiB)
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return AsciiLower(x) == AsciiLower(y);
           });
  // A byte from 80 up never folds to ASCII, decoded or kept as a byte.
  if (asciiA != asciiB) return false;
  return FoldedName(a) == FoldedName(b);
}

int CompareNames(std::string_view a, std::string_view b) {
  // Code point order, which is also the byte order of NameKey.
  if (IsAscii(a) && IsAscii(b)) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
      const auto ca = static_cast<unsigned char>(AsciiLower(a[i]));
      const auto cb = static_cast<unsigned char>(AsciiLower(b[i]));
      if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
  }
  return CompareUnits(FoldedName(a), FoldedName(b));
}

}  // namespace rtl
