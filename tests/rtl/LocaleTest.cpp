/*
 * Checks how dates, times and floating-point numbers are written and read under the user's format
 * settings, and how those settings are made from the system's own formats. The mapping tests only
 * call functions on descriptions of a locale and leave the settings in force alone. The tests on
 * the fixture install settings with SetFormatSettings before they convert, since the conversions
 * take no settings as an argument but use the ones in force. Date values are days counted from
 * 1899/12/30, with the time of day as the fraction.
 */
#include "rtl/Locale.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using rtl::TFormatSettings;

// One second as a fraction of a day, the unit of all date values here: 3723 * kSecond is 01:02:03.
constexpr double kSecond = 1.0 / 86400;
constexpr double kJan1st2025 = 45658;

const std::string kGozen = "\x8C\xDF\x91\x4F";  // 午前 in code page 932
const std::string kGogo = "\x8C\xDF\x8C\xE3";   // 午後

// The "/" in the format is a placeholder for DateSeparator, so 45351 is written as 29.02.2024.
TFormatSettings German() {
  TFormatSettings s;
  s.DecimalSeparator = ',';
  s.DateSeparator = '.';
  s.ShortDateFormat = "dd/MM/yyyy";
  return s;
}

// Single letters write no leading zero, and AMPM turns h into the 12-hour clock: midnight comes
// out as 12:00:00 AM, and 0.75 as 6:00:00 PM.
TFormatSettings American() {
  TFormatSettings s;
  s.ShortDateFormat = "M/d/yyyy";
  s.LongTimeFormat = "h:nn:ss AMPM";
  return s;
}

TFormatSettings JapaneseTwelveHour() {
  TFormatSettings s;
  s.LongTimeFormat = "AMPM h:nn:ss";
  s.TimeAMString = kGozen;
  s.TimePMString = kGogo;
  return s;
}

// Date and time share one separator here, so in "1.1.2025 12.00.00" only the space tells where the
// date ends.
TFormatSettings Finnish() {
  TFormatSettings s;
  s.DecimalSeparator = ',';
  s.DateSeparator = '.';
  s.TimeSeparator = '.';
  s.ShortDateFormat = "d/M/yyyy";
  s.LongTimeFormat = "h:nn:ss";
  return s;
}

// Each test sets the settings it needs; the ones in force before are put back afterwards.
class LocaleTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = rtl::FormatSettings(); }
  // Also runs when an ASSERT ends a test early, so a failure does not hand its settings on to the
  // next test.
  void TearDown() override { rtl::SetFormatSettings(saved_); }

 private:
  TFormatSettings saved_;
};

struct MappingCase {
  // In order: the date format, the time format, the 12-hour format that "%r" refers to, the
  // decimal point, and the morning and afternoon markers.
  rtl::TLocaleInfo info;
  std::string shortDate;
  char dateSeparator;
  std::string longTime;
  char timeSeparator;
  char decimalSeparator;
};

