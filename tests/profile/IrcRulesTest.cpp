#include "profile/IrcRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rtl/Cp932.h"

namespace {

using irc::TCharKind;
using irc::TEncoding;
using irc::TNameFault;

constexpr std::size_t npos = std::u16string_view::npos;

// Code page 932 bytes of the characters the cases use.
const std::string kNichi = "\x93\xFA";        // 日
const std::string kHon = "\x96\x7B";          // 本
const std::string kHalfA = "\xB1";            // ｱ
const std::string kHalfI = "\xB2";            // ｲ
const std::string kCircledOne = "\x87\x40";   // ①, NEC row 13
const std::string kSmallOneIbm = "\xFA\x40";  // ⅰ, IBM's code
const std::string kSmallOneNec = "\xEE\xEF";  // ⅰ again, NEC's selection of IBM's
const std::string kBecauseNec = "\x87\x9A";   // ∵ by its NEC code; JIS X 0208 has it at 81E6
const std::string kNotIbm = "\xFA\x54";       // ¬ by its IBM code; JIS X 0208 has it at 81CA
const std::string kUserDefined = "\xF0\x40";  // the first code of the user-defined area

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

struct MeasureCase {
  std::string name;  // code page 932 bytes
  std::size_t utf8;
  std::size_t iso2022jp;
  std::size_t firstOutside;  // byte offset
  TCharKind kind;
};

TEST(IrcRules, MeasuresNamesInBothEncodings) {
  const std::vector<MeasureCase> cases = {
      {"", 0, 0, npos, TCharKind::Ascii},
      {"#chat", 5, 5, npos, TCharKind::Ascii},
      // ESC $ B, two bytes a character, ESC ( B at the end.
      {"#" + kNichi + kHon, 7, 1 + 3 + 4 + 3, npos, TCharKind::Ascii},
      // Back to ASCII in the middle costs an escape too.
      {"#a" + kNichi + "b", 6, 2 + 3 + 2 + 3 + 1, npos, TCharKind::Ascii},
      // Half-width katakana: ESC ( I, one byte each; from two-byte characters straight to it.
      {"#" + kHalfA + kHalfI, 7, 1 + 3 + 2 + 3, 1, TCharKind::HalfWidthKatakana},
      {"#" + kNichi + kHalfA, 7, 1 + 3 + 2 + 3 + 1 + 3, 3, TCharKind::HalfWidthKatakana},
      {"#" + kCircledOne, 4, 1 + 3 + 2 + 3, 1, TCharKind::NecSpecial},
      {"#" + kSmallOneIbm, 4, 9, 1, TCharKind::IbmExtension},
      {"#" + kSmallOneNec, 4, 9, 1, TCharKind::IbmExtension},
      {"#" + kUserDefined, 4, 9, 1, TCharKind::UserDefined},
      // The character counts, not the code the file happens to hold.
      {"#" + kBecauseNec, 4, 9, npos, TCharKind::Ascii},
      {"#" + kNotIbm, 4, 9, npos, TCharKind::Ascii},
      {"#" + kNichi + kCircledOne + kHalfA, 10, 1 + 3 + 4 + 3 + 1 + 3, 3, TCharKind::NecSpecial},
      // A byte that does not decode stays one byte in either encoding.
      {"#a\x80", 3, 3, 2, TCharKind::RawByte},
      {"#" + kNichi + "\x80", 5, 1 + 3 + 2 + 1 + 3, 3, TCharKind::RawByte},
  };
  for (const MeasureCase& c : cases) {
    const irc::TWireText utf8 = irc::MeasureCp932(c.name, TEncoding::Utf8);
    const irc::TWireText jis = irc::MeasureCp932(c.name, TEncoding::Iso2022Jp);
    EXPECT_EQ(utf8.bytes, c.utf8) << c.name;
    EXPECT_EQ(jis.bytes, c.iso2022jp) << c.name;
    EXPECT_EQ(jis.firstOutside, c.firstOutside) << c.name;
    EXPECT_EQ(utf8.firstOutside, c.firstOutside) << c.name;
    // No character goes out in fewer bytes than the file holds it in: the marks count on it.
    EXPECT_GE(utf8.bytes, c.name.size()) << c.name;
    EXPECT_GE(jis.bytes, c.name.size()) << c.name;
    if (c.firstOutside != npos) {
      EXPECT_EQ(jis.outsideKind, c.kind) << c.name;
    }
    // The window measures its own text the same way.
    const std::u16string text = rtl::DecodeCp932Lossless(c.name);
    EXPECT_EQ(irc::Measure(text, TEncoding::Utf8).bytes, c.utf8) << c.name;
    EXPECT_EQ(irc::Measure(text, TEncoding::Iso2022Jp).bytes, c.iso2022jp) << c.name;
  }
}

struct TextCase {
  std::u16string name;
  std::size_t utf8;
  std::size_t iso2022jp;
  std::size_t firstOutside;  // UTF-16 units
  TCharKind kind;
};

// Text typed into the window may hold characters the code page has no code for.
TEST(IrcRules, MeasuresTextTheCodePageCannotHold) {
  const std::vector<TextCase> cases = {
      {u"#\U0001F600", 5, 9, 1, TCharKind::NotInCodePage},
      {u"#\u00E9t\u00E9", 6, 1 + 3 + 2 + 3 + 1 + 3 + 2 + 3, 1, TCharKind::NotInCodePage},
      {u"#\u2160x", 5, 1 + 3 + 2 + 3 + 1, 1, TCharKind::NecSpecial},   // Ⅰ
      {u"#\u65E5\u2460", 7, 1 + 3 + 4 + 3, 2, TCharKind::NecSpecial},  // 日①
      {std::u16string(u"#\xD800", 2), 4, 9, 1, TCharKind::NotInCodePage},
  };
  for (const TextCase& c : cases) {
    const irc::TWireText utf8 = irc::Measure(c.name, TEncoding::Utf8);
    const irc::TWireText jis = irc::Measure(c.name, TEncoding::Iso2022Jp);
    EXPECT_EQ(utf8.bytes, c.utf8) << c.utf8;
    EXPECT_EQ(jis.bytes, c.iso2022jp) << c.iso2022jp;
    EXPECT_EQ(jis.firstOutside, c.firstOutside) << c.iso2022jp;
    EXPECT_EQ(jis.outsideKind, c.kind) << c.iso2022jp;
  }
}

struct NameCase {
  std::string name;
  TEncoding encoding;
  std::size_t bytes;
  bool tooLong;
  bool outsideJis;
};

TEST(IrcRules, WarnsOfNamesAServerCutsOrClientsSendDifferently) {
  const std::vector<NameCase> cases = {
      {"#" + std::string(49, 'a'), TEncoding::Utf8, 50, false, false},
      {"#" + std::string(50, 'a'), TEncoding::Utf8, 51, true, false},
      {"#" + std::string(49, 'a'), TEncoding::Iso2022Jp, 50, false, false},
      {"#" + Repeat(kNichi, 16), TEncoding::Utf8, 49, false, false},
      {"#" + Repeat(kNichi, 17), TEncoding::Utf8, 52, true, false},
      // The escape sequences push a name over that fits without them.
      {"#" + Repeat(kNichi, 21), TEncoding::Iso2022Jp, 49, false, false},
      {"#" + Repeat(kNichi, 22), TEncoding::Iso2022Jp, 51, true, false},
      // Only ISO-2022-JP cares about JIS X 0208.
      {"#" + kCircledOne, TEncoding::Utf8, 4, false, false},
      {"#" + kCircledOne, TEncoding::Iso2022Jp, 9, false, true},
      {"#" + kHalfA + Repeat(kNichi, 22), TEncoding::Iso2022Jp, 1 + 3 + 1 + 3 + 44 + 3, true, true},
  };
  for (const NameCase& c : cases) {
    const irc::TNameCheck check = irc::CheckChannelNameCp932(c.name, c.encoding);
    EXPECT_EQ(check.wire.bytes, c.bytes) << c.name;
    EXPECT_EQ(check.tooLong, c.tooLong) << c.name;
    EXPECT_EQ(check.outsideJis, c.outsideJis) << c.name;
    EXPECT_EQ(check.Warns(), c.tooLong || c.outsideJis) << c.name;
  }
}

struct LineCase {
  std::u16string channel;
  std::u16string message;
  TEncoding encoding;
  std::size_t bytes;
};

TEST(IrcRules, CountsTheLineThatSendsTheStartMessage) {
  const std::vector<LineCase> cases = {
      {u"", u"hi", TEncoding::Utf8, 8 + 2 + 2 + 2},
      {u"#a", std::u16string(498, u'a'), TEncoding::Utf8, 512},
      {u"#a", std::u16string(499, u'a'), TEncoding::Utf8, 513},
      {u"#\u65E5", u"\u65E5\u672C", TEncoding::Utf8, 8 + 4 + 2 + 6 + 2},
      {u"#\u65E5", u"\u65E5\u672C", TEncoding::Iso2022Jp, 8 + 9 + 2 + 10 + 2},
      {u"#a", std::u16string(246, u'\u65E5'), TEncoding::Iso2022Jp, 512},
      {u"#a", std::u16string(247, u'\u65E5'), TEncoding::Iso2022Jp, 514},
  };
  for (const LineCase& c : cases) {
    const std::size_t bytes = irc::StartLineBytes(c.channel, c.message, c.encoding);
    EXPECT_EQ(bytes, c.bytes) << c.message.size();
    EXPECT_EQ(irc::FitsOneLine(bytes), c.bytes <= 512) << c.message.size();
  }
}

struct RefusalCase {
  std::string name;  // code page 932 bytes
  TNameFault fault;
  std::size_t index;  // byte offset
};

TEST(IrcRules, RefusesNamesIrcCannotCarry) {
  using namespace std::string_literals;
  const std::vector<RefusalCase> cases = {
      {"#general", TNameFault::None, 0},
      {"##", TNameFault::None, 0},
      {"#" + kNichi + kHon, TNameFault::None, 0},
      {"#a\tb", TNameFault::None, 0},  // a tab is allowed
      {"#a\x81\x40"
       "b",
       TNameFault::None, 0},  // so is the full-width blank
      {"", TNameFault::OnlyPrefix, 0},
      {"#", TNameFault::OnlyPrefix, 0},
      {"&", TNameFault::OnlyPrefix, 0},
      {"!", TNameFault::OnlyPrefix, 0},
      {"+", TNameFault::OnlyPrefix, 0},
      {"#a b", TNameFault::Blank, 2},
      {"#   ", TNameFault::Blank, 1},
      {"# #lead", TNameFault::Blank, 1},
      {"#c,d", TNameFault::Comma, 2},
      {"#a,b c", TNameFault::Comma, 2},
      {"#a\x07", TNameFault::Bell, 2},
      {"#a\0b"s, TNameFault::Nul, 2},
      {"#a\rb", TNameFault::CarriageReturn, 2},
      {"#a\nb", TNameFault::LineFeed, 2},
      {"#" + kNichi + " b", TNameFault::Blank, 3},
      // A lead byte cannot take a blank as its trail byte: the blank is a blank.
      {"#\x81 ", TNameFault::Blank, 2},
  };
  for (const RefusalCase& c : cases) {
    const irc::TNameRefusal refusal = irc::RefuseChannelNameCp932(c.name);
    EXPECT_EQ(refusal.fault, c.fault) << c.name;
    EXPECT_EQ(static_cast<bool>(refusal), c.fault != TNameFault::None) << c.name;
    if (refusal) {
      EXPECT_EQ(refusal.index, c.index) << c.name;
    }
  }
  // The window's text: the index counts UTF-16 units.
  EXPECT_EQ(irc::RefuseChannelName(u"#\u65E5\u672C b").index, 3u);
  EXPECT_EQ(irc::RefuseChannelName(u"#\u65E5\u672C b").fault, TNameFault::Blank);
}

}  // namespace
