#include "rtl/Cp932.h"

#include "rtl/CaseFold.h"
#include "rtl/Cp932Tables.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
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

// ---- Tables in the layout of the loops below, made from the generated ones at compile time.

// The character of every two bytes, by first byte * 256 + second byte: a pair's character where
// the first is a lead byte, else the first byte's own character whatever the second, kNone where
// that does not decode. One look-up decodes any character without asking what kind it is, and a
// failure of any kind is one comparison. A lead byte at the end looks up with a second byte 00,
// which never trails.
struct DecodeTable {
  char16_t units[0x10000];
};

constexpr DecodeTable MakeDecodeTable() {
  DecodeTable table{};
  unsigned row = 0;
  for (unsigned first = 0; first < 256; ++first) {
    char16_t* units = table.units + first * 256;
    if (!IsLeadByte(static_cast<unsigned char>(first))) {
      for (unsigned second = 0; second < 256; ++second) units[second] = cp932::kDecodeSingle[first];
      continue;
    }
    for (unsigned second = 0; second < 256; ++second) {
      const unsigned t = second - cp932::kTrailFirst;
      units[second] =
          t < cp932::kTrailCount ? cp932::kDecodePair[row * cp932::kTrailCount + t] : cp932::kNone;
    }
    ++row;
  }
  return table;
}

constexpr DecodeTable kDecode = MakeDecodeTable();

// What encoding writes for every UTF-16 unit: the code's bytes in memory order as one 16-bit
// value (a single byte in the low byte), so both kinds are one store and the length is whether
// it exceeds FF. kNoCode for units without a code: never a pair's value, whose second byte is at
// most FC. ASCII is itself.
inline constexpr std::uint16_t kNoCode = 0xFFFF;

struct EncodeTable {
  std::uint16_t bytes[0x10000];
};

constexpr EncodeTable MakeEncodeTable() {
  EncodeTable table{};
  for (unsigned c = 0; c < 0x10000; ++c) {
    const unsigned page = cp932::kEncodePage[c >> 8];
    const unsigned code = c < 0x80    ? c
                          : page == 0 ? 0
                                      : cp932::kEncodeCodes[(page - 1) * 256 + (c & 0xFF)];
    table.bytes[c] = static_cast<std::uint16_t>(c != 0 && code == 0 ? kNoCode
                                                : code > 0xFF ? (code >> 8) | (code & 0xFF) << 8
                                                              : code);
  }
  return table;
}

constexpr EncodeTable kEncode = MakeEncodeTable();

// ---- Blocks of 16 bytes or 16 UTF-16 units: portable vectors where the compiler has them (g++
// and clang, MinGW included; SSE2 on x86-64, plain registers elsewhere), plain loops otherwise.

inline constexpr std::size_t kBlock = 16;

