#include "profile/ChannelProfile.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "ini/BigIni.h"
#include "ini/ClientView.h"
#include "ini/KeyText.h"
#include "ini/LineRules.h"
#include "profile/Encodings.h"
#include "profile/FormLayout.h"
#include "profile/SaveFindings.h"
#include "profile/Settings.h"
#include "profile/Texts.h"
#include "rtl/Cp932.h"
#include "rtl/PathKind.h"
#include "rtl/PathName.h"
#include "rtl/Utf16.h"
#include "rtl/Utf8.h"

namespace profile {

namespace {

// Text for a message. Bytes kept as stand-ins by the lossless decoding have no character; they
// show as the replacement character.
std::string Utf8(std::u16string_view text) {
  return rtl::Utf16ToUtf8(text);
}

std::string CodeOf(char32_t c) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(c));
  return hex;
}

// The first byte of bytes that must not reach the file, as a problem of field; false if none.
bool FindControl(std::string_view bytes, TField field, std::string_view channel,
                 std::vector<TProblem>& problems) {
  const std::size_t at = ini::FirstUnwritable(bytes);
  if (at == std::string_view::npos) return false;
  const char c = bytes[at];
  TProblem problem{field,
                   c == '\r' || c == '\n' ? TProblem::LineBreak : TProblem::ControlChar,
                   static_cast<char32_t>(static_cast<unsigned char>(c)),
                   {}};
  if (field == TField::Channel) {
    // The name as a message can show it: the bytes that are the problem as their pictures.
    std::u16string name = rtl::DecodeCp932Lossless(channel);
    for (char16_t& unit : name) {
      if (unit == u'\r' || unit == u'\n' || unit == 0x1A || unit == 0)
        unit = static_cast<char16_t>(0x2400 + unit);
    }
    problem.Channel = Utf8(name);
  }
  problems.push_back(std::move(problem));
  return true;
}

}  // namespace

std::string DisplayName(std::string_view path) {
  return std::string(rtl::FileNameOf(path));
}

const TFieldNames& DefaultFieldNames() {
  // The captions the user reads beside each field; the server field has no visible one.
  static const TFieldNames names = {std::string(Control(TControl::Label3).Caption),
                                    "サーバー",
                                    std::string(Control(TControl::Label6).Caption),
                                    std::string(Control(TControl::GroupBox1).Caption),
                                    std::string(Control(TControl::GroupBox4).Caption),
                                    std::string(Control(TControl::Label10).Caption)};
  return names;
}

std::string Describe(const std::vector<TProblem>& problems, const TFieldNames& names) {
  std::string text;
  for (const TProblem& problem : problems) {
    if (!text.empty()) text += '\n';
    const std::string& field = names[static_cast<std::size_t>(problem.Field)];
    if (problem.Kind == TProblem::PortRange) {
      // The value as the user typed it: the field still shows it behind the message.
      text += "「" + field + "」" +
              (problem.Port.empty() ? "が空です。" : "の「" + problem.Port + "」は使えません。") +
              PortRangeText() + "を入力してください。";
      continue;
    }
    text += field;
    if (problem.Field == TField::Channel) text += "「" + problem.Channel + "」";
    text += ": ";
    switch (problem.Kind) {
      case TProblem::Unencodable:
        text += "「";
        // A lone surrogate (a kept byte among them) has no character to show.
        rtl::AppendUtf8(problem.Character >= 0xD800 && problem.Character <= 0xDFFF
                            ? U'\uFFFD'
                            : problem.Character,
                        text);
        text += "」(" + CodeOf(problem.Character) + ") はシフトJISで保存できない文字です。";
        break;
      case TProblem::LineBreak:
        text += "改行は保存できません。一行で入力してください。";
        break;
      case TProblem::ControlChar:
        text += "制御文字 (" + CodeOf(problem.Character) + ") は保存できません。";
        break;
      case TProblem::PortRange:
        break;
    }
  }
  return text;
}

