// What the encoder accepts reads back as the same text: a property over every single UTF-16 unit
// and every kept byte (U+DC80..U+DCFF) followed by any unit of the basic plane.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "profile/ChannelProfile.h"
#include "rtl/Cp932.h"

namespace {

using profile::TField;

// The character a file gives back for one written to it: the same, except the characters that
// input methods give and the code page writes as its own look-alikes.
char16_t ReadBack(char16_t c) {
  switch (c) {
    case u'\u301C':
      return u'\uFF5E';
    case u'\u2212':
      return u'\uFF0D';
    case u'\u2014':
      return u'\u2015';
    case u'\u2016':
      return u'\u2225';
    case u'\u00A2':
      return u'\uFFE0';
    case u'\u00A3':
      return u'\uFFE1';
    case u'\u00AC':
      return u'\uFFE2';
    default:
      return c;
  }
}

// Accepted text reads back as itself; refused text is refused as unencodable, and is text whose
// bytes, as the codec writes them, would not read back (or that has none). Empty when it holds.
std::string Check(const std::u16string& text) {
  std::u16string back = text;
  for (char16_t& c : back) c = ReadBack(c);
  profile::TTextEncoder encoder;
  const std::string bytes = encoder.Encode(text, TField::Name);
  if (encoder.Problems().empty())
    return rtl::DecodeCp932Lossless(bytes) == back ? "" : "accepted, reads back otherwise";
  const std::optional<std::string> written = rtl::EncodeCp932(text);
  if (written && rtl::DecodeCp932Lossless(*written) == back) return "refused, but would read back";
  for (const profile::TProblem& problem : encoder.Problems())
    if (problem.Kind != profile::TProblem::Unencodable || problem.Field != TField::Name)
      return "refused for another reason";
  return {};
}

std::string Units(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X ", static_cast<unsigned>(c));
    out += hex;
  }
  return out;
}

TEST(EncoderRoundTrip, EverySingleUnit) {
  int failures = 0;
  for (char32_t u = 0; u <= 0xFFFF && failures < 10; ++u) {
    const std::u16string text(1, static_cast<char16_t>(u));
    if (const std::string fault = Check(text); !fault.empty()) {
      ADD_FAILURE() << Units(text) << fault;
      ++failures;
    }
  }
}

// Sixteen kept bytes a run, so that the eight runs of 1 million pairs share the machine's cores.
class EncoderRoundTripPairs : public ::testing::TestWithParam<char16_t> {};

TEST_P(EncoderRoundTripPairs, EveryKeptByteBeforeAnyUnit) {
  int failures = 0;
  for (char16_t kept = GetParam(); kept < GetParam() + 16 && failures < 10; ++kept) {
    std::u16string text(2, kept);
    for (char32_t u = 0; u <= 0xFFFF && failures < 10; ++u) {
      text[1] = static_cast<char16_t>(u);
      if (const std::string fault = Check(text); !fault.empty()) {
        ADD_FAILURE() << Units(text) << fault;
        ++failures;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(KeptBytes, EncoderRoundTripPairs,
                         ::testing::Values(0xDC80, 0xDC90, 0xDCA0, 0xDCB0, 0xDCC0, 0xDCD0, 0xDCE0,
                                           0xDCF0),
                         [](const ::testing::TestParamInfo<char16_t>& run) {
                           char name[16];
                           std::snprintf(name, sizeof name, "U%04X_U%04X",
                                         static_cast<unsigned>(run.param),
                                         static_cast<unsigned>(run.param + 15));
                           return std::string(name);
                         });

// A name loaded with a stray byte 81 at its end, and "A" typed after it: 81 41 would read back as
// 、, so the save is refused, naming the field and the kept byte.
TEST(EncoderRoundTrip, AKeptByteThatWouldJoinTheNextCharacterIsRefused) {
  profile::TTextEncoder encoder;
  const std::u16string loaded = rtl::DecodeCp932Lossless("Net\x81");
  ASSERT_EQ(loaded, u"Net\xDC81");
  EXPECT_EQ(encoder.Encode(loaded, TField::Name), "Net\x81") << "alone it is kept";
  EXPECT_TRUE(encoder.Problems().empty());
  EXPECT_EQ(encoder.Encode(loaded + u"A", TField::Name), "NetA");
  ASSERT_EQ(encoder.Problems().size(), 1u);
  EXPECT_EQ(encoder.Problems()[0].Character, U'\xDC81');
  EXPECT_EQ(profile::Describe(encoder.Problems()),
            "つなぐ場所: 「\uFFFD」(U+DC81) はシフトJISで保存できない文字です。");
}

}  // namespace
