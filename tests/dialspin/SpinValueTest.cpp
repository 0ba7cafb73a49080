// The spin value model on its own, as the Windows control and the 32-bit builds use it: every
// value is 64-bit whatever the width of the machine's own integers.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "Components/dialspin/SpinValue.h"

namespace {

using dialspin::TSpinValue;

constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin64 = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t k2To32 = std::int64_t{1} << 32;

TEST(SpinValueModel, ReadsAndWritesValuesBeyond32Bits) {
  struct Case {
    std::u16string text;
    std::optional<std::int64_t> value;
  };
  const Case cases[] = {
      {u"4294967296", k2To32},
      {u"4294967295", k2To32 - 1},
      {u"-4294967297", -k2To32 - 1},
      {u"2147483648", std::int64_t{1} << 31},
      {u"9223372036854775807", kMax64},
      {u"-9223372036854775808", kMin64},
      {u"9223372036854775808", std::nullopt},
  };
  const TSpinValue spin;
  for (const Case& c : cases) {
    EXPECT_EQ(spin.TextValue(c.text), c.value) << std::string(c.text.begin(), c.text.end());
    if (c.value) {
      EXPECT_EQ(spin.Format(*c.value), c.text);
    }
  }
  TSpinValue signed_spin;
  signed_spin.ShowSign = true;
  EXPECT_EQ(signed_spin.Format(k2To32), u"+4294967296");
}

TEST(SpinValueModel, StepsAndDialWrapAt64BitsThenClamp) {
  struct Case {
    const char* name;
    std::int64_t min, max, increment, dialIncrement;
    std::int64_t start;
    bool dial;
    std::int64_t movedOrUp;  // pixels for the dial; 1 up or 0 down for a step
    std::int64_t expected;
  };
  const Case cases[] = {
      {"step over 2^32", 0, 0, 1, 1, k2To32 - 1, false, 1, k2To32},
      {"step by 2^32", 0, 0, k2To32, 1, 5, false, 0, 5 - k2To32},
      {"step wraps at the top", 0, 0, 1, 1, kMax64, false, 1, kMin64},
      {"step wraps, then clamps", -10, 10, 1, 1, kMax64, false, 1, -10},
      {"limits beyond 2^32", k2To32, k2To32 + 9, 5, 1, k2To32 + 7, false, 1, k2To32 + 9},
      {"dial by a product beyond 2^32", 0, 0, 1, 65536, 0, true, 65536, -k2To32},
      {"dial product wraps", 0, 0, 1, k2To32, 0, true, k2To32, 0},
      {"dial up past the top clamps", 1, 65535, 1, k2To32, 6667, true, -3, 65535},
  };
  for (const Case& c : cases) {
    TSpinValue spin;
    spin.MinValue = c.min;
    spin.MaxValue = c.max;
    spin.Increment = c.increment;
    spin.DialIncrement = c.dialIncrement;
    const std::int64_t got =
        c.dial ? spin.Dial(c.start, c.movedOrUp) : spin.Step(c.start, c.movedOrUp != 0);
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

TEST(SpinValueModel, FilterPlacesSignsByPositionOnAnyWidth) {
  TSpinValue spin;
  EXPECT_TRUE(spin.AcceptsChar('-', 0, ','));
  EXPECT_FALSE(spin.AcceptsChar('-', 1, ','));
  // A position past 2^32 exists only where size_t is 64 bits; on 32 bits it is the largest one.
  EXPECT_FALSE(spin.AcceptsChar('+', std::numeric_limits<std::size_t>::max(), ','));
  EXPECT_TRUE(spin.PasteAllowed(u"-42", 0, ','));
  EXPECT_FALSE(spin.PasteAllowed(u"4-2", 0, ','));
}

}  // namespace