std::uint64_t Load64(const void* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// The character at b (b[1] is read and may be anything).
char16_t DecodeAt(const unsigned char* b) {
  return kDecode.units[b[0] << 8 | b[1]];
}

void Store16(char* o, std::uint16_t v) {
  std::memcpy(o, &v, sizeof v);
}

bool AsciiBlock(const unsigned char* b) {
  return ((Load64(b) | Load64(b + 8)) & 0x8080808080808080u) == 0;
}

// True when the 16 units at t are all ASCII.
bool AsciiUnits(const char16_t* t) {
  return ((Load64(t) | Load64(t + 4) | Load64(t + 8) | Load64(t + 12)) & 0xFF80FF80FF80FF80u) == 0;
}

// The top bits of the 8 bytes of w, byte k's as bit k.
unsigned TopBits(std::uint64_t w) {
  return static_cast<unsigned>(((w & 0x8080808080808080u) * 0x0002040810204081u) >> 56);
}

// True when one of the n units at t is kNone.
bool HasNone(const char16_t* t, std::size_t n) {
  return std::find(t, t + n, cp932::kNone) != t + n;
}

#if defined(__GNUC__)
typedef unsigned char U8x16 __attribute__((vector_size(16)));
typedef std::uint16_t U16x8 __attribute__((vector_size(16)));
typedef std::uint16_t U16x16 __attribute__((vector_size(32)));

// Bit k set where byte k of the block is a lead byte.
unsigned LeadBits(const unsigned char* b) {
  U8x16 v;
  std::memcpy(&v, b, sizeof v);
  // 81..9F and E0..FC become A1..BF and C0..DC: one range.
  const U8x16 in = reinterpret_cast<U8x16>((v ^ 0x20) - 0xA1 < 0x3C);
  std::uint64_t half[2];
  std::memcpy(half, &in, sizeof half);
  return TopBits(half[0]) | TopBits(half[1]) << 8;
}

void WidenBlock(const unsigned char* b, char16_t* o) {
  U8x16 narrow;
  std::memcpy(&narrow, b, sizeof narrow);
  const U16x16 wide = __builtin_convertvector(narrow, U16x16);
  std::memcpy(o, &wide, sizeof wide);
}

// Eight pairs, the block's 16 bytes.
void DecodePairs(const unsigned char* b, char16_t* o) {
  U16x8 v;
  std::memcpy(&v, b, sizeof v);
  const U16x8 index = v << 8 | v >> 8;
  for (unsigned k = 0; k < 8; ++k) o[k] = kDecode.units[index[k]];
}

void NarrowUnits(const char16_t* t, char* o) {
  U16x16 units;
  std::memcpy(&units, t, sizeof units);
  const U8x16 narrow = __builtin_convertvector(units, U8x16);
  std::memcpy(o, &narrow, sizeof narrow);
}
#else
unsigned LeadBits(const unsigned char* b) {
  unsigned bits = 0;
  for (unsigned k = 0; k < kBlock; ++k) bits |= unsigned{IsLeadByte(b[k])} << k;
  return bits;
}

void WidenBlock(const unsigned char* b, char16_t* o) {
  for (std::size_t k = 0; k < kBlock; ++k) o[k] = b[k];
}

void DecodePairs(const unsigned char* b, char16_t* o) {
  for (unsigned k = 0; k < 8; ++k) o[k] = DecodeAt(b + 2 * k);
}

void NarrowUnits(const char16_t* t, char* o) {
  for (std::size_t k = 0; k < kBlock; ++k) o[k] = static_cast<char>(t[k]);
}
#endif

// The lead bytes that open pairs, of the lead bytes leads of a block that starts on a character:
// in a run of lead bytes the first opens a pair, the second is its trail, and so on, so every
// other one from the run's start opens a pair.
unsigned PairStarts(unsigned leads) {
  constexpr unsigned kEven = 0x5555;
  const unsigned runStarts = leads & ~(leads << 1);
  // Adding a run's lowest bit clears the run: what the sum clears are the runs from even places.
  const unsigned evenRuns = leads & ~(leads + (runStarts & kEven));
  return (evenRuns & kEven) | (leads & ~evenRuns & ~kEven);
}

// Decodes bytes [i, size) into o as far as they decode, advancing o; returns where it stopped.
// Every character, one byte or two, is one UTF-16 unit, so a buffer of one unit per byte holds
// any decoding.
std::size_t DecodeFrom(const unsigned char* b, std::size_t i, std::size_t size, char16_t*& o) {
  char16_t* out = o;
  // A block ending in a lead byte takes the byte after it, so a whole block needs one more.
  while (size - i > kBlock) {
    const unsigned char* block = b + i;
    if (AsciiBlock(block)) {
      WidenBlock(block, out);
      out += kBlock;
      i += kBlock;
      continue;
    }
    const unsigned pairs = PairStarts(LeadBits(block));
    if (pairs == 0x5555 && (DecodePairs(block, out), !HasNone(out, kBlock / 2))) {
      out += kBlock / 2;
      i += kBlock;
      continue;
    }
    // Every place is looked up and written, and the pointer moves on past the characters only:
    // no branch on the kind of each byte. A trail byte's look-up is overwritten.
    char16_t* const first = out;
    const unsigned starts = ~(pairs << 1);
    for (unsigned at = 0; at < kBlock; ++at) {
      *out = DecodeAt(block + at);
      out += (starts >> at) & 1u;
    }
    if (HasNone(first, static_cast<std::size_t>(out - first))) {
      const auto bad = static_cast<std::size_t>(std::find(first, out, cp932::kNone) - first);
      // The characters before it stand: the place of the bad one is its character's start.
      unsigned at = 0;
      for (std::size_t n = 0; n <= bad; ++at) n += (starts >> at) & 1u;
      o = first + bad;
      return i + at - 1;
    }
    i += kBlock + (pairs >> (kBlock - 1));
  }
  while (i < size) {
    const char16_t c = kDecode.units[b[i] << 8 | (i + 1 < size ? b[i + 1] : 0)];
    if (c == cp932::kNone) break;
    *out++ = c;
    i += 1 + IsLeadByte(b[i]);
  }
  o = out;
  return i;
}

// Encodes text from position i into o as far as it encodes, advancing o; returns where it
// stopped. A surrogate never encodes here. o needs room for one byte per ASCII unit and two per
// other unit, and one more: every unit is written as two bytes, the second overwritten where
// the code has one byte.
std::size_t EncodeFrom(const char16_t* t, std::size_t i, std::size_t size, char*& o) {
  char* out = o;
  while (i < size) {
    if (size - i >= kBlock && AsciiUnits(t + i)) {
      NarrowUnits(t + i, out);
      out += kBlock;
      i += kBlock;
      continue;
    }
    for (const std::size_t end = std::min(size, i + kBlock); i < end; ++i) {
      const std::uint16_t bytes = kEncode.bytes[t[i]];
      if (bytes == kNoCode) {
        o = out;
        return i;
      }
      Store16(out, bytes);
      out += 1 + (bytes > 0xFF);
    }
  }
  o = out;
  return i;
}

bool IsByteEscape(char16_t c) {
  return c >= 0xDC80 && c <= 0xDCFF;
}

// Letter case folding, quick for the kana and kanji between the foldable ranges.
char16_t Fold(char16_t c) {
  if (c >= 0x2170 && c < 0xFF21) return c;
  return static_cast<char16_t>(FoldLetterCase(c));
}

// The character at b[i] as the lossless decoding gives it, folded; advances i past it.
char16_t NextFolded(const unsigned char* b, std::size_t& i, std::size_t size) {
  const char16_t c = kDecode.units[b[i] << 8 | (i + 1 < size ? b[i + 1] : 0)];
  if (c == cp932::kNone) return static_cast<char16_t>(0xDC00 + b[i++]);
  i += 1 + IsLeadByte(b[i]);
  return Fold(c);
}

bool IsAscii(std::string_view s) {
  const auto* b = reinterpret_cast<const unsigned char*>(s.data());
  std::size_t i = 0;
  for (; s.size() - i >= kBlock; i += kBlock)
    if (!AsciiBlock(b + i)) return false;
  for (; i < s.size(); ++i)
    if (b[i] >= 0x80) return false;
  return true;
}

// ASCII lower case of eight ASCII bytes.
std::uint64_t LowerAscii8(std::uint64_t w) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  // Bit 7 of a byte set from 'A' up, and from past 'Z' up; no byte carries into the next.
  const std::uint64_t fromA = w + (0x80 - 'A') * kOnes;
  const std::uint64_t pastZ = w + (0x80 - 'Z' - 1) * kOnes;
  return w | ((fromA & ~pastZ & 0x80 * kOnes) >> 2);
}

