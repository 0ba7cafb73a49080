// The user's locale settings for dates, times and numbers, and the conversions that use them.
//
// Read once from the environment's locale (LC_TIME, LC_NUMERIC); tests replace them.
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

// The settings in force: read from the environment at the first call.
const TFormatSettings& FormatSettings();
// Replaces the settings in force (tests).
void SetFormatSettings(const TFormatSettings& settings);

std::string DateToStr(TDateTime value);
std::string TimeToStr(TDateTime value);
std::string DateTimeToStr(TDateTime value);
// General number format, up to 15 significant digits, the user's decimal separator.
std::string FloatToStr(double value);

// nullopt is the conversion error: the text is not a date, time or number in the user's format.
std::optional<TDateTime> TryStrToDate(std::string_view text);
std::optional<TDateTime> TryStrToTime(std::string_view text);
std::optional<TDateTime> TryStrToDateTime(std::string_view text);
std::optional<double> TryStrToFloat(std::string_view text);

}  // namespace rtl
