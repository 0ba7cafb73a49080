/*
 * Converts date-times and numbers to the user's text and back, guided by one settings object that
 * Current holds. MakeFormatSettings derives settings from strftime formats, which Tokenize splits
 * into fields and literal text; StrftimeFormatOfPicture first brings a Windows picture into that
 * form. To write a date or time, Split rounds the value to milliseconds and Format lays out the
 * fields. To read one, Whole runs a scan function over the text, and Combine builds the value.
 * Settings are looked up during each conversion, so a replacement takes effect from the next call.
 */
#include "rtl/Locale.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace rtl {

namespace {

namespace chrono = std::chrono;

constexpr std::size_t npos = std::string_view::npos;
constexpr std::int64_t kMsPerDay = 86400000;
// 31 December 9999 is day 2958465; anything beyond is no date.
constexpr double kMaxDays = 2958466.0;

bool IsAsciiPunct(char c) {
  return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
         (c >= '{' && c <= '~');
}

// ----- Reading the locale

struct Token {
  char conversion = 0;  // 0 for literal text
  std::string literal;
};

// Splits a strftime format into conversions and the literal text between them, with the
// composite conversions written out. Flags, widths and the E and O modifiers are passed over.
std::vector<Token> Tokenize(std::string_view format, std::string_view ampmFormat, int depth = 0) {
  std::vector<Token> tokens;
  // Joins neighbouring literal characters into one token, so "%d. %m" yields the single literal ".
  // " between its fields.
  auto literal = [&tokens](char c) {
    if (tokens.empty() || tokens.back().conversion != 0) tokens.push_back({});
    tokens.back().literal.push_back(c);
  };
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 == format.size()) {
      literal(format[i]);
      continue;
    }
    ++i;
    // The bound stops the skip at the last character, so format[i] stays valid when a format ends
    // in a flag. "%-d" is read as "%d".
    while (i + 1 < format.size() && std::string_view("-_0^#EO123456789").find(format[i]) != npos)
      ++i;
    const char c = format[i];
    std::string_view expansion;
    switch (c) {
      case '%':
        literal('%');
        continue;
      case 'n':
        literal('\n');
        continue;
      case 't':
        literal('\t');
        continue;
      case 'D':
        expansion = "%m/%d/%y";
        break;
      case 'F':
        expansion = "%Y-%m-%d";
        break;
      case 'T':
        expansion = "%H:%M:%S";
        break;
      case 'R':
        expansion = "%H:%M";
        break;
      case 'r':
        expansion = ampmFormat.empty() ? "%I:%M:%S %p" : ampmFormat;
        break;
      default:
        tokens.push_back({c, {}});
        continue;
    }
    // An %r inside ampmFormat expands to the fixed format passed here, which holds only simple
    // conversions, so the recursion ends even if a locale defines %r by itself.
    if (depth < 2) {
      for (Token& t : Tokenize(expansion, "%I:%M:%S %p", depth + 1)) tokens.push_back(std::move(t));
    }
  }
  return tokens;
}

// The first separator between two fields: one ASCII punctuation character once blanks are
// trimmed, or the fallback.
char SeparatorOf(const std::string& literal, char fallback) {
  // ". " becomes "." here. A multi-byte character leaves more than one byte and an empty or blank
  // literal leaves none, so both give the fallback.
  std::string trimmed;
  for (char c : literal)
    if (c != ' ') trimmed.push_back(c);
  return trimmed.size() == 1 && IsAsciiPunct(trimmed[0]) ? trimmed[0] : fallback;
}

// Returns false with settings untouched when the format can't be mapped, so MakeFormatSettings can
// ignore the result and keep the defaults. "%d.%m.%Y" gives "dd/MM/yyyy" with '.' as the
// separator.
bool MapDateFormat(std::string_view format, TFormatSettings& settings) {
  std::vector<std::string> fields;
  std::string kinds;
  std::string firstSeparator;
  for (const Token& t : Tokenize(format, {})) {
    if (t.conversion == 0) {
      if (fields.size() == 1 && firstSeparator.empty()) firstSeparator = t.literal;
      continue;
    }
    switch (t.conversion) {
      case 'Y':
        fields.emplace_back("yyyy");
        kinds += 'y';
        break;
      case 'y':
        fields.emplace_back("yy");
        kinds += 'y';
        break;
      case 'm':
        fields.emplace_back("MM");
        kinds += 'M';
        break;
      case 'd':
        fields.emplace_back("dd");
        kinds += 'd';
        break;
      case 'e':
        fields.emplace_back("d");
        kinds += 'd';
        break;
      default:
        return false;  // month names, weekdays, eras: nothing to map them onto
    }
  }
  std::string sorted = kinds;
  // After sorting, one comparison checks that day, month and year each occur exactly once; upper
  // case sorts first, hence "Mdy". It also guarantees the three elements of fields read below.
  std::sort(sorted.begin(), sorted.end());
  if (sorted != "Mdy") return false;
  settings.ShortDateFormat = fields[0] + "/" + fields[1] + "/" + fields[2];
  settings.DateSeparator = SeparatorOf(firstSeparator, '/');
  return true;
}

