/*
 * Checks both directions between UTF-8 and UTF-16. Decoding is strict, and one malformed sequence
 * makes the whole result nullopt; encoding accepts any input and puts U+FFFD in place of a lone
 * surrogate.
 */
#include "rtl/Utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

TEST(Utf8, DecodesValidTextAndRefusesTheRest) {
  struct Case {
    std::string bytes;
    std::optional<std::u16string> text;
  };
  const std::vector<Case> cases = {
      {"", u""},
      {"Servers/a.txt", u"Servers/a.txt"},
      {"\xC3\x84\xE6\x97\xA5", u"Ä日"},
      {"\xF0\x9F\x98\x80!", u"😀!"},  // outside the basic plane: a surrogate pair
      {"\xEF\xBF\xBF", u"\uFFFF"},
      {"\xC0\xAF", std::nullopt},          // overlong "/"
      {"\xE0\x80\xAF", std::nullopt},      // overlong "/"
      {"\xED\xA0\x80", std::nullopt},      // a surrogate
      {"\xF4\x90\x80\x80", std::nullopt},  // above U+10FFFF
      {"a\xE6\x97", std::nullopt},         // cut short
      {"\x80", std::nullopt},
      {"\x93\xFA\x96\x7B", std::nullopt},  // code page 932 bytes of 日本
  };
  for (const Case& c : cases) EXPECT_EQ(rtl::Utf8ToUtf16(c.bytes), c.text) << c.bytes;
}

TEST(Utf8, EncodesEveryCharacterAndReplacesLoneSurrogates) {
  EXPECT_EQ(rtl::Utf16ToUtf8(u"a\u00E4\u65E5\U0001F600"), "a\xC3\xA4\xE6\x97\xA5\xF0\x9F\x98\x80");
  // The high surrogate is followed by "y" and the low one has nothing before it, so each becomes
  // EF BF BD.
  EXPECT_EQ(rtl::Utf16ToUtf8(u"x\xD83Dy\xDC00"), "x\xEF\xBF\xBDy\xEF\xBF\xBD");
  // These values lie at the edges where the encoded length changes from one to four bytes, plus
  // the last code point.
  for (char32_t c : {U'\x7F', U'\x80', U'\x7FF', U'\x800', U'\xFFFD', U'\x10000', U'\x10FFFF'}) {
    // For 10FFFF the offset is FFFFF, which splits into 3FF and 3FF and gives the pair DBFF DFFF.
    const std::u16string text =
        c < 0x10000 ? std::u16string(1, static_cast<char16_t>(c))
                    : std::u16string{static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)),
                                     static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF))};
    EXPECT_EQ(rtl::Utf8ToUtf16(rtl::Utf16ToUtf8(text)), text) << static_cast<unsigned>(c);
  }
}

}  // namespace