std::string TTextEncoder::Encode(std::u16string_view text, TField field,
                                 std::u16string_view channel) {
  const auto refuse = [&](char32_t c) {
    FProblems.push_back({field, TProblem::Unencodable, c,
                         field == TField::Channel ? Utf8(channel) : std::string()});
  };
  // Runs without kept bytes go to the codec whole; a character it cannot hold is refused and the
  // run goes on after it.
  const auto encodeRun = [&](std::u16string_view run, std::string& bytes) {
    while (!run.empty()) {
      std::size_t bad = 0;
      if (std::optional<std::string> all = rtl::EncodeCp932(run, &bad)) {
        bytes += *all;
        return;
      }
      bytes += *rtl::EncodeCp932(run.substr(0, bad));
      std::size_t units = 1;
      refuse(rtl::CharAt(run, bad, units));
      run.remove_prefix(bad + units);
    }
  };
  std::string bytes;
  for (;;) {
    const auto kept = std::find_if(text.begin(), text.end(), rtl::IsByteStandIn);
    const auto at = static_cast<std::size_t>(kept - text.begin());
    encodeRun(text.substr(0, at), bytes);
    if (kept == text.end()) return bytes;
    // A byte kept from a loaded file (U+DC80..U+DCFF) is written as that byte, which must read
    // back as itself: not as a character of its own (B1 is ｱ), nor as the lead of a pair with
    // the next character's first byte (81 then "A" reads back as 、).
    const char16_t unit = *kept;
    std::string probe(1, static_cast<char>(unit - 0xDC00));
    if (at + 1 < text.size()) {
      std::size_t units = 1;
      rtl::CharAt(text, at + 1, units);
      if (const std::optional<std::string> next = rtl::EncodeCp932(text.substr(at + 1, units));
          next && !next->empty())
        probe += next->front();
    }
    if (rtl::DecodeCp932Lossless(probe).front() == unit)
      bytes += probe.front();
    else
      refuse(unit);
    text.remove_prefix(at + 1);
  }
}

std::vector<TProblem> TChannelProfile::Problems() const {
  std::vector<TProblem> problems;
  for (const TSettingRow& row : Settings()) {
    switch (row.Kind) {
      case TSettingRow::Text:
        FindControl(this->*row.Bytes, *row.Field, {}, problems);
        break;
      case TSettingRow::Port:
        if (Port < ChannelFile::MinPort || Port > ChannelFile::MaxPort)
          problems.push_back({*row.Field, TProblem::PortRange, 0, {}, std::to_string(Port)});
        break;
      case TSettingRow::Encoding:
        break;
      case TSettingRow::Channels:
        for (const TChannelEntry& channel : Channels)
          FindControl(channel.Name, *row.Field, channel.Name, problems);
        break;
    }
  }
  return problems;
}

std::string TooManyChannelsText(std::int64_t count) {
  return "チャンネル数 " + std::to_string(count) + " は多すぎます (上限 " +
         std::to_string(ChannelFile::MaxChannels) + ")。";
}

EProfileError TooManyChannels(const std::string& fileName, std::int64_t count) {
  return EProfileError(DisplayName(fileName) + ": " + TooManyChannelsText(count));
}

void TChannelProfile::Read(ini::TBigIniFile& file) {
  namespace cf = ChannelFile;
  if (!file.HasSection(cf::Dest) && !file.HasSection(cf::Channels) && !file.HasSection(cf::Start) &&
      (file.Sections.Count() > 0 || rtl::PathKind(file.FileName()) == rtl::TPathKind::Folder ||
       InspectFile(file.FileName()).HoldsText))
    throw EProfileError(DisplayName(file.FileName()) +
                        "はチャンネル設定ファイルではありません。読み込みを中止しました。");
  const std::int32_t count = file.ReadInteger(cf::Channels, cf::Count, 0);
  if (count > cf::MaxChannels) throw TooManyChannels(file.FileName(), count);

  for (const TSettingRow& row : Settings()) {
    switch (row.Kind) {
      case TSettingRow::Text:
        this->*row.Bytes = file.ReadString(row.Section, row.Key, "");
        break;
      case TSettingRow::Port:
        Port = file.ReadInteger(row.Section, row.Key, cf::DefaultPort);
        break;
      case TSettingRow::Encoding:
        Encoding =
            EncodingOfFileValue(file.ReadInteger(row.Section, row.Key, DefaultEncodingFileValue()));
        break;
      case TSettingRow::Channels:
        Channels.clear();
        Channels.reserve(static_cast<std::size_t>(std::max(count, 0)));
        for (int n = 1; n <= count; ++n)
          Channels.push_back({file.ReadString(row.Section, cf::ChannelName(n), ""),
                              file.ReadBool(row.Section, cf::AutoConnect(n), true)});
        break;
    }
  }
}

