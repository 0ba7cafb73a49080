// The encodings a destination may use, one row each: what the file holds for it, the control
// whose caption names it, and what qchannel's option and its JSON form call it. Adding an
// encoding is adding a row (and its radio button to the layout).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "profile/FormLayout.h"
#include "profile/IrcRules.h"

namespace profile {

struct TEncodingRow {
  irc::TEncoding Encoding;
  std::int32_t FileValue;        // the value of Dest/UseUTF8
  TControl Control;              // the radio button that chooses it; its caption names it
  std::string_view CommandName;  // qchannel set --encoding
  std::string_view JsonName;     // the JSON form's "encoding"
};

// Every encoding, in the order the window shows them.
std::span<const TEncodingRow> Encodings();
const TEncodingRow& EncodingRow(irc::TEncoding encoding);

// The encoding a file's value stands for. The chat client takes the key as a yes or no: any
// number but 0 is UTF-8.
irc::TEncoding EncodingOfFileValue(std::int32_t value);
// The value a file holds where it lacks the key.
std::int32_t DefaultEncodingFileValue();

// What the caption of the encoding's radio button says: "UTF-8".
std::string_view EncodingCaption(irc::TEncoding encoding);

// The encoding a column of the table (CommandName or JsonName) calls name, matched exactly.
std::optional<irc::TEncoding> EncodingNamed(std::string_view TEncodingRow::*column,
                                            std::string_view name);
// The names of a column for a message: each between quote marks, joined by " か ".
std::string EncodingChoices(std::string_view TEncodingRow::*column, std::string_view quote = {});

}  // namespace profile
