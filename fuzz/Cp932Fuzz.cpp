// The code page 932 codec's fast paths (whole words, vectors, runs of pairs) against a plain loop
// over the generated tables, one character at a time, byte for byte. The input is read twice:
// as code page 932 bytes (decoding, lossless decoding, the name key, and the encoding of what the
// lossless decoding gives), and as UTF-16 units in little-endian order (encoding, the key of
// text). Its two halves are also compared as names.
//
// Build with the "fuzz" preset and run, for example:
//   build/fuzz/fuzz/cp932_fuzz -max_len=4096 -max_total_time=600 <scratch corpus> fuzz/corpus/cp932
// The tests replay fuzz/corpus/cp932 through this entry point (fuzz/Replay.cpp).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/Support.h"
#include "rtl/CaseFold.h"
#include "rtl/Cp932.h"
#include "rtl/Cp932Tables.h"

using fuzzing::Check;
namespace cp932 = rtl::cp932;

namespace {

// The character at b[i] and its length in bytes, or kNone with length 1.
char16_t PlainChar(std::string_view bytes, std::size_t i, std::size_t& length) {
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
  length = 1;
  const char16_t single = cp932::kDecodeSingle[byte(i)];
  if (single != cp932::kNone) return single;
  if (!rtl::IsLeadByte(byte(i)) || i + 1 == bytes.size()) return cp932::kNone;
  const unsigned trail = byte(i + 1);
  if (trail < cp932::kTrailFirst || trail >= cp932::kTrailFirst + cp932::kTrailCount)
    return cp932::kNone;
  const unsigned row = byte(i) <= 0x9F ? byte(i) - 0x81u : byte(i) - 0xE0u + 0x1Fu;
  const char16_t pair = cp932::kDecodePair[row * cp932::kTrailCount + trail - cp932::kTrailFirst];
  if (pair != cp932::kNone) length = 2;
  return pair;
}

// The lossless decoding; *bad is the offset of the first undecodable byte, or npos.
std::u16string PlainDecode(std::string_view bytes, std::size_t* bad) {
  std::u16string text;
  *bad = rtl::npos;
  for (std::size_t i = 0, length = 0; i < bytes.size(); i += length) {
    const char16_t c = PlainChar(bytes, i, length);
    if (c != cp932::kNone) {
      text.push_back(c);
      continue;
    }
    if (*bad == rtl::npos) *bad = i;
    text.push_back(static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(bytes[i])));
  }
  return text;
}

std::optional<std::string> PlainEncode(std::u16string_view text, std::size_t* bad) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c < 0x80) {
      bytes.push_back(static_cast<char>(c));
      continue;
    }
    const unsigned page = cp932::kEncodePage[c >> 8];
    const unsigned code = page == 0 ? 0 : cp932::kEncodeCodes[(page - 1) * 256 + (c & 0xFF)];
    if (code == 0 && c >= 0xDC80 && c <= 0xDCFF) {
      bytes.push_back(static_cast<char>(c - 0xDC00));
    } else if (code == 0) {
      *bad = i;
      return std::nullopt;
    } else {
      if (code > 0xFF) bytes.push_back(static_cast<char>(code >> 8));
      bytes.push_back(static_cast<char>(code & 0xFF));
    }
  }
  return bytes;
}

std::u16string Folded(std::u16string text) {
  for (char16_t& c : text) c = static_cast<char16_t>(rtl::FoldLetterCase(c));
  return text;
}

std::string PlainKey(std::u16string_view text) {
  std::string key;
  for (const char16_t unit : Folded(std::u16string(text))) {
    const unsigned c = unit;
    if (c < 0x80) {
      key.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      key.push_back(static_cast<char>(0xC0 | c >> 6));
      key.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      key.push_back(static_cast<char>(0xE0 | c >> 12));
      key.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
      key.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return key;
}

int Sign(int v) {
  return (v > 0) - (v < 0);
}

void CheckBytes(std::string_view bytes) {
  std::size_t plainBad = 0;
  const std::u16string plain = PlainDecode(bytes, &plainBad);

  std::size_t bad = 12345;
  const std::optional<std::u16string> decoded = rtl::DecodeCp932(bytes, &bad);
  if (plainBad == rtl::npos) {
    Check(decoded == plain, "decoding as the plain loop");
    Check(bad == 12345, "no bad offset for text that decodes");
  } else {
    Check(!decoded, "undecodable bytes refused");
    Check(bad == plainBad, "the first undecodable byte");
  }

  const std::u16string lossless = rtl::DecodeCp932Lossless(bytes);
  Check(lossless == plain, "lossless decoding as the plain loop");

  std::size_t encodeBad = 0;
  const std::optional<std::string> plainBytes = PlainEncode(lossless, &encodeBad);
  const std::optional<std::string> encoded = rtl::EncodeCp932(lossless);
  Check(plainBytes.has_value(), "a lossless decoding encodes");
  Check(encoded == plainBytes, "encoding a lossless decoding as the plain loop");

  const std::string key = PlainKey(plain);
  Check(rtl::NameKey(bytes) == key, "name key as the plain loop");
  Check(rtl::NameKey(std::u16string_view(lossless)) == key, "name key of the decoded text");

  const std::string_view a = bytes.substr(0, bytes.size() / 2);
  const std::string_view b = bytes.substr(bytes.size() / 2);
  std::size_t ignored = 0;
  const std::u16string foldedA = Folded(PlainDecode(a, &ignored));
  const std::u16string foldedB = Folded(PlainDecode(b, &ignored));
  Check(rtl::SameName(a, b) == (foldedA == foldedB), "same name as the plain loop");
  Check(Sign(rtl::CompareNames(a, b)) == Sign(foldedA.compare(foldedB)),
        "name order as the plain loop");
}

void CheckUnits(const std::uint8_t* data, std::size_t size) {
  std::u16string text;
  for (std::size_t i = 0; i + 1 < size; i += 2)
    text.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));

  std::size_t plainBad = 0;
  const std::optional<std::string> plain = PlainEncode(text, &plainBad);
  std::size_t bad = 12345;
  const std::optional<std::string> encoded = rtl::EncodeCp932(text, &bad);
  Check(encoded == plain, "encoding as the plain loop");
  Check(bad == (plain ? 12345 : plainBad), "the first unencodable unit");

  Check(rtl::NameKey(std::u16string_view(text)) == PlainKey(text), "name key of text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CheckBytes(std::string_view(reinterpret_cast<const char*>(data), size));
  CheckUnits(data, size);
  return 0;
}
