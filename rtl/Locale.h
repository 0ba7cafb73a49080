// The user's locale settings for dates, times and numbers, and the conversions that use them.
//
// Read once from the user's locale; tests replace them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rtl {

// Days since 30 December 1899 in the integral part, the time of day as the fraction.
using TDateTime = double;

struct TFormatSettings {
  char DecimalSeparator = '.';
  char DateSeparator = '/';
  char TimeSeparator = ':';
  // Order and width of the short date: 'y' 'M' 'd' letters with the separator written as '/'.
  std::string ShortDateFormat = "yyyy/MM/dd";
  // Long time: "hh:nn:ss" style; "h" without a leading zero; "AMPM" where a 12-hour clock is used.
  std::string LongTimeFormat = "hh:nn:ss";
  std::string TimeAMString = "AM";
  std::string TimePMString = "PM";
};

// What the C library tells of a locale (nl_langinfo), in code page 932 or ASCII.
struct TLocaleInfo {
  std::string DateFormat;      // D_FMT, e.g. "%d.%m.%Y"
  std::string TimeFormat;      // T_FMT, e.g. "%H:%M:%S" or "%r"
  std::string TimeFormatAmPm;  // T_FMT_AMPM, what "%r" stands for
  std::string DecimalPoint;    // RADIXCHAR
  std::string AmString;        // AM_STR
  std::string PmString;        // PM_STR

  bool operator==(const TLocaleInfo&) const = default;
};

// Maps a locale onto the settings: the order and widths of the date fields, the first separator
// between them (when it is one ASCII punctuation character, "/" otherwise: "%Y年%m月%d日" gives
// "yyyy/MM/dd"), the 12- or 24-hour clock and where its marker stands. Seconds are always part of
// the long time. A format with fields that have no counterpart (month names, weekdays) keeps the
// default for that format; a decimal point of more than one byte keeps ".".
TFormatSettings MakeFormatSettings(const TLocaleInfo& info);

// The settings the user's locale gives: on POSIX systems the environment's locale (LC_TIME,
// LC_NUMERIC), on Windows the user's default locale. The "C" and "POSIX" locales give the
// defaults of TFormatSettings.
TFormatSettings SystemFormatSettings();

// Windows describes a format as a picture ("yyyy/MM/dd", "H:mm:ss", "tt h:mm:ss", quoted text
// as 'text'); the same format in the strftime form that MakeFormatSettings reads.
std::string StrftimeFormatOfPicture(std::string_view picture);

// The settings in force: read with SystemFormatSettings at the first call.
const TFormatSettings& FormatSettings();
// Replaces the settings in force (tests). Not to be called while another thread converts.
void SetFormatSettings(const TFormatSettings& settings);

// Dates and times. The short date format gives the fields and their widths ("yy" writes the last
// two digits of the year); the time is written with seconds, without milliseconds. A value whose
// date lies outside the years 1 to 9999, or that is not finite, throws std::out_of_range.
std::string DateToStr(TDateTime value);
std::string TimeToStr(TDateTime value);
// The date alone when the time of day is 00:00:00, else the date, a blank and the time.
std::string DateTimeToStr(TDateTime value);
// General number format: up to 15 significant digits without trailing zeros, the user's decimal
// separator; an exponent ("1.5E20", "1E-7") once the number has more than 15 integral digits or
// is below 0.0001. Not finite: "NAN", "INF", "-INF".
std::string FloatToStr(double value);

// nullopt is the conversion error: the text is not a date, time or number in the user's format.
// Blanks may stand before and after. A date is three numbers in the order of the short date
// format, joined by the date separator; a year of one or two digits lies within 50 years of the
// current one. A time is hours and minutes, optionally seconds, joined by the time separator, with
// the AM or PM marker (the locale's or the English one, any letter case) before or after it. A
// date-time is a date, optionally followed by a blank and a time. A number is an optional sign,
// digits with at most one decimal separator, and an optional exponent ("E", a sign, digits).
std::optional<TDateTime> TryStrToDate(std::string_view text);
std::optional<TDateTime> TryStrToTime(std::string_view text);
std::optional<TDateTime> TryStrToDateTime(std::string_view text);
std::optional<double> TryStrToFloat(std::string_view text);

}  // namespace rtl
