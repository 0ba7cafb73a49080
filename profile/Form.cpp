#include "profile/Form.h"

#include <iterator>

#include "ini/BigIni.h"
#include "ini/LoadLimit.h"
#include "profile/Encodings.h"
#include "profile/FormLayout.h"
#include "profile/LoadOnce.h"
#include "profile/Marks.h"
#include "profile/SaveFindings.h"
#include "profile/Settings.h"
#include "profile/Texts.h"
#include "rtl/Cp932.h"
#include "rtl/TextFile.h"
#include "rtl/Utf16.h"
#include "rtl/Utf8.h"

namespace profile {

const dialspin::TSpinValue& PortSpin() {
  static const dialspin::TSpinValue spin = [] {
    const TPortField& port = PortField();
    dialspin::TSpinValue value;
    value.MinValue = port.MinValue;
    value.MaxValue = port.MaxValue;
    value.Increment = port.Increment;
    value.DialIncrement = port.DialIncrement;
    value.ZeroSign = std::string(port.ZeroSign);
    return value;
  }();
  return spin;
}

std::int64_t TypedPort(std::u16string_view text) {
  return PortSpin().TextValue(text).value_or(0);
}

void NamePortAsTyped(std::vector<TProblem>& problems, std::u16string_view typed) {
  for (TProblem& problem : problems)
    if (problem.Kind == TProblem::PortRange) problem.Port = rtl::Utf16ToUtf8(typed);
}

TFormText DefaultForm() {
  TFormText form;
  form.Port = PortSpin().Format(PortField().Value);
  // The encoding whose radio button the window starts with.
  for (const TEncodingRow& row : Encodings())
    if (Control(row.Control).Checked) form.Encoding = row.Encoding;
  return form;
}

TEncodedForm EncodeForm(const TFormText& form) {
  TTextEncoder encoder;
  TEncodedForm result;
  TChannelProfile& profile = result.Profile;
  // In the order of the fields, so the problems are named in the order the user reads them.
  for (const TSettingRow& row : Settings()) {
    switch (row.Kind) {
      case TSettingRow::Text:
        profile.*row.Bytes = encoder.Encode(ShownText(form, row), *row.Field);
        break;
      case TSettingRow::Port:
        profile.Port = TypedPort(form.Port);
        break;
      case TSettingRow::Encoding:
        profile.Encoding = form.Encoding;
        break;
      case TSettingRow::Channels:
        profile.Channels.reserve(form.Channels.size());
        for (const TFormChannel& channel : form.Channels)
          profile.Channels.push_back(
              {encoder.Encode(channel.Name, *row.Field, channel.Name), channel.AutoConnect});
        break;
    }
  }

  result.Problems = encoder.Problems();
  std::vector<TProblem> problems = profile.Problems();
  NamePortAsTyped(problems, form.Port);
  result.Problems.insert(result.Problems.end(), std::make_move_iterator(problems.begin()),
                         std::make_move_iterator(problems.end()));
  return result;
}

TChannelProfile ProfileFromForm(const TFormText& form) {
  TEncodedForm encoded = EncodeForm(form);
  if (!encoded.Problems.empty()) throw EProfileError(Describe(encoded.Problems));
  return std::move(encoded.Profile);
}

TFormText FormFromProfile(const TChannelProfile& profile) {
  TFormText form;
  for (const TSettingRow& row : Settings()) {
    switch (row.Kind) {
      case TSettingRow::Text:
        if (row.Shown) form.*row.Shown = rtl::DecodeCp932Lossless(profile.*row.Bytes);
        break;
      case TSettingRow::Port:
        form.Port = PortSpin().Format(profile.Port);
        break;
      case TSettingRow::Encoding:
        form.Encoding = profile.Encoding;
        break;
      case TSettingRow::Channels:
        form.Channels.reserve(profile.Channels.size());
        for (const TChannelEntry& channel : profile.Channels)
          form.Channels.push_back({rtl::DecodeCp932Lossless(channel.Name), channel.AutoConnect});
        break;
    }
  }
  form.StartEntry = ShownStartEntry(profile);
  return form;
}

int ShownStartEntry(const TChannelProfile& profile) {
  // Entry 0 comes first even should the file name it as a channel; entries 1 and on are the
  // channels in order.
  const bool none = !profile.StartChannel.empty() &&
                    rtl::NameKey(profile.StartChannel) == rtl::NameKey(NoStartChannel());
  return none ? 0 : profile.StartIndex() + 1;
}

irc::TEncoding EncodingOf(const TFormText& form) {
  return form.Encoding;
}

TChannelProfile LoadProfile(const std::string& path) {
  TChannelProfile profile;
  ini::CheckLoadSize(path);
  ini::TBigIniFile file(path);
  profile.Read(file);
  return profile;
}

std::optional<std::string> SaveQuestion(const std::string& path) {
  // The save dialog does not ask before replacing a file; a file whose content a save would not
  // keep is another matter.
  return profile::SaveQuestion(InspectFile(path), DisplayName(path));
}

void SaveProfile(const TChannelProfile& profile, const std::string& path,
                 const TWrittenFields& fields) {
  // The window asked its question before; the save's own read is not inspected again.
  TSaveSession(path, false).Save(profile, fields);
}

namespace {

// Names compare as the file will hold them: look-alikes the code page writes as one code (¢ and
// ￠) are one name, as they are for the chat client. Text the code page cannot hold compares as
// shown.
std::string FileKey(std::u16string_view name) {
  if (const std::optional<std::string> bytes = rtl::EncodeCp932(name)) return rtl::NameKey(*bytes);
  return rtl::NameKey(name);
}

}  // namespace

int FindName(std::span<const std::u16string> names, std::u16string_view name) {
  if (name.empty()) return -1;
  const std::string key = FileKey(name);
  for (std::size_t i = 0; i < names.size(); ++i)
    if (FileKey(names[i]) == key) return static_cast<int>(i);
  return -1;
}

std::optional<TChannelAdd> AddChannel(std::u16string_view typed,
                                      std::span<const std::u16string> channels) {
  if (typed.empty()) return std::nullopt;
  // Every channel name carries one of IRC's channel-type prefixes; nothing is trimmed.
  TChannelAdd add;
  add.Name = irc::TypedChannelName(typed);
  // A name IRC cannot carry would be saved into a file the client can never use.
  if (std::string refusal = RefusalText(add.Name); !refusal.empty()) throw EProfileError(refusal);
  add.Existing = FindName(channels, add.Name);
  return add;
}

std::vector<std::u16string> StartEntries(std::span<const std::u16string> channels) {
  std::vector<std::u16string> entries;
  entries.reserve(channels.size() + 1);
  entries.push_back(NoStartChannel());
  entries.insert(entries.end(), channels.begin(), channels.end());
  return entries;
}

int KeptStartEntry(std::span<const std::u16string> entries, std::u16string_view remembered) {
  const int found = FindName(entries, remembered);
  return found >= 0 ? found : 0;
}

TSaveReadiness SaveReadiness(std::u16string_view name, std::size_t channelCount) {
  // Blanks count as a name.
  const bool noName = name.empty();
  const bool noChannel = channelCount == 0;
  if (noName && noChannel)
    return {false,
            "保存するには、つなぐ場所の名前を入力し、チャンネルを 1 つ以上追加してください。"};
  if (noName) return {false, "保存するには、つなぐ場所の名前を入力してください。"};
  if (noChannel) return {false, "保存するには、チャンネルを 1 つ以上追加してください。"};
  return {true, "チャンネル設定ファイルに保存します (Ctrl+S)"};
}

std::u16string_view FirstLine(std::u16string_view text) {
  return text.substr(0, text.find_first_of(u"\r\n"));
}

bool AcceptsOutsideText(std::u16string_view text) {
  for (std::size_t at = 0, units = 0; at < text.size(); at += units) {
    rtl::CharAt(text, at, units);
    if (units == 1 && rtl::IsSurrogate(text[at])) return false;
  }
  return true;
}

}  // namespace profile