// Like MapDateFormat, writes to settings only once the whole format is accepted. "%p %I:%M:%S"
// gives "AMPM hh:nn:ss", and "%H:%M" gives "hh:nn:ss".
bool MapTimeFormat(std::string_view format, std::string_view ampmFormat,
                   TFormatSettings& settings) {
  std::string hours;
  bool twelveHour = false;
  bool minutes = false;
  bool markerFirst = false;
  bool marker = false;
  std::string firstSeparator;
  for (const Token& t : Tokenize(format, ampmFormat)) {
    if (t.conversion == 0) {
      if (!hours.empty() && !minutes && firstSeparator.empty()) firstSeparator = t.literal;
      continue;
    }
    switch (t.conversion) {
      case 'H':
        hours = "hh";
        break;
      case 'k':
        hours = "h";
        break;
      case 'I':
        hours = "hh";
        twelveHour = true;
        break;
      case 'l':
        hours = "h";
        twelveHour = true;
        break;
      case 'M':
        minutes = true;
        break;
      case 'S':
        break;  // seconds are always written
      case 'p':
      case 'P':
        marker = true;
        markerFirst = hours.empty();
        break;
      default:
        return false;
    }
  }
  if (hours.empty() || !minutes) return false;
  std::string layout = hours + ":nn:ss";
  // A 12-hour format without a marker still gets one at the end, since otherwise 1:00 and 13:00
  // would be written alike. A marker in a 24-hour format is dropped.
  if (twelveHour) layout = marker && markerFirst ? "AMPM " + layout : layout + " AMPM";
  settings.LongTimeFormat = layout;
  settings.TimeSeparator = SeparatorOf(firstSeparator, ':');
  return true;
}

// The settings are created on first use, so even a first call to SetFormatSettings reads the
// system's before overwriting them. Callers get the live object, not a copy.
TFormatSettings& Current() {
  static TFormatSettings settings = SystemFormatSettings();
  return settings;
}

// ----- Dates and times

// The date-time value's integral part counts days (negative before the epoch); its fraction is
// the time of day also for negative values: -1.25 is 29 December 1899, 06:00.
struct DateTimeParts {
  chrono::year_month_day date;
  std::int64_t msOfDay = 0;
};

constexpr chrono::sys_days kEpoch = chrono::sys_days{chrono::year{1899} / 12 / 30};

DateTimeParts Split(TDateTime value) {
  // This check must precede llround, which has no defined result for huge or non-finite input. Its
  // range is wider than the calendar; the year check below sets the exact limits.
  if (!std::isfinite(value) || std::fabs(value) >= kMaxDays + 1)
    throw std::out_of_range("Invalid date-time value: " + std::to_string(value));
  // Rounding before the split lets a time just short of midnight carry into the day: 1.9999999999
  // becomes 172800000 ms, which is day 2 at 00:00:00.
  const std::int64_t total = std::llround(std::fabs(value) * static_cast<double>(kMsPerDay));
  std::int64_t days = total / kMsPerDay;
  if (value < 0) days = -days;
  DateTimeParts parts{chrono::year_month_day{kEpoch + chrono::days{days}}, total % kMsPerDay};
  const int year = static_cast<int>(parts.date.year());
  if (year < 1 || year > 9999)
    throw std::out_of_range("Invalid date-time value: " + std::to_string(value));
  return parts;
}

// The inverse of Split: before the epoch the time is subtracted, so day -1 with 21600000 ms gives
// -1.25, not -0.75.
TDateTime Combine(std::int64_t days, std::int64_t msOfDay) {
  const double time = static_cast<double>(msOfDay) / static_cast<double>(kMsPerDay);
  return static_cast<double>(days) + (days < 0 ? -time : time);
}