// In the results MM is the month and nn the minute. "%r" is replaced by the 12-hour format,
// "%H:%M" gains the seconds it lacks, and a format that cannot be mapped as a whole, such as one
// with a month name or without a year, gives way to yyyy/MM/dd or hh:nn:ss. A decimal point longer
// than one byte becomes ".", as the setting holds a single char.
TEST(LocaleMapping, MapsTheCLibraryFormats) {
  const std::vector<MappingCase> cases = {
      {{"%m/%d/%Y", "%r", "%I:%M:%S %p", ".", "AM", "PM"},
       "MM/dd/yyyy",
       '/',
       "hh:nn:ss AMPM",
       ':',
       '.'},
      {{"%d.%m.%Y", "%T", "", ",", "", ""}, "dd/MM/yyyy", '.', "hh:nn:ss", ':', ','},
      {{"%Y-%m-%d", "%H:%M", "", ".", "", ""}, "yyyy/MM/dd", '-', "hh:nn:ss", ':', '.'},
      {{"%e.%m.%y", "%k.%M.%S", "", ",", "", ""}, "d/MM/yy", '.', "h:nn:ss", '.', ','},
      {{"%D", "%l:%M:%S %p", "", ".", "", ""}, "MM/dd/yy", '/', "h:nn:ss AMPM", ':', '.'},
      // Non-ASCII separators: the order stays, the separator is "/" or ":".
      {{"%Y年%m月%d日", "%H時%M分%S秒", "%p%I時%M分%S秒", ".", "", ""},
       "yyyy/MM/dd",
       '/',
       "hh:nn:ss",
       ':',
       '.'},
      {{"%Y. %m. %d.", "%p %I:%M:%S", "", ",", "", ""},
       "yyyy/MM/dd",
       '.',
       "AMPM hh:nn:ss",
       ':',
       ','},
      // Nothing to map month names or a missing field onto; a decimal point of two bytes.
      {{"%a %d %b %Y", "%H", "", "\xD9\xAB", "", ""}, "yyyy/MM/dd", '/', "hh:nn:ss", ':', '.'},
      {{"%d/%m", "%Ey %EH", "", ".", "", ""}, "yyyy/MM/dd", '/', "hh:nn:ss", ':', '.'},
  };
  for (const MappingCase& c : cases) {
    const TFormatSettings s = rtl::MakeFormatSettings(c.info);
    EXPECT_EQ(s.ShortDateFormat, c.shortDate) << c.info.DateFormat;
    EXPECT_EQ(s.DateSeparator, c.dateSeparator) << c.info.DateFormat;
    EXPECT_EQ(s.LongTimeFormat, c.longTime) << c.info.TimeFormat;
    EXPECT_EQ(s.TimeSeparator, c.timeSeparator) << c.info.TimeFormat;
    EXPECT_EQ(s.DecimalSeparator, c.decimalSeparator) << c.info.DecimalPoint;
  }
  const TFormatSettings withMarkers =
      rtl::MakeFormatSettings({"%Y/%m/%d", "%p%I:%M:%S", "", ".", kGozen, kGogo});
  EXPECT_EQ(withMarkers.TimeAMString, kGozen);
  EXPECT_EQ(withMarkers.TimePMString, kGogo);
}

