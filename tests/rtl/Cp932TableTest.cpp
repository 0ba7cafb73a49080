// The codec's tables against the C library's own converter, entry by entry: every single byte,
// every two-byte sequence and every character of the basic plane. Where the two differ on
// purpose, the difference is listed here with its reason; any other difference fails.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "rtl/Cp932.h"

namespace {

class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1)); }

  // The whole conversion of input, or nullopt when any of it does not convert.
  std::optional<std::string> Convert(std::string input) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string output(input.size() * 4 + 8, '\0');
    char* in = input.data();
    std::size_t inLeft = input.size();
    char* out = output.data();
    std::size_t outLeft = output.size();
    if (iconv(cd_, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0)
      return std::nullopt;
    output.resize(output.size() - outLeft);
    return output;
  }

 private:
  iconv_t cd_;
};

std::string Utf16Bytes(std::u16string_view text) {
  std::string bytes;
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

std::optional<std::string> Utf16Bytes(const std::optional<std::u16string>& text) {
  if (!text) return std::nullopt;
  return Utf16Bytes(std::u16string_view(*text));
}

std::string Hex(const std::optional<std::string>& bytes) {
  if (!bytes) return "(refused)";
  std::string hex;
  for (char c : *bytes) {
    static const char digits[] = "0123456789ABCDEF";
    hex += digits[static_cast<unsigned char>(c) >> 4];
    hex += digits[static_cast<unsigned char>(c) & 0xF];
    hex += ' ';
  }
  return hex;
}

// Decoding has no intended difference: every byte and pair reads as the C library reads it.
TEST(Cp932Table, DecodesEverySingleByteAndPairAsTheCLibrary) {
  Iconv decoder("UTF-16LE", "CP932");
  ASSERT_TRUE(decoder.ok());
  int decoded = 0;
  for (int first = 0; first < 256; ++first) {
    for (int second = -1; second < 256; ++second) {
      std::string bytes(1, static_cast<char>(first));
      if (second >= 0) bytes.push_back(static_cast<char>(second));
      const std::optional<std::string> ours = Utf16Bytes(rtl::DecodeCp932(bytes));
      const std::optional<std::string> theirs = decoder.Convert(bytes);
      ASSERT_EQ(Hex(ours), Hex(theirs)) << "bytes " << Hex(bytes);
      decoded += ours.has_value();
    }
  }
  EXPECT_GT(decoded, 40000);
}

struct Difference {
  std::optional<std::string> ours;
  std::optional<std::string> theirs;
  const char* why;
};

// Characters that the C library writes as codes which read back as other characters: the text
// would change between the window and the file, so they are refused. The seven variant
// characters that the C library writes as the code page's look-alikes (WAVE DASH as FULLWIDTH
// TILDE and so on) are written so here too, and so are no difference.
const std::map<char16_t, Difference>& IntendedDifferences() {
  static const std::map<char16_t, Difference> differences = {
      {0x00A5, {std::nullopt, "\x5C", "YEN SIGN would read back as a backslash"}},
      {0x203E, {std::nullopt, "\x7E", "OVERLINE would read back as a tilde"}},
  };
  return differences;
}

TEST(Cp932Table, EncodesEveryCharacterAsTheCLibraryExceptWhereListed) {
  Iconv encoder("CP932", "UTF-16LE");
  ASSERT_TRUE(encoder.ok());
  int encoded = 0;
  int listed = 0;
  for (int c = 0; c < 0x10000; ++c) {
    const std::u16string text(1, static_cast<char16_t>(c));
    const std::optional<std::string> ours = rtl::EncodeCp932(text);
    const std::optional<std::string> theirs =
        encoder.Convert(Utf16Bytes(std::u16string_view(text)));
    encoded += ours.has_value();
    const auto difference = IntendedDifferences().find(static_cast<char16_t>(c));
    if (difference != IntendedDifferences().end()) {
      ++listed;
      EXPECT_EQ(Hex(ours), Hex(difference->second.ours)) << difference->second.why;
      EXPECT_EQ(Hex(theirs), Hex(difference->second.theirs)) << difference->second.why;
    } else if (c >= 0xDC80 && c <= 0xDCFF) {
      // A byte that did not decode, kept by the lossless decoding: it goes back as that byte.
      // The C library has no such characters.
      EXPECT_EQ(Hex(ours), Hex(std::string(1, static_cast<char>(c - 0xDC00)))) << c;
      EXPECT_EQ(theirs, std::nullopt) << c;
    } else {
      ASSERT_EQ(Hex(ours), Hex(theirs)) << "U+" << std::hex << c;
    }
  }
  EXPECT_EQ(listed, static_cast<int>(IntendedDifferences().size()));
  EXPECT_GT(encoded, 7000);
}

}  // namespace
