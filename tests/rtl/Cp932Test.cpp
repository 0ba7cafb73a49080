#include "rtl/Cp932.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using rtl::npos;

// Code page 932 bytes of the characters the cases use.
const std::string kSo = "\x83\x5C";         // ソ: its trail byte is a backslash
const std::string kLongVowel = "\x81\x5B";  // ー: trail byte "["
const std::string kZo = "\x83\x5D";         // ゾ: trail byte "]"
const std::string kA = "\x83\x41";          // ア
const std::string kDi = "\x83\x61";     // ヂ: ア's bytes with the trail byte's ASCII case flipped
const std::string kHalfA = "\xB1";      // ｱ
const std::string kHiraA = "\x82\xA0";  // あ
const std::string kRomanOneNec = "\x87\x54";       // Ⅰ
const std::string kRomanOneIbm = "\xFA\x4A";       // Ⅰ again, the IBM code
const std::string kRomanOneSmall = "\xFA\x40";     // ⅰ
const std::string kRomanOneSmallNec = "\xEE\xEF";  // ⅰ again

struct ScanCase {
  std::string text;
  char c;
  std::size_t expected;
};

TEST(Cp932Scan, FindFirstCharSkipsTrailBytes) {
  const std::vector<ScanCase> cases = {
      {"a\\b", '\\', 1},
      {kSo, '\\', npos},
      {kSo + "\\", '\\', 2},
      {kSo + kSo + "x\\", '\\', 5},
      {kLongVowel + "[", '[', 2},
      {kZo + "]", ']', 2},
      {"\x88\x9F=1", '=', 2},  // 亜=1
      {kHalfA + "=", '=', 1},  // half-width katakana is one byte
      {"\x81=", '=', 1},       // "=" cannot trail: the lead byte stands alone
      {"\x81\r\n", '\r', 1},
      {"\x81\r\n", '\n', 2},
      {"", '=', npos},
  };
  for (const ScanCase& c : cases) EXPECT_EQ(rtl::FindFirstChar(c.text, c.c), c.expected) << c.text;
}

struct DelimiterCase {
  std::string delimiters;
  std::string text;
  std::size_t expected;
};

TEST(Cp932Scan, FindLastDelimiterSkipsTrailBytes) {
  const std::vector<DelimiterCase> cases = {
      {"\\:", "C:\\dir\\" + kSo, 6},
      {"\\:", "C:" + kSo, 1},
      {"\\", kSo, npos},
      {"[]", kLongVowel + kZo, npos},
      {"[]", "[" + kZo, 0},
      {"\\", "a\\\x81", 1},  // a lead byte at the end stands alone
      {"\\", "", npos},
  };
  for (const DelimiterCase& c : cases)
    EXPECT_EQ(rtl::FindLastDelimiter(c.delimiters, c.text), c.expected) << c.text;
}

TEST(Cp932Codec, DecodesText) {
  struct Case {
    std::string bytes;
    std::u16string text;
  };
  const std::vector<Case> cases = {
      {"Dest=" + kSo + "\x81\x5B\x83\x58", u"Dest=ソース"},
      {kHalfA + kHiraA + kA, u"ｱあア"},
      {kRomanOneNec, u"Ⅰ"},
      {kRomanOneIbm, u"Ⅰ"},
      {"\x87\x40", u"①"},
      {"\xF0\x40", u"\uE000"},  // the user-defined area maps to the private use area
      {"\xF9\xFC", u"\uE757"},
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rtl::DecodeCp932(c.bytes), c.text) << c.bytes;
    EXPECT_EQ(rtl::DecodeCp932Lossless(c.bytes), c.text) << c.bytes;
  }
}

TEST(Cp932Codec, AsciiIsItselfAlsoNextToDoubleByteText) {
  std::string bytes = kA;
  std::u16string text = u"ア";
  for (int b = 0; b < 0x80; ++b) {
    bytes.push_back(static_cast<char>(b));
    text.push_back(static_cast<char16_t>(b));
  }
  EXPECT_EQ(rtl::DecodeCp932(bytes), text);
  EXPECT_EQ(rtl::EncodeCp932(text), bytes);
}