// Windows gives its formats as pictures; they reach the same mapping in strftime form.
TEST(LocaleMapping, ReadsWindowsPicturesAsStrftimeFormats) {
  struct Case {
    std::string picture;
    std::string format;
  };
  // Letter case matters: M is a month and m a minute, H the 24-hour and h the 12-hour clock. A
  // single d, H or h becomes the blank-padded %e, %k or %l, while a single M becomes %m just as MM
  // does. Quoted text is copied without its quotes, two quotes together give one, and a literal
  // percent sign is doubled so that it does not start a field.
  const std::vector<Case> cases = {
      {"yyyy/MM/dd", "%Y/%m/%d"},
      {"M/d/yyyy", "%m/%e/%Y"},
      {"dd.MM.yy", "%d.%m.%y"},
      {"H:mm:ss", "%k:%M:%S"},
      {"HH:mm", "%H:%M"},
      {"tt h:mm:ss", "%p %l:%M:%S"},
      {"hh:mm:ss tt", "%I:%M:%S %p"},
      {"dddd, MMMM d, yyyy", "%a, %b %e, %Y"},
      {"yyyy'\x94\x4E'M'\x8C\x8E'd'\x93\xFA'", "%Y\x94\x4E%m\x8C\x8E%e\x93\xFA"},  // 年 月 日
      {"'100%' H", "100%% %k"},
      {"h''mm", "%l'%M"},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(rtl::StrftimeFormatOfPicture(c.picture), c.format) << c.picture;

  // A Japanese Windows with the 12-hour clock.
  const TFormatSettings s =
      rtl::MakeFormatSettings({rtl::StrftimeFormatOfPicture("yyyy/MM/dd"),
                               rtl::StrftimeFormatOfPicture("tt h:mm:ss"), "", ".", kGozen, kGogo});
  EXPECT_EQ(s.ShortDateFormat, "yyyy/MM/dd");
  EXPECT_EQ(s.LongTimeFormat, "AMPM h:nn:ss");
  EXPECT_EQ(s.TimeAMString, kGozen);
}

struct FormatCase {
  TFormatSettings settings;
  double value;
  std::string date;
  std::string time;
  std::string dateTime;
};

// The fraction counts forward from midnight even before day 0: -1.25 is day -1, 1899/12/29, at
// 06:00, not 18:00. A time that comes to midnight in whole seconds is left out of the combined
// text, as with 0.4 of a second past it, but TimeToStr still writes it. The days -693593 and
// 2958465 are the first and the last that can be written.
TEST_F(LocaleTest, FormatsDatesAndTimes) {
  const std::vector<FormatCase> cases = {
      {{}, 0, "1899/12/30", "00:00:00", "1899/12/30"},
      {{}, kJan1st2025, "2025/01/01", "00:00:00", "2025/01/01"},
      {{}, kJan1st2025 + 0.5, "2025/01/01", "12:00:00", "2025/01/01 12:00:00"},
      {{}, kJan1st2025 + 0.4 * kSecond, "2025/01/01", "00:00:00", "2025/01/01"},
      {{}, kJan1st2025 + 86399 * kSecond, "2025/01/01", "23:59:59", "2025/01/01 23:59:59"},
      {{}, -1.25, "1899/12/29", "06:00:00", "1899/12/29 06:00:00"},
      {{}, 2958465, "9999/12/31", "00:00:00", "9999/12/31"},
      {{}, -693593, "0001/01/01", "00:00:00", "0001/01/01"},
      {German(), 45351 + 3723 * kSecond, "29.02.2024", "01:02:03", "29.02.2024 01:02:03"},
      {American(), kJan1st2025, "1/1/2025", "12:00:00 AM", "1/1/2025"},
      {American(), kJan1st2025 + 0.5, "1/1/2025", "12:00:00 PM", "1/1/2025 12:00:00 PM"},
      {American(), kJan1st2025 + 0.75, "1/1/2025", "6:00:00 PM", "1/1/2025 6:00:00 PM"},
      {JapaneseTwelveHour(), 0.25, "1899/12/30", kGozen + " 6:00:00",
       "1899/12/30 " + kGozen + " 6:00:00"},
      {JapaneseTwelveHour(), 0.75, "1899/12/30", kGogo + " 6:00:00",
       "1899/12/30 " + kGogo + " 6:00:00"},
      {Finnish(), kJan1st2025 + 0.5, "1.1.2025", "12.00.00", "1.1.2025 12.00.00"},
  };
  for (const FormatCase& c : cases) {
    rtl::SetFormatSettings(c.settings);
    EXPECT_EQ(rtl::DateToStr(c.value), c.date) << c.value;
    EXPECT_EQ(rtl::TimeToStr(c.value), c.time) << c.value;
    EXPECT_EQ(rtl::DateTimeToStr(c.value), c.dateTime) << c.value;
  }
}

TEST_F(LocaleTest, RefusesValuesThatAreNoDate) {
  // The first two values lie one day beyond either end of the range. NaN needs its own case
  // because it compares false with both limits, so a test for too small or too large would let it
  // pass.
  for (double value : {2958466.0, -693594.0, 1e300, std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity()}) {
    EXPECT_THROW(rtl::DateToStr(value), std::out_of_range) << value;
    EXPECT_THROW(rtl::DateTimeToStr(value), std::out_of_range) << value;
  }
}

TEST_F(LocaleTest, DatesAndTimesReadBackUnderEverySetting) {
  const std::vector<TFormatSettings> settings = {
      {}, German(), American(), JapaneseTwelveHour(), Finnish()};
  // The last two are noon of the first day and the last second of the last day. For a negative day
  // the fraction is subtracted, so -693593.5 is still a valid value although it is below -693593.
  const std::vector<double> values = {0,
                                      kJan1st2025,
                                      kJan1st2025 + 0.5,
                                      kJan1st2025 + 3723 * kSecond,
                                      45351 + 86399 * kSecond,
                                      -1.25,
                                      -693593 - 43200 * kSecond,
                                      2958465 + 86399 * kSecond};
  for (const TFormatSettings& s : settings) {
    rtl::SetFormatSettings(s);
    for (double value : values) {
      // Splits the value the way it is stored: -1.25 is day -1 and time 0.25. std::floor would
      // give day -2 and time 0.75 instead.
      const double date = std::trunc(value);
      const double time = std::fabs(value - date);
      const std::string text = rtl::DateTimeToStr(value);
      ASSERT_TRUE(rtl::TryStrToDateTime(text).has_value()) << text;
      // The tolerance of 1e-9 days is under a tenth of a millisecond: it absorbs the rounding of
      // the fraction but would show an error of one second.
      EXPECT_NEAR(*rtl::TryStrToDateTime(text), value, 1e-9) << text;
      EXPECT_EQ(rtl::TryStrToDate(rtl::DateToStr(value)), date) << text;
      ASSERT_TRUE(rtl::TryStrToTime(rtl::TimeToStr(value)).has_value()) << text;
      EXPECT_NEAR(*rtl::TryStrToTime(rtl::TimeToStr(value)), time, 1e-9) << text;
    }
  }
}

// Month comes first in the American settings, so 01/02/2025 is January 2nd. The marker may stand
// on either side of the time, in either case and without a space, and an hour without one is read
// on the 24-hour clock. 12:00AM is midnight, so it adds nothing to the day. The English markers
// are understood even where the settings have their own.
TEST_F(LocaleTest, ReadsDatesAndTimesLeniently) {
  rtl::SetFormatSettings(American());
  EXPECT_EQ(rtl::TryStrToDate("  01/02/2025  "), kJan1st2025 + 1);
  EXPECT_EQ(rtl::TryStrToTime("6:00 pm"), 0.75);
  EXPECT_EQ(rtl::TryStrToTime("AM 6:00:00"), 0.25);
  EXPECT_EQ(rtl::TryStrToTime("18:00:00"), 0.75);
  EXPECT_EQ(rtl::TryStrToDateTime("1/1/2025   12:00AM"), kJan1st2025);
  rtl::SetFormatSettings(JapaneseTwelveHour());
  EXPECT_EQ(rtl::TryStrToTime(kGogo + "6:00"), 0.75);
  EXPECT_EQ(rtl::TryStrToTime("6:00 PM"), 0.75);
}

TEST_F(LocaleTest, TwoDigitYearsLieWithinFiftyYearsOfNow) {
  TFormatSettings s;
  s.ShortDateFormat = "yy/MM/dd";
  rtl::SetFormatSettings(s);
  namespace chrono = std::chrono;
  const chrono::year_month_day today{chrono::floor<chrono::days>(chrono::system_clock::now())};
  const int now = static_cast<int>(today.year());
  // The years from now - 50 to now + 49 are a hundred, so each pair of digits means exactly one of
  // them. Both ends are tried.
  for (int year : {now + 10, now + 49, now - 50, now - 1}) {
    // Adding 100 keeps the leading zero: 2005 gives 105 and then "05".
    const std::string twoDigits = std::to_string(year % 100 + 100).substr(1);
    const auto value = rtl::TryStrToDate(twoDigits + "/03/01");
    ASSERT_TRUE(value.has_value()) << year;
    EXPECT_EQ(rtl::DateToStr(*value), twoDigits + "/03/01");
    // Four digits show which century was chosen, which the two-digit text above cannot. The short
    // form is set again below for the next year.
    s.ShortDateFormat = "yyyy/MM/dd";
    rtl::SetFormatSettings(s);
    EXPECT_EQ(rtl::DateToStr(*value), std::to_string(year) + "/03/01") << year;
    s.ShortDateFormat = "yy/MM/dd";
    rtl::SetFormatSettings(s);
  }
}

// Fields must be in range, complete and joined by the separator in force, with nothing left over.
// A marker demands an hour from 1 to 12, so both 13:00 PM and 0:00 AM are refused, and a date and
// its time need a space between them.
TEST_F(LocaleTest, RefusesTextThatIsNoDateOrTime) {
  rtl::SetFormatSettings({});
  for (const char* text : {"", " ", "2025/13/01", "2025/02/29", "2025/00/10", "2025/01/32",
                           "0000/01/01", "2025-01-01", "2025/01", "2025/01/01x", "12345/01/01",
                           "2025/001/01", "2025/01/01 10:00:00", "2025 /01/01", "yesterday"})
    EXPECT_EQ(rtl::TryStrToDate(text), std::nullopt) << text;
  for (const char* text : {"", "24:00:00", "12:60", "10:00:60", "10", "10:", "10:00:", "-1:00",
                           "10:00:00 XM", "13:00 PM", "0:00 AM", "10.00.00", "100:00"})
    EXPECT_EQ(rtl::TryStrToTime(text), std::nullopt) << text;
  for (const char* text :
       {"2025/01/01 25:00:00", "2025/01/0110:00", "10:00:00", "2025/01/01 10:00:00 x"})
    EXPECT_EQ(rtl::TryStrToDateTime(text), std::nullopt) << text;
  // The counterpart of 2025/02/29 above: 2024 is a leap year, so the same day exists.
  EXPECT_EQ(rtl::TryStrToDate("2024/02/29"), 45351);
}

TEST_F(LocaleTest, FormatsFloatsWithFifteenDigits) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<std::pair<double, std::string>> cases = {
      {1.5, "1.5"},
      {0.1, "0.1"},
      {-2.25, "-2.25"},
      {100, "100"},
      {0, "0"},
      {-0.0, "0"},
      {1e20, "1E20"},
      {1.5e20, "1.5E20"},
      {-1.5e20, "-1.5E20"},
      {1e15, "1E15"},
      {999999999999999, "999999999999999"},
      {123456789012345.6, "123456789012346"},
      {0.0001, "0.0001"},
      {0.00001, "1E-5"},
      {1.25e-7, "1.25E-7"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {0.99999999999999999, "1"},
      {std::numeric_limits<double>::max(), "1.79769313486232E308"},
      {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
      {nan, "NAN"},
      {inf, "INF"},
      {-inf, "-INF"},
  };
  rtl::SetFormatSettings({});
  for (const auto& [value, text] : cases) EXPECT_EQ(rtl::FloatToStr(value), text) << text;
  rtl::SetFormatSettings(German());
  EXPECT_EQ(rtl::FloatToStr(1.5), "1,5");
  EXPECT_EQ(rtl::FloatToStr(-1.5e20), "-1,5E20");
  EXPECT_EQ(rtl::FloatToStr(0.0001), "0,0001");
}

// The comparison is exact, which holds because each value has at most fifteen significant digits,
// and a double returns such a number unchanged. A value like 1.0 / 3 would lose digits in the text
// and does not belong in this list.
TEST_F(LocaleTest, FloatsReadBack) {
  const std::vector<double> values = {1.5,
                                      0.1,
                                      -2.25,
                                      100,
                                      0,
                                      1e20,
                                      -1.5e20,
                                      1e15,
                                      1e-5,
                                      1.25e-7,
                                      0.0001,
                                      3e-300,
                                      1e300,
                                      12345678.9012345,
                                      999999999999999,
                                      -0.000123};
  for (const TFormatSettings& s : {TFormatSettings{}, German()}) {
    rtl::SetFormatSettings(s);
    for (double value : values) {
      const std::string text = rtl::FloatToStr(value);
      EXPECT_EQ(rtl::TryStrToFloat(text), value) << text;
    }
  }
  // NaN is unequal even to itself, so EXPECT_EQ could not check it.
  EXPECT_TRUE(std::isnan(*rtl::TryStrToFloat("NAN")));
  EXPECT_EQ(rtl::TryStrToFloat("-INF"), -std::numeric_limits<double>::infinity());
}

TEST_F(LocaleTest, ReadsFloatsInTheUsersFormatOnly) {
  rtl::SetFormatSettings({});
  // Spaces around the number are skipped, though the refused "1\t" shows that a tab is not. Digits
  // may be missing on one side of the point, but not on both.
  const std::vector<std::pair<std::string, double>> good = {
      {"1.5", 1.5},   {" 1.5 ", 1.5},     {"+1.5", 1.5}, {"-1.5", -1.5}, {"1e3", 1000},
      {"1E+3", 1000}, {"1.5E-7", 1.5e-7}, {".5", 0.5},   {"5.", 5},      {"007", 7}};
  for (const auto& [text, value] : good) EXPECT_EQ(rtl::TryStrToFloat(text), value) << text;
  // Several of these, such as "0x10", "INFINITY" and "1\t", have a beginning that strtod would
  // accept. "1e400" is well formed but beyond the range of a double, and is refused rather than
  // read as infinity.
  for (const char* text : {"", " ", "-", ".", "e5", "1e", "1e+", "1.2.3", "1 000", "1,5", "0x10",
                           "1e400", "--1", "1.5x", "INFINITY", "1\t"})
    EXPECT_EQ(rtl::TryStrToFloat(text), std::nullopt) << text;
  rtl::SetFormatSettings(German());
  EXPECT_EQ(rtl::TryStrToFloat("1,5"), 1.5);
  // With a comma as the decimal separator the point has no meaning left; it is not skipped as a
  // thousands separator, which would give 15.
  EXPECT_EQ(rtl::TryStrToFloat("1.5"), std::nullopt);
}

}  // namespace
