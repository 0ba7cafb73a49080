// The settings a channel file holds, one row each. Reading and writing a file, matching the chat
// client's view of it, finding the problems of a profile, turning the form into a profile and
// back, and qchannel's JSON form and options all walk this table, so a setting is described once.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "profile/ChannelProfile.h"
#include "profile/Form.h"

namespace profile {

struct TSettingRow {
  // How the setting is held; each kind is read, written and shown its own way.
  enum TKind {
    Text,      // a line of text: bytes in the profile, UTF-16 in the form
    Port,      // a number in the file, the spin edit's text in the form
    Encoding,  // the file's 0 or 1, a radio button in the form (profile/Encodings.h)
    Channels,  // the count, then a name and a check mark per channel
  } Kind;
  const char* Section;
  const char* Key;  // for the channels, their count
  // How messages name it; no message names the encoding.
  std::optional<TField> Field;
  // qchannel's JSON member and set's option.
  std::string_view JsonName;
  std::string_view Option;
  // Whether a save writes it.
  bool TWrittenFields::*Written;
  // A text setting's bytes in the profile, and its field in the form where it has one of its
  // own: the start channel is an entry of the start list instead.
  std::string TChannelProfile::*Bytes = nullptr;
  std::u16string TFormText::*Shown = nullptr;
};

// Every setting, in the order the file holds them, which is also the order of the window's fields
// and of what qchannel prints.
std::span<const TSettingRow> Settings();

// A text setting's text as the form shows it: its field's, or for the start channel the chosen
// channel's name (empty for none).
std::u16string_view ShownText(const TFormText& form, const TSettingRow& row);

// The row of a kind that has a single row (not Text).
const TSettingRow& SettingOf(TSettingRow::TKind kind);

}  // namespace profile
