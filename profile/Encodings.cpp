/*
 * Answers questions about the encodings from one table, which each lookup scans from the top until
 * a row matches. What a failed lookup gives differs: an encoding without a row throws, an unknown
 * file value becomes UTF-8, and an unknown name gives nothing.
 */
#include "profile/Encodings.h"

#include <algorithm>
#include <stdexcept>

#include "profile/FormLayout.h"

namespace profile {

namespace {

constexpr TEncodingRow kEncodings[] = {
    {irc::TEncoding::Utf8, 1, TControl::RB6, "utf-8", "utf-8"},
    {irc::TEncoding::Iso2022Jp, 0, TControl::RB7, "iso-2022-jp", "iso-2022-jp"},
};

}  // namespace

std::span<const TEncodingRow> Encodings() {
  return kEncodings;
}

const TEncodingRow& EncodingRow(irc::TEncoding encoding) {
  for (const TEncodingRow& row : kEncodings)
    if (row.Encoding == encoding) return row;
  // Reached only when an enum value has no row in kEncodings.
  throw std::out_of_range("an encoding without its row");
}

irc::TEncoding EncodingOfFileValue(std::int32_t value) {
  for (const TEncodingRow& row : kEncodings)
    if (row.FileValue == value) return row.Encoding;
  // Numbers without a row, such as 2 or -1, end here.
  return irc::TEncoding::Utf8;
}

std::int32_t DefaultEncodingFileValue() {
  return EncodingRow(irc::TEncoding::Iso2022Jp).FileValue;
}

std::string_view EncodingCaption(irc::TEncoding encoding) {
  return Control(EncodingRow(encoding).Control).Caption;
}

std::optional<irc::TEncoding> EncodingNamed(std::string_view TEncodingRow::*column,
                                            std::string_view name) {
  for (const TEncodingRow& row : kEncodings)
    if (row.*column == name) return row.Encoding;
  return std::nullopt;
}

std::string EncodingChoices(std::string_view TEncodingRow::*column, std::string_view quote) {
  std::string text;
  for (const TEncodingRow& row : kEncodings) {
    // Text is empty only before the first row, so the separator stands between names: 'utf-8' か
    // 'iso-2022-jp'.
    if (!text.empty()) text += " か ";
    text.append(quote).append(row.*column).append(quote);
  }
  return text;
}

}  // namespace profile
