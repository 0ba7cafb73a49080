#include "rtl/Cp932.h"
#include "rtl/Utf16.h"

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
    char16_t* units = table.units + std::size_t{first} * 256;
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

// A character's part of a name key: its letter case folded, in UTF-8, the bytes in memory order
// in bits 0..23 and their number in bits 24..25. The lone surrogates that stand for undecodable
// bytes get the same three-byte form, which no character produces, so they stay distinct from
// every character.
constexpr std::uint32_t KeyBytes(char16_t unit) {
  const auto c = static_cast<std::uint32_t>(FoldLetterCase(unit));
  if (c < 0x80) return c | 1u << 24;
  if (c < 0x800) return (0xC0 | c >> 6) | (0x80 | (c & 0x3F)) << 8 | 2u << 24;
  return (0xE0 | c >> 12) | (0x80 | (c >> 6 & 0x3F)) << 8 | (0x80 | (c & 0x3F)) << 16 | 3u << 24;
}

// The name key's part of every character as the lossless decoding reads it, with the number of
// bytes it takes in bits 26..27: a single byte's at rows[byte] + (anything & 0), a pair's at
// rows[lead] + trail, where rows holds the row in bits 0..15 and the mask in 16..23.
struct KeyTable {
  std::array<std::uint32_t, 256> rows{};
  std::array<std::uint32_t, std::size_t{256} * (1 + 60)> parts{};
};

constexpr KeyTable MakeKeyTable() {
  KeyTable table;
  unsigned row = 0;
  for (unsigned first = 0; first < 256; ++first) {
    const char16_t single = cp932::kDecodeSingle[first];
    const char16_t alone = single != cp932::kNone ? single : static_cast<char16_t>(0xDC00 + first);
    table.parts[first] = KeyBytes(alone) | 1u << 26;
    if (!IsLeadByte(static_cast<unsigned char>(first))) {
      table.rows[first] = first;
      continue;
    }
    ++row;
    table.rows[first] = row * 256 | 0xFFu << 16;
    for (unsigned second = 0; second < 256; ++second) {
      const char16_t pair = kDecode.units[first << 8 | second];
      table.parts[row * 256 + second] =
          pair != cp932::kNone ? KeyBytes(pair) | 2u << 26 : table.parts[first];
    }
  }
  return table;
}

constexpr KeyTable kKey = MakeKeyTable();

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

inline constexpr std::uint64_t kHighBits = 0x8080808080808080u;

bool AsciiBlock(const unsigned char* b) {
  return ((Load64(b) | Load64(b + 8)) & kHighBits) == 0;
}

// The number of ASCII units at the start of the 16 units at t.
unsigned AsciiUnits(const char16_t* t) {
  constexpr std::uint64_t kNotAscii = 0xFF80FF80FF80FF80u;
  const std::uint64_t w[4] = {Load64(t) & kNotAscii, Load64(t + 4) & kNotAscii,
                              Load64(t + 8) & kNotAscii, Load64(t + 12) & kNotAscii};
  if ((w[0] | w[1] | w[2] | w[3]) == 0) return 16;
  unsigned k = 0;
  while (w[k] == 0) ++k;
  return 4 * k + static_cast<unsigned>(std::countr_zero(w[k])) / 16;
}

