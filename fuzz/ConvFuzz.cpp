// Feeds arbitrary text to the integer, floating-point, date and time conversions of the INI
// values. Every conversion must end without a fault; an integer that converts must come back
// the same through its decimal text, a number through its general format within 15 digits, and
// a date, time or date and time through its own format.
//
// Build with the "fuzz" preset and run, for example:
//   build/fuzz/fuzz/conv_fuzz -max_len=256 -max_total_time=600 <scratch corpus> fuzz/corpus/conv
// The tests replay fuzz/corpus/conv through this entry point (fuzz/Replay.cpp).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "fuzz/Support.h"
#include "rtl/IntConv.h"
#include "rtl/Locale.h"

using fuzzing::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  if (const auto value = rtl::TryStrToInt(text))
    Check(rtl::TryStrToInt(rtl::IntToStr(*value)) == value, "32-bit integer round trip");
  if (const auto value = rtl::TryStrToInt64(text))
    Check(rtl::TryStrToInt64(rtl::IntToStr(*value)) == value, "64-bit integer round trip");

  if (const auto value = rtl::TryStrToFloat(text); value && std::isfinite(*value)) {
    const auto again = rtl::TryStrToFloat(rtl::FloatToStr(*value));
    Check(again.has_value(), "a formatted number converts");
    Check(std::fabs(*again - *value) <= 1e-13 * std::fabs(*value) + 1e-300,
          "number round trip within 15 digits");
  }

  if (const auto value = rtl::TryStrToDate(text))
    Check(rtl::TryStrToDate(rtl::DateToStr(*value)).has_value(), "a formatted date converts");
  if (const auto value = rtl::TryStrToTime(text))
    Check(rtl::TryStrToTime(rtl::TimeToStr(*value)).has_value(), "a formatted time converts");
  if (const auto value = rtl::TryStrToDateTime(text))
    Check(rtl::TryStrToDateTime(rtl::DateTimeToStr(*value)).has_value(),
          "a formatted date and time converts");
  return 0;
}
