/*
 * Keeps the constant table that ties each setting's place in the file to its names and its members
 * in the profile and the form. Callers walk it through Settings or pick a row with SettingOf, then
 * reach the value through the row's member pointers.
 */
#include "profile/Settings.h"

#include <algorithm>
#include <array>

#include "profile/ChannelFile.h"

namespace profile {

namespace {

namespace cf = ChannelFile;
using R = TSettingRow;

// Members left out at a row's end stay null. The start channel has Bytes but no Shown, which
// ShownText relies on.
const std::array kSettings = {
    R{R::Text, cf::Dest, cf::Name, TField::Name, "name", "--name", &TWrittenFields::Name,
      &TChannelProfile::Name, &TFormText::Name},
    R{R::Text, cf::Dest, cf::Server, TField::Server, "server", "--server", &TWrittenFields::Server,
      &TChannelProfile::Server, &TFormText::Server},
    R{R::Port, cf::Dest, cf::Port, TField::Port, "port", "--port", &TWrittenFields::Port},
    R{R::Encoding, cf::Dest, cf::UseUTF8, std::nullopt, "encoding", "--encoding",
      &TWrittenFields::Encoding},
    R{R::Channels, cf::Channels, cf::Count, TField::Channel, "channels", "--channel",
      &TWrittenFields::Channels},
    R{R::Text, cf::Start, cf::Channel, TField::StartChannel, "start", "--start",
      &TWrittenFields::StartChannel, &TChannelProfile::StartChannel},
    R{R::Text, cf::Start, cf::Message, TField::Message, "message", "--message",
      &TWrittenFields::Message, &TChannelProfile::Message, &TFormText::Message},
};

}  // namespace

std::span<const TSettingRow> Settings() {
  return kSettings;
}

std::u16string_view ShownText(const TFormText& form, const TSettingRow& row) {
  if (row.Shown) return form.*row.Shown;
  // StartEntry counts from 1: with three channels, 2 gives Channels[1], while 0 or 4 gives empty
  // text. The view points into form.
  if (form.StartEntry > 0 && static_cast<std::size_t>(form.StartEntry) <= form.Channels.size())
    return form.Channels[static_cast<std::size_t>(form.StartEntry) - 1].Name;
  return {};
}

const TSettingRow& SettingOf(TSettingRow::TKind kind) {
  // The result is dereferenced untested, so every kind asked for must keep a row.
  return *std::find_if(kSettings.begin(), kSettings.end(),
                       [kind](const TSettingRow& row) { return row.Kind == kind; });
}

}  // namespace profile
