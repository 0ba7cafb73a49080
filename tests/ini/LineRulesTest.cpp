// The bytes no written line can hold are found wherever they stand, eight at a time or one by
// one, among bytes on either side of them: a tab, the byte above the largest of them, and the
// bytes of two-byte characters.
#include <gtest/gtest.h>

#include <string>

#include "ini/LineRules.h"

namespace {

TEST(LineRules, FirstUnwritableFindsTheFirstOfThemAnywhere) {
  const std::string filler = "a\t\x1B\x81\x40\xFF\x7F z\x9A";
  for (const char unwritable : ini::kUnwritableBytes) {
    for (std::size_t length = 0; length <= 24; ++length) {
      std::string text;
      while (text.size() < length) text += filler[text.size() % filler.size()];
      EXPECT_EQ(ini::FirstUnwritable(text), std::string::npos) << length;
      for (std::size_t at = 0; at < length; ++at) {
        std::string with = text;
        with[at] = unwritable;
        if (at + 3 < length) with[at + 3] = '\n';
        EXPECT_EQ(ini::FirstUnwritable(with), at)
            << "byte " << static_cast<int>(unwritable) << " at " << at << " of " << length;
      }
    }
  }
}

}  // namespace
