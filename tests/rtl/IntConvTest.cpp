/*
 * Checks the conversions between text and integers in both directions. One table gives each text
 * its expected 32-bit and 64-bit result side by side, so a text that fits one width and not the
 * other shows in a single row; an empty optional means that the text must be refused. A smaller
 * table then goes from number to text and back.
 */
#include "rtl/IntConv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kMin64 = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();

struct IntCase {
  // A std::string rather than a C string, so that a row can hold a zero byte: "5" followed by one
  // must be refused, not read as 5.
  std::string text;
  std::optional<std::int32_t> value32;
  std::optional<std::int64_t> value64;
};

// Default-constructed and so empty: the expected result where a text does not convert at that
// width.
const std::optional<std::int32_t> kNo32;
const std::optional<std::int64_t> kNo64;

TEST(IntConv, ConvertsBothWidthsByOneSetOfRules) {
  // $FFFFFFFF fills 32 bits and reads as -1 there, but as 4294967295 in 64 bits, where the upper
  // half is zero. A minus sign negates the pattern: -$80000000 is the 32-bit minimum, whose
  // negation wraps to itself, and plain -2147483648 in 64 bits.
  const std::vector<IntCase> cases = {
      {"255", 255, 255},
      {"$FF", 255, 255},
      {"$ff", 255, 255},
      {"0xff", 255, 255},
      {"0XFF", 255, 255},
      {"xFF", 255, 255},
      {"XfF", 255, 255},
      {"  255", 255, 255},
      {"+6667", 6667, 6667},
      {"-5", -5, -5},
      {"-0", 0, 0},
      {"007", 7, 7},
      {"-$10", -16, -16},
      {"+0x10", 16, 16},
      {" -x10", -16, -16},
      {"$0", 0, 0},
      // Hexadecimal is the bit pattern of the width; leading zeros do not count as digits.
      {"$FFFFFFFF", -1, 0xFFFFFFFF},
      {"$80000000", kMin32, 0x80000000},
      {"-$80000000", kMin32, -0x80000000LL},
      {"$0000000000FFFFFFFF", -1, 0xFFFFFFFF},
      {"$100000000", kNo32, 0x100000000},
      {"$FFFFFFFFFFFFFFFF", kNo32, -1},
      {"$8000000000000000", kNo32, kMin64},
      {"$10000000000000000", kNo32, kNo64},
      // Decimal must lie in the signed range.
      {"2147483647", kMax32, kMax32},
      {"-2147483648", kMin32, kMin32},
      {"2147483648", kNo32, 2147483648},
      {"-2147483649", kNo32, -2147483649},
      {"9223372036854775807", kNo32, kMax64},
      {"-9223372036854775808", kNo32, kMin64},
      {"9223372036854775808", kNo32, kNo64},
      {"-9223372036854775809", kNo32, kNo64},
      {"99999999999999999999", kNo32, kNo64},
      // Nothing else converts.
      {"", kNo32, kNo64},
      {" ", kNo32, kNo64},
      {"255 ", kNo32, kNo64},
      {"\t255", kNo32, kNo64},
      {"12a", kNo32, kNo64},
      {"0x", kNo32, kNo64},
      {"$", kNo32, kNo64},
      {"x", kNo32, kNo64},
      {"-", kNo32, kNo64},
      {"+", kNo32, kNo64},
      {"-+5", kNo32, kNo64},
      {"- 5", kNo32, kNo64},
      {"$-5", kNo32, kNo64},
      {"$G", kNo32, kNo64},
      {"0x$FF", kNo32, kNo64},
      {"1.5", kNo32, kNo64},
      {"1,000", kNo32, kNo64},
      {"5\r\n", kNo32, kNo64},
      {std::string("5\0", 2), kNo32, kNo64},
      {"\xEF\xBC\x95", kNo32, kNo64},  // a full-width digit
  };
  for (const IntCase& c : cases) {
    EXPECT_EQ(rtl::TryStrToInt(c.text), c.value32) << "\"" << c.text << "\"";
    EXPECT_EQ(rtl::TryStrToInt64(c.text), c.value64) << "\"" << c.text << "\"";
  }
}

// The minimum is the delicate value: its digits without the sign, 9223372036854775808, are one
// more than kMax64, so neither direction can go through a positive std::int64_t.
TEST(IntConv, IntToStrReadsBack) {
  const std::vector<std::pair<std::int64_t, std::string>> cases = {
      {0, "0"},
      {-5, "-5"},
      {6667, "6667"},
      {kMax64, "9223372036854775807"},
      {kMin64, "-9223372036854775808"}};
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(rtl::IntToStr(value), text);
    EXPECT_EQ(rtl::TryStrToInt64(text), value);
  }
}

}  // namespace