TEST(Cp932Codec, EncodesTextAndPicksOneCodeForDuplicates) {
  struct Case {
    std::u16string text;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {u"Dest=ソース", "Dest=" + kSo + "\x81\x5B\x83\x58"},
      {u"ｱあア", kHalfA + kHiraA + kA},
      {u"Ⅰ", kRomanOneNec},
      {u"ⅰ", kRomanOneSmall},
      {u"\uE000", "\xF0\x40"},
      {u"\\~", "\\~"},
      {u"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(rtl::EncodeCp932(c.text), c.bytes);
}

struct BadBytesCase {
  std::string bytes;
  std::size_t badOffset;
  std::u16string lossless;
};

TEST(Cp932Codec, ReportsUndecodableBytesAndKeepsThemWhenLossless) {
  const std::vector<BadBytesCase> cases = {
      {"\x80", 0, u"\xDC80"},
      {"a\xA0", 1, u"a\xDCA0"},
      {"ab\xFD", 2, u"ab\xDCFD"},
      {"\xFE", 0, u"\xDCFE"},
      {kA + "\xFF", 2, u"ア\xDCFF"},
      {"ab\x81", 2, u"ab\xDC81"},        // lead byte at the end
      {"\x81\r\nx", 0, u"\xDC81\r\nx"},  // lead byte before a line break
      {"x\x81\n", 1, u"x\xDC81\n"},
      {"\x85\x40" + kA, 0, u"\xDC85@ア"},  // an unassigned pair
      {"\x80\x80" + kSo, 0, u"\xDC80\xDC80ソ"},
  };
  for (const BadBytesCase& c : cases) {
    std::size_t offset = 999;
    EXPECT_EQ(rtl::DecodeCp932(c.bytes, &offset), std::nullopt) << c.bytes;
    EXPECT_EQ(offset, c.badOffset) << c.bytes;
    const std::u16string text = rtl::DecodeCp932Lossless(c.bytes);
    EXPECT_EQ(text, c.lossless) << c.bytes;
    EXPECT_EQ(rtl::EncodeCp932(text), c.bytes) << c.bytes;
  }
}

TEST(Cp932Codec, ReportsUnencodableCharacters) {
  struct Case {
    std::u16string text;
    std::size_t badIndex;
  };
  const std::vector<Case> cases = {
      {u"a😀", 1},
      {u"ア😀", 1},
      {u"𠮷野家", 0},
      {u"ab\xDC41", 2},  // a lone surrogate that is no kept byte
      {u"\xD842x", 0},
      {u"xy\xD842", 2},
      {u"\xDFB7", 0},
      {u"한", 0},
      // Written as the backslash and the tilde, they would read back as those.
      {u"C:¥", 2},
      {u"あ‾", 1},
      // Neighbours of the variant characters that the code page has no code for.
      {u"a\u2013", 1},  // EN DASH
      {u"\u00A6", 0},   // BROKEN BAR
      {u"\u00A0", 0},   // NO-BREAK SPACE
      {u"\u223C", 0},   // TILDE OPERATOR
  };
  for (const Case& c : cases) {
    std::size_t index = 999;
    EXPECT_EQ(rtl::EncodeCp932(c.text, &index), std::nullopt) << c.badIndex;
    EXPECT_EQ(index, c.badIndex);
  }
}

// Input methods and web pages give these where the code page has a look-alike of its own; they
// are written as its code, and read back as the code page's character.
TEST(Cp932Codec, VariantCharactersAreWrittenAsTheCodePagesOwn) {
  struct Case {
    std::u16string variant;
    std::string bytes;
    std::u16string own;
  };
  const std::vector<Case> cases = {
      {u"〜", "\x81\x60", u"～"},  // WAVE DASH, FULLWIDTH TILDE
      {u"−", "\x81\x7C", u"－"},   // MINUS SIGN, FULLWIDTH HYPHEN-MINUS
      {u"—", "\x81\x5C", u"―"},    // EM DASH, HORIZONTAL BAR
      {u"‖", "\x81\x61", u"∥"},    // DOUBLE VERTICAL LINE, PARALLEL TO
      {u"¢", "\x81\x91", u"￠"},  {u"£", "\x81\x92", u"￡"}, {u"¬", "\x81\xCA", u"￢"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rtl::EncodeCp932(c.variant), c.bytes);
    EXPECT_EQ(rtl::EncodeCp932(c.own), c.bytes);
    EXPECT_EQ(rtl::DecodeCp932(c.bytes), c.own);
  }
  EXPECT_EQ(rtl::EncodeCp932(u"10〜20−5"),
            "10\x81\x60"
            "20\x81\x7C"
            "5");
  // The yen sign still has no code: the backslash byte reads back as a backslash.
  EXPECT_EQ(rtl::EncodeCp932(u"¥100"), std::nullopt);
}

// A unit's code is what encoding the unit alone writes, for every unit: the code as a number
// must keep the order of the bytes and tell one byte from two (U+0000 is the byte 00, not none).
TEST(Cp932Codec, CodeOfEveryUnitIsWhatEncodingItWrites) {
  for (int c = 0; c < 0x10000; ++c) {
    const auto unit = static_cast<char16_t>(c);
    const std::optional<std::string> bytes = rtl::EncodeCp932(std::u16string_view(&unit, 1));
    const int code = rtl::Cp932Code(unit);
    ASSERT_EQ(code >= 0, bytes.has_value()) << "U+" << std::hex << c;
    if (code < 0) continue;
    std::string written;
    if (code > 0xFF) written.push_back(static_cast<char>(code >> 8));
    written.push_back(static_cast<char>(code & 0xFF));
    ASSERT_EQ(written, *bytes) << "U+" << std::hex << c;
  }
}

// Every one- and two-byte string: the lossless decoding always encodes, and gives back the very
// bytes except where the bytes are the second code of a character that has two.
TEST(Cp932Codec, LosslessDecodingKeepsEveryByte) {
  int secondCodes = 0;
  for (int first = 0; first < 256; ++first) {
    for (int second = -1; second < 256; ++second) {
      std::string bytes(1, static_cast<char>(first));
      if (second >= 0) bytes.push_back(static_cast<char>(second));
      const std::u16string text = rtl::DecodeCp932Lossless(bytes);
      const std::optional<std::string> back = rtl::EncodeCp932(text);
      ASSERT_TRUE(back.has_value()) << first << " " << second;
      if (*back == bytes) continue;
      // Only the NEC and IBM extension rows hold second codes.
      ++secondCodes;
      EXPECT_TRUE(first == 0x87 || first == 0xED || first == 0xEE || first >= 0xFA)
          << first << " " << second;
      EXPECT_EQ(text.size(), 1u) << first << " " << second;
      EXPECT_EQ(rtl::DecodeCp932Lossless(*back), text) << first << " " << second;
    }
  }
  EXPECT_GT(secondCodes, 0);
}

TEST(Cp932Codec, LosslessRoundTripOfMixedBrokenText) {
  std::string bytes;
  for (unsigned i = 0; i < 4000; ++i) {
    // A fixed pseudo-random walk through bytes, heavy on lead bytes and line breaks. The rows
    // that hold second codes are left out: those read back as the first code.
    unsigned v = (i * 2654435761u) >> 24;
    if (v % 3 == 0) v = 0x81 + v % 0x1F;
    if (v == 0x87 || v == 0xED || v == 0xEE || v >= 0xFA) v = 0x80;
    bytes.push_back(static_cast<char>(v));
    if (v % 7 == 0) bytes += "\r\n";
  }
  const std::u16string text = rtl::DecodeCp932Lossless(bytes);
  EXPECT_EQ(rtl::DecodeCp932(bytes), std::nullopt);
  EXPECT_EQ(rtl::EncodeCp932(text), bytes);
}

// Long text is converted in pieces: a pair or a broken lead byte may straddle any position.
TEST(Cp932Codec, LongTextDecodesAcrossEveryPosition) {
  for (std::size_t padding = 1018; padding < 1028; ++padding) {
    const std::string bytes = std::string(padding, 'a') + kA + "\x81\r" + kSo + "\x80" + kZo;
    const std::u16string text = std::u16string(padding, u'a') + u"ア\xDC81\rソ\xDC80ゾ";
    EXPECT_EQ(rtl::DecodeCp932Lossless(bytes), text) << padding;
    EXPECT_EQ(rtl::EncodeCp932(text), bytes) << padding;
    std::size_t offset = 0;
    EXPECT_EQ(rtl::DecodeCp932(bytes, &offset), std::nullopt);
    EXPECT_EQ(offset, padding + 2);
  }
  const std::string broken(100000, '\x80');
  EXPECT_EQ(rtl::DecodeCp932Lossless(broken), std::u16string(100000, u'\xDC80'));
}

// Long texts go through runs of eight and sixteen at a time, short ones one character at a
// time: a long text must convert as its characters do one by one, wherever the runs break.
TEST(Cp932Codec, LongTextConvertsAsItsCharactersDoOneByOne) {
  const std::u16string lines[] = {
      u"吾輩は猫である。名前はまだ無い。\r\n",          // pairs, a line end between them
      u"Name.12=#日本語ﾃｽﾄ①Ⅰ\r\nMsg=ソース表示ゾ\r\n",  // ASCII, pairs and half-width kana
      u"ｱｲｳｴｵｶｷｸｹｺ漢字ｻｼｽｾｿ",                           // half-width kana around two pairs
      u"日本語\xDC80\xDCFFチャンネル\xDCA0日本語",      // bytes kept by lossless decoding
  };
  for (const std::u16string& line : lines) {
    for (std::size_t shift = 0; shift < 17; ++shift) {
      std::u16string text(shift, u'x');
      while (text.size() < 300) text += line;
      std::string bytes;
      for (const char16_t c : text) bytes += *rtl::EncodeCp932(std::u16string(1, c));
      EXPECT_EQ(rtl::EncodeCp932(text), bytes) << shift;
      EXPECT_EQ(rtl::DecodeCp932Lossless(bytes), text) << shift;
      // A character without a code anywhere in a long run is found where it is.
      for (const std::size_t at : {shift + 40, shift + 41, text.size() - 1}) {
        std::u16string bad = text;
        bad[at] = u'\xD800';
        std::size_t badIndex = npos;
        EXPECT_EQ(rtl::EncodeCp932(bad, &badIndex), std::nullopt);
        EXPECT_EQ(badIndex, at) << shift;
      }
    }
  }
}

struct NameCase {
  std::string a;
  std::string b;
  bool same;
};

const std::vector<NameCase>& NameCases() {
  static const std::vector<NameCase> cases = {
      {"Dest", "DEST", true},
      {"dest", "Dest", true},
      {"Dest", " Dest", false},
      {"Dest", "Dest ", false},
      {"", "", true},
      {"", "a", false},
      {"[a]", "[A]", true},
      {"_", "a", false},
      {"@", "`", false},
      // Full-width Latin folds within full width, never to ASCII.
      {"\x82\x63\x82\x85\x82\x92\x82\x93", "\x82\x84\x82\x64\x82\x71\x82\x72",
       true},  // Ｄｅｒｓ / ｄＥＲＳ
      {"\x82\x63", "D", false},
      {"\x82\x63", "d", false},
      // Greek and Cyrillic.
      {"\x83\x9F\x83\xB6", "\x83\xBF\x83\xD6", true},                  // ΑΩ / αω
      {"\x83\x9F", "\x83\xA0", false},                                 // Α / Β
      {"\x84\x40\x84\x46\x84\x60", "\x84\x70\x84\x76\x84\x91", true},  // АЁЯ / аёя
      // Roman numerals, and the two codes of Ⅰ and of ⅰ.
      {kRomanOneNec, kRomanOneIbm, true},
      {kRomanOneNec, kRomanOneSmall, true},
      {kRomanOneIbm, kRomanOneSmallNec, true},
      {"\x87\x5D", "\xFA\x49", true},  // Ⅹ / ⅹ
      {kRomanOneNec, "\x87\x55", false},
      // Trail bytes are not ASCII letters.
      {kA, kDi, false},
      {"x" + kA, "X" + kA, true},
      // Width and kana are not folded.
      {kHalfA, kA, false},
      {kHiraA, kA, false},
      // Bytes that do not decode compare as bytes, letters around them still fold.
      {"\x80", "\x80", true},
      {"\x80", "\xA0", false},
      {"a\x81", "A\x81", true},
      {"\x81", kA, false},
      {"\x83", kA, false},
      {"\x85\x40", "\x85\x60", false},
      {"\xFF", "\x83", false},
  };
  return cases;
}

TEST(Cp932Names, SameNameFoldsLetterCaseOnly) {
  for (const NameCase& c : NameCases()) {
    EXPECT_EQ(rtl::SameName(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(rtl::SameName(c.b, c.a), c.same) << c.b << " / " << c.a;
  }
}

int Sign(int v) {
  return (v > 0) - (v < 0);
}

// Every pair of names from the table: SameName, NameKey and CompareNames tell one story, and
// CompareNames orders names as their keys do, which makes it a total order.
TEST(Cp932Names, NameKeyAndCompareNamesAgreeWithSameName) {
  std::vector<std::string> names;
  for (const NameCase& c : NameCases()) {
    names.push_back(c.a);
    names.push_back(c.b);
  }
  for (const std::string& a : names) {
    for (const std::string& b : names) {
      const bool same = rtl::SameName(a, b);
      const std::string keyA = rtl::NameKey(a);
      const std::string keyB = rtl::NameKey(b);
      EXPECT_EQ(keyA == keyB, same) << a << " / " << b;
      EXPECT_EQ(Sign(rtl::CompareNames(a, b)), Sign(keyA.compare(keyB))) << a << " / " << b;
      EXPECT_EQ(Sign(rtl::CompareNames(a, b)), -Sign(rtl::CompareNames(b, a))) << a << " / " << b;
    }
  }
}

// Names are keyed a run at a time, the last bytes from a copy: every cut of a long mixed name, a
// lead byte left alone at its end among them, keys as its decoded text does.
TEST(Cp932Names, NameKeyOfEveryLengthAgreesWithTheKeyOfItsText) {
  const std::string name = "Dest" + kA + kHalfA + "\x80" + kRomanOneIbm + kDi + "ABC" + kSo +
                           kLongVowel + kZo + kRomanOneSmallNec + "\x81\r" + kHiraA + kA + kA +
                           "xyzXYZ0123456789" + kA + kA + kA + kA + kA + kA + kA + kA + kA + "Q";
  for (std::size_t length = 0; length <= name.size(); ++length) {
    const std::string cut = name.substr(0, length);
    EXPECT_EQ(rtl::NameKey(cut), rtl::NameKey(std::u16string_view(rtl::DecodeCp932Lossless(cut))))
        << length;
  }
}

TEST(Cp932Names, CompareNamesSortsIgnoringCase) {
  EXPECT_LT(rtl::CompareNames("apple", "Banana"), 0);
  EXPECT_GT(rtl::CompareNames("Banana", "apple"), 0);
  EXPECT_LT(rtl::CompareNames("ab", "ABC"), 0);
  EXPECT_EQ(rtl::CompareNames("ABC", "abc"), 0);
  EXPECT_LT(rtl::CompareNames("Zeta", kA), 0);  // ASCII before Japanese
}

}  // namespace
