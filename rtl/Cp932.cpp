#include "rtl/Cp932.h"

#include "rtl/CaseFold.h"
#include "rtl/Cp932Tables.h"

#include <algorithm>
#include <compare>
#include <cstdint>
#include <string>

namespace rtl {

namespace {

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

// The character of the pair lead, trail, or kNone.
char16_t DecodePair(unsigned char lead, unsigned char trail) {
  if (trail < cp932::kTrailFirst || trail >= cp932::kTrailFirst + cp932::kTrailCount)
    return cp932::kNone;
  const unsigned row = lead <= 0x9F ? lead - 0x81u : lead - 0xE0u + 0x1Fu;
  return cp932::kDecodePair[row * cp932::kTrailCount + (trail - cp932::kTrailFirst)];
}

// The code of c (ASCII excluded), or 0.
std::uint16_t EncodeChar(char16_t c) {
  const unsigned page = cp932::kEncodePage[c >> 8];
  return page == 0 ? 0 : cp932::kEncodeCodes[(page - 1) * 256u + (c & 0xFFu)];
}

// Decodes bytes [i, size) into o as far as they decode, advancing o; returns where it stopped.
// Every character, one byte or two, is one UTF-16 unit, so a buffer of one unit per byte holds
// any decoding.
std::size_t DecodeFrom(const unsigned char* b, std::size_t i, std::size_t size, char16_t*& o) {
  while (i < size) {
    const char16_t single = cp932::kDecodeSingle[b[i]];
    if (single != cp932::kNone) {
      *o++ = single;
      ++i;
      continue;
    }
    if (!IsLeadByte(b[i]) || i + 1 == size) break;
    const char16_t pair = DecodePair(b[i], b[i + 1]);
    if (pair == cp932::kNone) break;
    *o++ = pair;
    i += 2;
  }
  return i;
}

// Encodes text from position i into o as far as it encodes, advancing o; returns where it
// stopped. A surrogate never encodes here. Two bytes per unit hold any encoding.
std::size_t EncodeFrom(std::u16string_view text, std::size_t i, char*& o) {
  for (; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c < 0x80) {
      *o++ = static_cast<char>(c);
      continue;
    }
    const std::uint16_t code = EncodeChar(c);
    if (code == 0) break;
    if (code > 0xFF) *o++ = static_cast<char>(code >> 8);
    *o++ = static_cast<char>(code & 0xFF);
  }
  return i;
}

bool IsByteEscape(char16_t c) {
  return c >= 0xDC80 && c <= 0xDCFF;
}

// The fold's ASCII part, for the paths where both names are ASCII.
char AsciiLower(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b < 0x80 ? static_cast<char>(FoldLetterCase(b)) : c;
}

std::u16string FoldedName(std::string_view name) {
  std::u16string text = DecodeCp932Lossless(name);
  for (char16_t& c : text) c = static_cast<char16_t>(FoldLetterCase(c));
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
  std::u16string text(bytes.size(), u'\0');
  char16_t* o = text.data();
  const std::size_t decoded =
      DecodeFrom(reinterpret_cast<const unsigned char*>(bytes.data()), 0, bytes.size(), o);
  if (decoded < bytes.size()) {
    if (badOffset) *badOffset = decoded;
    return std::nullopt;
  }
  text.resize(static_cast<std::size_t>(o - text.data()));
  return text;
}

std::u16string DecodeCp932Lossless(std::string_view bytes) {
  std::u16string text(bytes.size(), u'\0');
  char16_t* o = text.data();
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t pos = 0;
  while ((pos = DecodeFrom(b, pos, bytes.size(), o)) < bytes.size()) {
    // Only 80..FF fail in the table; an ASCII byte stays itself should a table ever refuse one.
    *o++ = b[pos] >= 0x80 ? static_cast<char16_t>(0xDC00 + b[pos]) : static_cast<char16_t>(b[pos]);
    ++pos;
  }
  text.resize(static_cast<std::size_t>(o - text.data()));
  return text;
}

std::optional<std::string> EncodeCp932(std::u16string_view text, std::size_t* badIndex) {
  std::string bytes(2 * text.size(), '\0');
  char* o = bytes.data();
  std::size_t pos = 0;
  while ((pos = EncodeFrom(text, pos, o)) < text.size()) {
    // No character of the code page lies outside the basic plane, so a surrogate is either a
    // byte kept by DecodeCp932Lossless or a character that cannot be encoded.
    if (!IsByteEscape(text[pos])) {
      if (badIndex) *badIndex = pos;
      return std::nullopt;
    }
    *o++ = static_cast<char>(text[pos] - 0xDC00);
    ++pos;
  }
  bytes.resize(static_cast<std::size_t>(o - bytes.data()));
  return bytes;
}

namespace {

// UTF-8 of folded text; the lone surrogates of undecodable bytes get the same three-byte form,
// which no character produces, so they stay distinct from every character.
std::string KeyOfFolded(std::u16string_view folded) {
  std::string key;
  key.reserve(folded.size());
  for (char16_t c : folded) {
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

}  // namespace

std::string NameKey(std::string_view name) {
  if (IsAscii(name)) return AsciiLowered(name);
  return KeyOfFolded(FoldedName(name));
}

std::string NameKey(std::u16string_view text) {
  std::u16string folded(text);
  for (char16_t& c : folded) c = static_cast<char16_t>(FoldLetterCase(c));
  return KeyOfFolded(folded);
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