namespace {

// key is prefix and n in decimal, 1 to count, without leading zeros, letter case ignored.
bool NumberedKey(std::string_view key, std::string_view prefix, std::size_t count) {
  if (key.size() <= prefix.size() || !ini::SameKey(key.substr(0, prefix.size()), prefix))
    return false;
  const std::string_view digits = key.substr(prefix.size());
  if (digits.size() > 9 || digits.front() == '0') return false;
  std::size_t n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<std::size_t>(c - '0');
  }
  return n <= count;
}

// The chat client must read every key a save writes from the line the save writes it to.
void MatchClientReading(ini::TBigIniFile& file, const TWrittenFields& fields,
                        std::size_t channels) {
  auto writes = [&fields, channels](std::string_view section, std::string_view key) {
    for (const TSettingRow& row : Settings()) {
      if (row.Section != section || !(fields.*row.Written)) continue;
      if (ini::SameKey(key, row.Key)) return true;
      if (row.Kind == TSettingRow::Channels &&
          (NumberedKey(key, ChannelFile::ChannelNamePrefix, channels) ||
           NumberedKey(key, ChannelFile::AutoConnectPrefix, channels)))
        return true;
    }
    return false;
  };
  std::vector<ini::TWrittenKeys> keys;
  for (const TSettingRow& row : Settings()) {
    if (keys.empty() || keys.back().Section != row.Section) keys.push_back({row.Section, {}});
    // A section the save writes nothing of keeps its lines; the list of channels is long.
    if (fields.*row.Written && !keys.back().Writes)
      keys.back().Writes = [writes, section = std::string_view(row.Section)](std::string_view key) {
        return writes(section, key);
      };
  }
  ini::MatchClientReading(file, keys);
}

}  // namespace

void TChannelProfile::Write(ini::TBigIniFile& file, const TWrittenFields& fields) const {
  if (const std::vector<TProblem> problems = Problems(); !problems.empty())
    throw EProfileError(Describe(problems));
  // A file the next load would refuse is not written either.
  if (Channels.size() > static_cast<std::size_t>(ChannelFile::MaxChannels))
    throw TooManyChannels(file.FileName(), static_cast<std::int64_t>(Channels.size()));
  MatchClientReading(file, fields, Channels.size());
  for (const TSettingRow& row : Settings()) {
    // A setting left out is written only where the file lacks its key: what every channel file
    // holds.
    const bool given = fields.*row.Written;
    if (!given && file.HasKey(row.Section, row.Key)) continue;
    switch (row.Kind) {
      case TSettingRow::Text:
        file.WriteString(row.Section, row.Key, this->*row.Bytes);
        break;
      case TSettingRow::Port:
        file.WriteInteger(row.Section, row.Key, static_cast<std::int32_t>(Port));
        break;
      case TSettingRow::Encoding:
        file.WriteInteger(row.Section, row.Key, EncodingRow(Encoding).FileValue);
        break;
      case TSettingRow::Channels:
        file.WriteInteger(row.Section, row.Key, static_cast<std::int32_t>(Channels.size()));
        for (std::size_t i = 0; given && i < Channels.size(); ++i) {
          const int n = static_cast<int>(i) + 1;
          file.WriteString(row.Section, ChannelFile::ChannelName(n), Channels[i].Name);
          file.WriteBool(row.Section, ChannelFile::AutoConnect(n), Channels[i].AutoConnect);
        }
        break;
    }
  }
}

int TChannelProfile::StartIndex() const {
  if (StartChannel.empty()) return -1;
  for (std::size_t i = 0; i < Channels.size(); ++i)
    if (rtl::SameName(Channels[i].Name, StartChannel)) return static_cast<int>(i);
  return -1;
}

}  // namespace profile