char AsciiLower(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b < 0x80 ? static_cast<char>(FoldLetterCase(b)) : c;
}

// Writes the lower case of the ASCII text s to o.
void LowerAscii(std::string_view s, char* o) {
  std::size_t i = 0;
  for (; s.size() - i >= 8; i += 8) {
    const std::uint64_t lower = LowerAscii8(Load64(s.data() + i));
    std::memcpy(o + i, &lower, sizeof lower);
  }
  for (; i < s.size(); ++i) o[i] = AsciiLower(s[i]);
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
  // One byte for each ASCII unit and at most two for any other; counted first, so ASCII text
  // does not ask for twice its memory.
  std::size_t size = text.size();
  for (const char16_t c : text) size += c >= 0x80;
  std::string bytes(size + 1, '\0');
  char* o = bytes.data();
  std::size_t pos = 0;
  while ((pos = EncodeFrom(text.data(), pos, text.size(), o)) < text.size()) {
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

// Appends the UTF-8 form of c at o, with room for three bytes; returns the end. The lone
// surrogates of undecodable bytes get the same three-byte form, which no character produces, so
// they stay distinct from every character.
char* PutKeyUnit(char16_t c, char* o) {
  if (c < 0x80) {
    *o = static_cast<char>(c);
    return o + 1;
  }
  if (c < 0x800) {
    o[0] = static_cast<char>(0xC0 | (c >> 6));
    o[1] = static_cast<char>(0x80 | (c & 0x3F));
    return o + 2;
  }
  o[0] = static_cast<char>(0xE0 | (c >> 12));
  o[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  o[2] = static_cast<char>(0x80 | (c & 0x3F));
  return o + 3;
}

// Compares the folded characters of a and b as UTF-16 units: negative, zero or positive.
int CompareFolded(std::string_view a, std::string_view b) {
  const auto* x = reinterpret_cast<const unsigned char*>(a.data());
  const auto* y = reinterpret_cast<const unsigned char*>(b.data());
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const char16_t cx = NextFolded(x, i, a.size());
    const char16_t cy = NextFolded(y, j, b.size());
    if (cx != cy) return cx < cy ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

}  // namespace

std::string NameKey(std::string_view name) {
  if (IsAscii(name)) {
    std::string key(name.size(), '\0');
    LowerAscii(name, key.data());
    return key;
  }
  // No byte gives more than three bytes of key: a pair gives at most three, a single byte a
  // half-width kana or an undecodable byte's three.
  std::string key(3 * name.size(), '\0');
  char* o = key.data();
  const auto* b = reinterpret_cast<const unsigned char*>(name.data());
  for (std::size_t i = 0; i < name.size();) o = PutKeyUnit(NextFolded(b, i, name.size()), o);
  key.resize(static_cast<std::size_t>(o - key.data()));
  return key;
}

std::string NameKey(std::u16string_view text) {
  std::string key(3 * text.size(), '\0');
  char* o = key.data();
  for (const char16_t c : text) o = PutKeyUnit(Fold(c), o);
  key.resize(static_cast<std::size_t>(o - key.data()));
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
  return CompareFolded(a, b) == 0;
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
  return CompareFolded(a, b);
}

}  // namespace rtl