std::string Padded(int value, std::size_t width) {
  std::string digits = std::to_string(value);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

// The result is a reference, so the fallback for an empty marker is a static and not a temporary.
const std::string& AmString(const TFormatSettings& s) {
  static const std::string am = "AM";
  return s.TimeAMString.empty() ? am : s.TimeAMString;
}

const std::string& PmString(const TFormatSettings& s) {
  static const std::string pm = "PM";
  return s.TimePMString.empty() ? pm : s.TimePMString;
}

// Writes a "yyyy/MM/dd" or "hh:nn:ss AMPM" style format: a run of one field letter is the field,
// two letters (four for the year) a zero-padded field; "/" and ":" are the separators.
std::string Format(std::string_view format, const DateTimeParts& parts) {
  const TFormatSettings& s = Current();
  const bool twelveHour = format.find("AMPM") != npos;
  const int year = static_cast<int>(parts.date.year());
  const int hour = static_cast<int>(parts.msOfDay / 3600000);
  std::string out;
  for (std::size_t i = 0; i < format.size();) {
    // Tested ahead of the field letters; otherwise each M of the marker would be written as the
    // month.
    if (format.substr(i, 4) == "AMPM") {
      out += hour < 12 ? AmString(s) : PmString(s);
      i += 4;
      continue;
    }
    const char c = format[i];
    std::size_t run = 1;
    while (i + run < format.size() && format[i + run] == c) ++run;
    auto field = [&](int value) { out += run >= 2 ? Padded(value, 2) : std::to_string(value); };
    switch (c) {
      case 'y':
        // One or two letters both give two digits, so 2005 becomes "05"; three or more give four,
        // so the year 5 becomes "0005".
        out += run >= 3 ? Padded(year, 4) : Padded(year % 100, 2);
        break;
      case 'M':
        field(static_cast<int>(static_cast<unsigned>(parts.date.month())));
        break;
      case 'd':
        field(static_cast<int>(static_cast<unsigned>(parts.date.day())));
        break;
      case 'h':
        // On the 12-hour clock hours 0 and 12 are both written as 12, and 13 as 1.
        field(twelveHour ? (hour % 12 == 0 ? 12 : hour % 12) : hour);
        break;
      case 'n':
        field(static_cast<int>(parts.msOfDay / 60000 % 60));
        break;
      case 's':
        field(static_cast<int>(parts.msOfDay / 1000 % 60));
        break;
      case '/':
        out.append(run, s.DateSeparator);
        break;
      case ':':
        out.append(run, s.TimeSeparator);
        break;
      default:
        out.append(run, c);
        break;
    }
    i += run;
  }
  return out;
}

// A cursor over text it doesn't own, so the text must outlive it. Copying a Scanner saves the
// position, which is how callers look ahead. A failed Number may already have moved the cursor, so
// its callers then abandon the scan.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ == text_.size(); }
  // Passes over blanks; true when there was at least one.
  bool SkipBlanks() {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
    return pos_ > start;
  }
  bool Take(char c) {
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  // One to maxDigits decimal digits.
  std::optional<int> Number(std::size_t maxDigits, std::size_t* digitCount = nullptr) {
    std::size_t count = 0;
    int value = 0;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
      // One digit too many is a failure, not the start of the next item: Number(2) refuses "123"
      // and doesn't read it as 12.
      if (++count > maxDigits) return std::nullopt;
      value = value * 10 + (text_[pos_++] - '0');
    }
    if (count == 0) return std::nullopt;
    if (digitCount) *digitCount = count;
    return value;
  }
  // An AM or PM marker: the locale's exactly, or an ASCII one in any letter case.
  bool TakeMarker(std::string_view marker) {
    if (marker.empty() || text_.size() - pos_ < marker.size()) return false;
    const std::string_view here = text_.substr(pos_, marker.size());
    // Letter case is folded only for pure ASCII markers. In code page 932 the second byte of a
    // character can equal an ASCII letter, and folding it could match a different character.
    const bool ascii = std::all_of(marker.begin(), marker.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    const bool equal = ascii ? std::equal(here.begin(), here.end(), marker.begin(),
                                          [&](char a, char b) { return lower(a) == lower(b); })
                             : here == marker;
    if (equal) pos_ += marker.size();
    return equal;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// Picks the one year with these last digits from now - 50 to now + 49, a window of exactly 100
// years. If the current year, taken in UTC, is 2030, then 79 gives 2079 and 80 gives 1980.
int YearNearNow(int twoDigitYear) {
  const chrono::year_month_day today{chrono::floor<chrono::days>(chrono::system_clock::now())};
  const int now = static_cast<int>(today.year());
  int year = now - now % 100 + twoDigitYear;
  if (year > now + 49) year -= 100;
  if (year < now - 50) year += 100;
  return year;
}

// Days since the epoch of a date in the short date format's field order.
std::optional<std::int64_t> ScanDate(Scanner& scan) {
  const TFormatSettings& s = Current();
  std::string order;
  // Keeps the first occurrence of each field letter: "dd/MM/yyyy" gives "dMy". A format without
  // all three falls back to year, month, day.
  for (char c : s.ShortDateFormat)
    if ((c == 'y' || c == 'M' || c == 'd') && order.find(c) == npos) order += c;
  if (order.size() != 3) order = "yMd";
  int year = 0;
  unsigned month = 0;
  unsigned day = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    if (i > 0 && !scan.Take(s.DateSeparator)) return std::nullopt;
    std::size_t digits = 0;
    const std::optional<int> n = scan.Number(order[i] == 'y' ? 4 : 2, &digits);
    if (!n) return std::nullopt;
    // The digit count decides, not the value: "05" is a year near the current one, "0005" is the
    // year 5.
    if (order[i] == 'y') year = digits <= 2 ? YearNearNow(*n) : *n;
    if (order[i] == 'M') month = static_cast<unsigned>(*n);
    if (order[i] == 'd') day = static_cast<unsigned>(*n);
  }
  const chrono::year_month_day date{chrono::year{year}, chrono::month{month}, chrono::day{day}};
  // ok() refuses days the month doesn't have, such as 30 February, which the conversion to
  // sys_days below would carry into the next month.
  if (year < 1 || year > 9999 || !date.ok()) return std::nullopt;
  return (chrono::sys_days{date} - kEpoch).count();
}

bool TakeAnyMarker(Scanner& scan, bool& pm) {
  const TFormatSettings& s = Current();
  if (scan.TakeMarker(AmString(s)) || scan.TakeMarker("AM")) {
    pm = false;
    return true;
  }
  if (scan.TakeMarker(PmString(s)) || scan.TakeMarker("PM")) {
    pm = true;
    return true;
  }
  return false;
}

// Milliseconds of the day of a time.
std::optional<std::int64_t> ScanTime(Scanner& scan) {
  const char separator = Current().TimeSeparator;
  bool pm = false;
  bool marker = TakeAnyMarker(scan, pm);
  if (marker) scan.SkipBlanks();
  const std::optional<int> hours = scan.Number(2);
  if (!hours || !scan.Take(separator)) return std::nullopt;
  const std::optional<int> minutes = scan.Number(2);
  if (!minutes) return std::nullopt;
  // Starts at 0 because seconds are optional, but a second separator commits to them: "12:30" is a
  // time and "12:30:" is not.
  std::optional<int> seconds = 0;
  if (scan.Take(separator)) seconds = scan.Number(2);
  if (!seconds || *minutes > 59 || *seconds > 59) return std::nullopt;
  if (!marker) {
    // The copy lets blanks be consumed only if a marker follows them. After a leading marker no
    // second one is looked for, so Whole rejects "AM 1:00 PM".
    Scanner lookahead = scan;
    lookahead.SkipBlanks();
    if (TakeAnyMarker(lookahead, pm)) {
      marker = true;
      scan = lookahead;
    }
  }
  int hour = *hours;
  if (marker) {
    if (hour < 1 || hour > 12) return std::nullopt;
    // 12 AM becomes 0, 12 PM stays 12 and 1 PM becomes 13.
    hour = hour % 12 + (pm ? 12 : 0);
  } else if (hour > 23) {
    return std::nullopt;
  }
  return ((static_cast<std::int64_t>(hour) * 60 + *minutes) * 60 + *seconds) * 1000;
}

// Runs one scan function over the entire text: blanks may surround what it reads, and anything
// else left over gives nullopt. The scan functions therefore needn't check what follows them.
template <typename Result, typename Parse>
std::optional<Result> Whole(std::string_view text, Parse parse) {
  Scanner scan(text);
  scan.SkipBlanks();
  std::optional<Result> result = parse(scan);
  if (!result) return std::nullopt;
  scan.SkipBlanks();
  if (!scan.AtEnd()) return std::nullopt;
  return result;
}

}  // namespace

// ----- Windows pictures

std::string StrftimeFormatOfPicture(std::string_view picture) {
  std::string format;
  // Letters are taken in runs because the run length picks the conversion: "tt h:mm:ss" gives "%p
  // %l:%M:%S". Case matters: M is the month, m the minutes.
  for (std::size_t i = 0; i < picture.size();) {
    const char c = picture[i];
    if (c == '\'') {
      // Quoted literal text; two quotes in a row stand for one.
      const std::size_t end = picture.find('\'', i + 1);
      const std::string_view text = picture.substr(i + 1, end == npos ? npos : end - i - 1);
      if (text.empty() && end != npos) format += '\'';
      for (char t : text) format += t == '%' ? std::string("%%") : std::string(1, t);
      i = end == npos ? picture.size() : end + 1;
      continue;
    }
    std::size_t run = 1;
    while (i + run < picture.size() && picture[i + run] == c) ++run;
    std::string_view conversion;
    switch (c) {
      case 'y':
        conversion = run >= 3 ? "%Y" : "%y";
        break;
      case 'M':
        // Three or more letters mean a month name, and MapDateFormat refuses %b, so such a picture
        // ends up with the default date format.
        conversion = run >= 3 ? "%b" : "%m";
        break;
      case 'd':
        conversion = run >= 3 ? "%a" : (run == 2 ? "%d" : "%e");
        break;
      case 'H':
        conversion = run >= 2 ? "%H" : "%k";
        break;
      case 'h':
        conversion = run >= 2 ? "%I" : "%l";
        break;
      case 'm':
        conversion = "%M";
        break;
      case 's':
        conversion = "%S";
        break;
      case 't':
        conversion = "%p";
        break;
      case 'g':
        conversion = "%EC";  // the era: nothing to map it onto
        break;
      default:
        for (std::size_t k = 0; k < run; ++k) format += c == '%' ? "%%" : std::string(1, c);
        i += run;
        continue;
    }
    format += conversion;
    i += run;
  }
  return format;
}

// ----- Settings

TFormatSettings MakeFormatSettings(const TLocaleInfo& info) {
  TFormatSettings settings;
  MapDateFormat(info.DateFormat, settings);
  MapTimeFormat(info.TimeFormat, info.TimeFormatAmPm, settings);
  if (info.DecimalPoint.size() == 1) settings.DecimalSeparator = info.DecimalPoint[0];
  if (!info.AmString.empty()) settings.TimeAMString = info.AmString;
  if (!info.PmString.empty()) settings.TimePMString = info.PmString;
  return settings;
}

const TFormatSettings& FormatSettings() {
  return Current();
}

void SetFormatSettings(const TFormatSettings& settings) {
  Current() = settings;
}

// ----- Formatting

std::string DateToStr(TDateTime value) {
  return Format(Current().ShortDateFormat, Split(value));
}

std::string TimeToStr(TDateTime value) {
  return Format(Current().LongTimeFormat, Split(value));
}

std::string DateTimeToStr(TDateTime value) {
  const DateTimeParts parts = Split(value);
  std::string text = Format(Current().ShortDateFormat, parts);
  // Milliseconds aren't written, so a time of day below one second counts as midnight: 999 ms
  // leaves the date alone.
  if (parts.msOfDay / 1000 != 0) text += " " + Format(Current().LongTimeFormat, parts);
  return text;
}

std::string FloatToStr(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  // Also catches negative zero, which would otherwise be written "-0".
  if (value == 0) return "0";
  // 15 significant digits, rounded once; std::to_chars ignores the process locale.
  char buffer[40];
  // Precision 14 means one digit before the point and 14 after it. The exponent is later read from
  // this rounded text, so a carry is included: 999999999999999.9 becomes 1.00000000000000e+15 and
  // is written "1E15".
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
  const std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const bool negative = scientific[0] == '-';
  const std::size_t mantissaStart = negative ? 1 : 0;
  const std::size_t e = scientific.find('e');
  std::string digits;
  for (char c : scientific.substr(mantissaStart, e - mantissaStart))
    if (c != '.') digits.push_back(c);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int exponent = std::atoi(std::string(scientific.substr(e + 1)).c_str());

  const char separator = Current().DecimalSeparator;
  std::string text = negative ? "-" : "";
  if (exponent >= 15 || exponent < -4) {
    text += digits[0];
    if (digits.size() > 1) text += separator + digits.substr(1);
    text += "E" + std::to_string(exponent);
  } else if (exponent >= 0) {
    // The exponent plus one is the number of digits before the separator: 1200 has digits "12" and
    // exponent 3, so two zeros are appended; 1234.5 is split after its fourth digit.
    const auto integral = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= integral) {
      text += digits + std::string(integral - digits.size(), '0');
    } else {
      text += digits.substr(0, integral) + separator + digits.substr(integral);
    }
  } else {
    // The std::string is needed because "0" + separator would be pointer arithmetic. For 0.00012
    // the exponent is -4, so three zeros precede "12".
    text += std::string("0") + separator +
            std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  return text;
}

// ----- Parsing

std::optional<TDateTime> TryStrToDate(std::string_view text) {
  const auto days = Whole<std::int64_t>(text, ScanDate);
  if (!days) return std::nullopt;
  return Combine(*days, 0);
}

std::optional<TDateTime> TryStrToTime(std::string_view text) {
  const auto ms = Whole<std::int64_t>(text, ScanTime);
  if (!ms) return std::nullopt;
  return Combine(0, *ms);
}

std::optional<TDateTime> TryStrToDateTime(std::string_view text) {
  return Whole<TDateTime>(text, [](Scanner& scan) -> std::optional<TDateTime> {
    const std::optional<std::int64_t> days = ScanDate(scan);
    if (!days) return std::nullopt;
    Scanner afterDate = scan;
    // Only blanks after the date mean midnight, and text that follows it directly is left for
    // Whole to reject. After a blank and more text, a valid time must follow.
    if (!scan.SkipBlanks() || scan.AtEnd()) {
      scan = afterDate;
      return Combine(*days, 0);
    }
    const std::optional<std::int64_t> ms = ScanTime(scan);
    if (!ms) return std::nullopt;
    return Combine(*days, *ms);
  });
}

std::optional<double> TryStrToFloat(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::size_t end = text.size();
  while (end > i && text[end - 1] == ' ') --end;
  const std::string_view body = text.substr(i, end - i);

  // Written for the C library's parser: "." as the decimal point, no "+" sign.
  std::string plain;
  std::size_t p = 0;
  if (p < body.size() && (body[p] == '-' || body[p] == '+')) {
    if (body[p] == '-') plain.push_back('-');
    ++p;
  }
  const std::string_view rest = body.substr(p);
  auto sameWord = [](std::string_view a, std::string_view word) {
    return a.size() == word.size() &&
           std::equal(a.begin(), a.end(), word.begin(), [](char x, char y) {
             return (x >= 'a' && x <= 'z' ? static_cast<char>(x - 32) : x) == y;
           });
  };
  // At this point plain holds a minus or nothing, so it tells the sign. "+INF" is accepted, but
  // NAN takes no sign.
  if (sameWord(rest, "INF")) return plain.empty() ? HUGE_VAL : -HUGE_VAL;
  if (sameWord(rest, "NAN") && p == 0) return std::nan("");

  std::size_t digits = 0;
  auto takeDigits = [&]() {
    std::size_t count = 0;
    while (p < body.size() && body[p] >= '0' && body[p] <= '9') {
      plain.push_back(body[p++]);
      ++count;
    }
    return count;
  };
  digits += takeDigits();
  // Digits on both sides of the separator share one count, so with '.' in force ".5" and "5." pass
  // while "." alone fails below.
  if (p < body.size() && body[p] == Current().DecimalSeparator) {
    plain.push_back('.');
    ++p;
    digits += takeDigits();
  }
  if (digits == 0) return std::nullopt;
  if (p < body.size() && (body[p] == 'E' || body[p] == 'e')) {
    plain.push_back('e');
    ++p;
    if (p < body.size() && (body[p] == '-' || body[p] == '+')) plain.push_back(body[p++]);
    if (takeDigits() == 0) return std::nullopt;
  }
  if (p != body.size()) return std::nullopt;

  double value = 0;
  const auto result = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  // The syntax has been checked by now, but the range has not: 1E400 fits no double and gives
  // nullopt.
  if (result.ec != std::errc() || result.ptr != plain.data() + plain.size()) return std::nullopt;
  return value;
}

}  // namespace rtl