// A value of type T from memory at p, any alignment. Vectors are loaded so, not copied into
// arrays, which the compiler keeps in memory.
template <typename T>
T Load(const void* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

#if defined(__GNUC__)
// The vectors' lanes are taken as numbers in the machine's byte order.
static_assert(std::endian::native == std::endian::little);

using U8x16 = unsigned char __attribute__((vector_size(16)));
using U16x8 = std::uint16_t __attribute__((vector_size(16)));
using U16x16 = std::uint16_t __attribute__((vector_size(32)));
using U64x2 = std::uint64_t __attribute__((vector_size(16)));

using Lanes16 = std::int16_t __attribute__((vector_size(16)));

// Whether every lane of a comparison's result is true, or none is.
bool AllLanes(Lanes16 lanes) {
  const auto words = __builtin_bit_cast(U64x2, lanes);
  return (words[0] & words[1]) == ~std::uint64_t{0};
}

bool NoLanes(Lanes16 lanes) {
  const auto words = __builtin_bit_cast(U64x2, lanes);
  return (words[0] | words[1]) == 0;
}

// The number of leading lanes of 16 bits that are all ones in the 16 bytes of lanes.
unsigned LeadingLanes(const void* lanes) {
  std::uint64_t half[2];
  std::memcpy(half, lanes, sizeof half);
  if (~half[0]) return static_cast<unsigned>(std::countr_zero(~half[0])) / 16;
  if (~half[1]) return 4 + static_cast<unsigned>(std::countr_zero(~half[1])) / 16;
  return 8;
}

// Stored in halves of 8 units: a vector wider than the machine's would be stored through memory.
void WidenBlock(const unsigned char* b, char16_t* o) {
  const U16x16 wide = __builtin_convertvector(Load<U8x16>(b), U16x16);
  const U16x8 low = __builtin_shufflevector(wide, wide, 0, 1, 2, 3, 4, 5, 6, 7);
  const U16x8 high = __builtin_shufflevector(wide, wide, 8, 9, 10, 11, 12, 13, 14, 15);
  std::memcpy(o, &low, sizeof low);
  std::memcpy(o + 8, &high, sizeof high);
}

// Decodes the pairs at the start of the 16 bytes at b into o, as far as they are pairs that
// decode; returns how many. All eight places are written, the rest to be overwritten.
unsigned DecodePairs(const unsigned char* b, char16_t* o) {
  // Each pair read for its look-up on its own: taking the eight indexes out of a vector costs
  // more than reading them again.
  const U16x8 units = {DecodeAt(b),     DecodeAt(b + 2),  DecodeAt(b + 4),  DecodeAt(b + 6),
                       DecodeAt(b + 8), DecodeAt(b + 10), DecodeAt(b + 12), DecodeAt(b + 14)};
  std::memcpy(o, &units, sizeof units);
  // The first byte of each pair, the low byte of its lane: 81..9F and E0..FC become A1..BF and
  // C0..DC, one range.
  const U16x8 firsts = Load<U16x8>(b) & 0xFF;
  const auto pairs = ((firsts ^ 0x20) - 0xA1 < 0x3C) & (units != std::uint16_t{cp932::kNone});
  return LeadingLanes(&pairs);
}

// Appends the key parts of the pairs at the start of the 16 bytes at b, as far as they are
// pairs that decode; returns how many.
unsigned PutKeyPairs(const unsigned char* b, char*& o) {
  U16x8 v;
  std::memcpy(&v, b, sizeof v);
  const U16x8 index = v << 8 | v >> 8;
  const auto leads = ((index >> 8) ^ 0x20) - 0xA1 < 0x3C;
  // A lead byte's row of parts: 81..9F are rows 1..31, E0..FC rows 32..60.
  const U16x8 row = index - 0x8000 - (index & 0x4000);
  const unsigned n = LeadingLanes(&leads);
  unsigned k = 0;
  for (; k < n; ++k) {
    const std::uint32_t part = kKey.parts[row[k]];
    if (part >> 26 != 2) break;
    std::memcpy(o, &part, sizeof part);
    o += part >> 24 & 3;
  }
  return k;
}

// Encodes the 8 units at t into o and advances o, unless the first is ASCII or one has no code;
// returns whether it did. Writes up to 16 bytes either way.
bool EncodeBlock(const char16_t* t, char*& o) {
  // Each unit read for its look-up on its own: fewer registers than taking them from a vector.
  const std::uint16_t* const table = kEncode.bytes;
  const U16x8 codes = {table[t[0]], table[t[1]], table[t[2]], table[t[3]],
                       table[t[4]], table[t[5]], table[t[6]], table[t[7]]};
  std::memcpy(o, &codes, sizeof codes);
  // Two bytes each, the common case of Japanese text: above FF, and not kNoCode.
  if (AllLanes(codes - 0x100 < std::uint16_t{kNoCode - 0x100})) {
    o += sizeof codes;
    return true;
  }
  if (t[0] < 0x80 || !NoLanes(codes == kNoCode)) return false;
  // One byte and two mixed, as at the end of a line: one code at a time, taken from the
  // vector's two words (its lanes taken one by one would go through memory).
  const auto words = __builtin_bit_cast(U64x2, codes);
  char* out = o;
  for (unsigned k = 0; k < 8; ++k) {
    const auto bytes = static_cast<std::uint16_t>(words[k / 4] >> 16 * (k % 4));
    Store16(out, bytes);
    out += 1 + (bytes > 0xFF);
  }
  o = out;
  return true;
}

void NarrowUnits(const char16_t* t, char* o) {
  U16x16 units;
  std::memcpy(&units, t, sizeof units);
  const U8x16 narrow = __builtin_convertvector(units, U8x16);
  std::memcpy(o, &narrow, sizeof narrow);
}

// True when none of bits is set in any 64 bits of v. The words are taken in registers: a copy
// through memory would cost the loops below more than their work.
template <typename Vector16>
bool NoBits(Vector16 v, std::uint64_t bits) {
  const auto words = __builtin_bit_cast(U64x2, v);
  return ((words[0] | words[1]) & bits) == 0;
}

// Widens the ASCII at b to o 32 bytes at a time while there are 32 bytes of it among the n;
// returns how many bytes it widened.
std::size_t WidenAscii(const unsigned char* b, std::size_t n, char16_t* o) {
  std::size_t i = 0;
  for (; n - i >= 32; i += 32) {
    // Long ASCII text is widened faster than memory delivers it: asking ahead for the bytes
    // after the next kilobyte keeps the two overlapped. (Converting a long text in pieces from
    // main memory took a quarter less time so.)
    __builtin_prefetch(b + i + 1024);
    if (!NoBits(Load<U8x16>(b + i) | Load<U8x16>(b + i + 16), kHighBits)) break;
    WidenBlock(b + i, o + i);
    WidenBlock(b + i + 16, o + i + 16);
  }
  return i;
}

// Narrows the ASCII units at t to o 32 at a time while there are 32 of them among the n;
// returns how many units it narrowed.
std::size_t NarrowAscii(const char16_t* t, std::size_t n, char* o) {
  std::size_t i = 0;
  for (; n - i >= 32; i += 32) {
    // Checked as eight units at a time: wider vectors than the machine's go through memory.
    if (!NoBits(Load<U16x8>(t + i) | Load<U16x8>(t + i + 8) | Load<U16x8>(t + i + 16) |
                    Load<U16x8>(t + i + 24),
                0xFF80FF80FF80FF80u))
      break;
    U16x16 low, high;
    std::memcpy(&low, t + i, sizeof low);
    std::memcpy(&high, t + i + 16, sizeof high);
    const U8x16 narrowLow = __builtin_convertvector(low, U8x16);
    const U8x16 narrowHigh = __builtin_convertvector(high, U8x16);
    std::memcpy(o + i, &narrowLow, sizeof narrowLow);
    std::memcpy(o + i + 16, &narrowHigh, sizeof narrowHigh);
  }
  return i;
}
#else
void WidenBlock(const unsigned char* b, char16_t* o) {
  for (std::size_t k = 0; k < kBlock; ++k) o[k] = b[k];
}

unsigned DecodePairs(const unsigned char* b, char16_t* o) {
  unsigned k = 0;
  for (; k < 8 && IsLeadByte(b[2 * k]); ++k) {
    o[k] = DecodeAt(b + 2 * k);
    if (o[k] == cp932::kNone) break;
  }
  return k;
}

unsigned PutKeyPairs(const unsigned char* b, char*& o) {
  unsigned k = 0;
  for (; k < 8 && IsLeadByte(b[2 * k]); ++k) {
    const std::uint32_t part = kKey.parts[(kKey.rows[b[2 * k]] & 0xFFFF) + b[2 * k + 1]];
    if (part >> 26 != 2) break;
    std::memcpy(o, &part, sizeof part);
    o += part >> 24 & 3;
  }
  return k;
}

bool EncodeBlock(const char16_t* t, char*& o) {
  if (t[0] < 0x80) return false;
  for (unsigned k = 0; k < 8; ++k)
    if (kEncode.bytes[t[k]] == kNoCode) return false;
  for (unsigned k = 0; k < 8; ++k) {
    const std::uint16_t bytes = kEncode.bytes[t[k]];
    Store16(o, bytes);
    o += 1 + (bytes > 0xFF);
  }
  return true;
}

void NarrowUnits(const char16_t* t, char* o) {
  for (std::size_t k = 0; k < kBlock; ++k) o[k] = static_cast<char>(t[k]);
}

std::size_t WidenAscii(const unsigned char* b, std::size_t n, char16_t* o) {
  std::size_t i = 0;
  for (; n - i >= kBlock && AsciiBlock(b + i); i += kBlock) WidenBlock(b + i, o + i);
  return i;
}

std::size_t NarrowAscii(const char16_t* t, std::size_t n, char* o) {
  std::size_t i = 0;
  for (; n - i >= kBlock && AsciiUnits(t + i) == kBlock; i += kBlock) NarrowUnits(t + i, o + i);
  return i;
}
#endif

// Decodes the pairs at b as far as they run and decode, 8 at a time while more than 16 of the n
// bytes are ahead; returns how many. Writes as DecodePairs does.
std::size_t DecodePairRun(const unsigned char* b, std::size_t n, char16_t* o) {
  std::size_t k = 0;
  while (n - 2 * k > kBlock) {
    const unsigned pairs = DecodePairs(b + 2 * k, o + k);
    if (pairs < 8) return k + pairs;
    k += 8;
  }
  return k;
}

// Encodes blocks of 8 units at t into o, advancing o, while 16 of the n units are ahead and
// EncodeBlock takes the block; returns how many units. Writes as EncodeBlock does. Kept out of
// line, so that its loop has the registers to itself: inlined, it kept its indexes on the stack
// and took a tenth longer over Japanese text.
[[gnu::noinline]] std::size_t EncodeRun(const char16_t* t, std::size_t n, char*& o) {
  std::size_t k = 0;
  while (n - k >= kBlock && EncodeBlock(t + k, o)) k += 8;
  return k;
}

// Decodes bytes [i, size) into o as far as they decode, advancing o; returns where it stopped.
// Every character, one byte or two, is one UTF-16 unit, so a buffer of one unit per byte holds
// any decoding.
std::size_t DecodeFrom(const unsigned char* b, std::size_t i, std::size_t size, char16_t*& o) {
  char16_t* out = o;
  // A run at a time: ASCII, pairs, or one byte from 80 up that opens no pair. A run reads 16 bytes
  // (a single byte's look-up the byte after it) and may write past its end what the next run
  // overwrites.
  while (size - i > kBlock) {
    const unsigned char* const at = b + i;
    const std::uint64_t high0 = Load64(at) & kHighBits;
    const std::uint64_t high1 = Load64(at + 8) & kHighBits;
    if ((high0 | high1) == 0) {
      WidenBlock(at, out);
      const std::size_t ascii = kBlock + WidenAscii(at + kBlock, size - i - kBlock, out + kBlock);
      out += ascii;
      i += ascii;
      continue;
    }
    if ((high0 & 0x80) == 0) {
      const unsigned ascii = high0 != 0 ? static_cast<unsigned>(std::countr_zero(high0)) / 8
                                        : 8 + static_cast<unsigned>(std::countr_zero(high1)) / 8;
      WidenBlock(at, out);
      out += ascii;
      i += ascii;
      continue;
    }
    if (IsLeadByte(at[0])) {
      if (const std::size_t pairs = DecodePairRun(at, size - i, out)) {
        out += pairs;
        i += std::size_t{2} * pairs;
        continue;
      }
    }
    const char16_t c = DecodeAt(at);
    if (c == cp932::kNone) break;
    *out++ = c;
    ++i;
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
// stopped. A surrogate never encodes here. o needs room for two bytes per unit: every unit is
// written as two bytes, the second overwritten where the code has one byte.
std::size_t EncodeFrom(const char16_t* t, std::size_t i, std::size_t size, char*& o) {
  char* out = o;
  while (size - i >= kBlock) {
    // ASCII up to the first other unit, narrowed 16 at a time: the bytes past it are
    // overwritten next, and the 16 units ahead have room for 16 bytes at least.
    if (const unsigned ascii = AsciiUnits(t + i)) {
      NarrowUnits(t + i, out);
      const std::size_t run =
          ascii == kBlock ? kBlock + NarrowAscii(t + i + kBlock, size - i - kBlock, out + kBlock)
                          : ascii;
      out += run;
      i += run;
      continue;
    }
    if (const std::size_t run = EncodeRun(t + i, size - i, out)) {
      i += run;
      continue;
    }
    // A unit without a code is among the next 8: one at a time up to it.
    const std::uint16_t bytes = kEncode.bytes[t[i]];
    if (bytes == kNoCode) break;
    Store16(out, bytes);
    out += 1 + (bytes > 0xFF);
    ++i;
  }
  for (; i < size; ++i) {
    const std::uint16_t bytes = kEncode.bytes[t[i]];
    if (bytes == kNoCode) break;
    Store16(out, bytes);
    out += 1 + (bytes > 0xFF);
  }
  o = out;
  return i;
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

// A string that write fills, given room for capacity units: it returns the end of what it wrote.
// The converters size their output for the worst case and write it once; the room is not
// cleared first, which would be one more pass over it, where the standard library can leave it
// so (C++23; the Windows builds are C++20, see CMakeLists.txt).
template <typename Char, typename Write>
std::basic_string<Char> Written(std::size_t capacity, Write write) {
  std::basic_string<Char> s;
#if defined(__cpp_lib_string_resize_and_overwrite)
  s.resize_and_overwrite(capacity, [&](Char* data, std::size_t) {
    return static_cast<std::size_t>(write(data) - data);
  });
#else
  s.resize(capacity);
  s.resize(static_cast<std::size_t>(write(s.data()) - s.data()));
#endif
  return s;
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
  std::size_t decoded = 0;
  std::u16string text = Written<char16_t>(bytes.size(), [&](char16_t* o) {
    decoded = DecodeFrom(reinterpret_cast<const unsigned char*>(bytes.data()), 0, bytes.size(), o);
    return o;
  });
  if (decoded < bytes.size()) {
    if (badOffset) *badOffset = decoded;
    return std::nullopt;
  }
  return text;
}

std::u16string DecodeCp932Lossless(std::string_view bytes) {
  return Written<char16_t>(bytes.size(), [&](char16_t* o) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t pos = 0;
    while ((pos = DecodeFrom(b, pos, bytes.size(), o)) < bytes.size()) {
      // Only 80..FF fail in the table; an ASCII byte stays itself should a table ever refuse one.
      *o++ =
          b[pos] >= 0x80 ? static_cast<char16_t>(0xDC00 + b[pos]) : static_cast<char16_t>(b[pos]);
      ++pos;
    }
    return o;
  });
}

std::optional<std::string> EncodeCp932(std::u16string_view text, std::size_t* badIndex) {
  std::size_t bad = npos;
  // Two bytes per unit hold any encoding.
  std::string bytes = Written<char>(2 * text.size(), [&](char* o) {
    std::size_t pos = 0;
    while ((pos = EncodeFrom(text.data(), pos, text.size(), o)) < text.size()) {
      // No character of the code page lies outside the basic plane, so a surrogate is either a
      // byte kept by DecodeCp932Lossless or a character that cannot be encoded.
      if (!rtl::IsByteStandIn(text[pos])) {
        bad = pos;
        break;
      }
      *o++ = static_cast<char>(text[pos] - 0xDC00);
      ++pos;
    }
    return o;
  });
  if (bad != npos) {
    if (badIndex) *badIndex = bad;
    return std::nullopt;
  }
  return bytes;
}

int Cp932Code(char16_t c) {
  if (rtl::IsByteStandIn(c)) return c - 0xDC00;
  const std::uint16_t bytes = kEncode.bytes[c];
  if (bytes == kNoCode) return -1;
  return bytes > 0xFF ? (bytes & 0xFF) << 8 | bytes >> 8 : bytes;
}

namespace {

// Appends the key part of c at o, which has room for four bytes; returns the end.
char* PutKeyUnit(char16_t c, char* o) {
  const std::uint32_t part = KeyBytes(c);
  std::memcpy(o, &part, sizeof part);
  return o + (part >> 24);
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

// Appends the key parts of the characters from b[i] on while i < end, at least one, and returns
// where it stopped: at end, or past it where the last character or ASCII run passes it (an
// ASCII run is cut back to end). b must be readable to end + 16.
std::size_t PutKeyParts(const unsigned char* b, std::size_t i, std::size_t end, char*& o) {
  while (i < end) {
    const std::uint64_t words[2] = {Load64(b + i), Load64(b + i + 8)};
    const std::uint64_t high0 = words[0] & kHighBits;
    const std::uint64_t high1 = words[1] & kHighBits;
    if ((high0 & 0x80) == 0) {
      const std::size_t ascii = std::min<std::size_t>(
          end - i, (high0 | high1) == 0 ? 16
                   : high0 != 0         ? static_cast<unsigned>(std::countr_zero(high0)) / 8
                                        : 8 + static_cast<unsigned>(std::countr_zero(high1)) / 8);
      const std::uint64_t lower[2] = {LowerAscii8(words[0]), LowerAscii8(words[1])};
      std::memcpy(o, lower, sizeof lower);
      o += ascii;
      i += ascii;
      continue;
    }
    if (const unsigned pairs = PutKeyPairs(b + i, o)) {
      i += std::size_t{2} * pairs;
      continue;
    }
    const std::uint32_t row = kKey.rows[b[i]];
    const std::uint32_t part = kKey.parts[(row & 0xFFFF) + (b[i + 1] & row >> 16)];
    std::memcpy(o, &part, sizeof part);
    o += part >> 24 & 3;
    i += part >> 26;
  }
  return i;
}

}  // namespace

std::string NameKey(std::string_view name) {
  if (IsAscii(name)) {
    return Written<char>(name.size(), [&](char* o) {
      LowerAscii(name, o);
      return o + name.size();
    });
  }
  // No byte gives more than three bytes of key: a pair gives at most three, a single byte a
  // half-width kana or an undecodable byte's three. Parts are stored four bytes at a time, and
  // ASCII sixteen, so some more.
  return Written<char>(3 * name.size() + kBlock, [&](char* o) {
    const auto* b = reinterpret_cast<const unsigned char*>(name.data());
    std::size_t i = 0;
    if (name.size() > kBlock) i = PutKeyParts(b, 0, name.size() - kBlock, o);
    // The rest, fewer than 17 bytes, from a copy with zeros after it, which are ASCII and never
    // trail a lead byte: the same loop reads 17 bytes ahead and ends exactly at the name's end.
    unsigned char rest[3 * kBlock] = {};
    std::memcpy(rest, b + i, name.size() - i);
    PutKeyParts(rest, 0, name.size() - i, o);
    return o;
  });
}

std::string NameKey(std::u16string_view text) {
  return Written<char>(3 * text.size() + 1, [&](char* o) {
    for (const char16_t c : text) o = PutKeyUnit(c, o);
    return o;
  });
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
