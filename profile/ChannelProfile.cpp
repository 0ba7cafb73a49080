#include "profile/ChannelProfile.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "ini/BigIni.h"
#include "profile/FormLayout.h"
#include "rtl/Cp932.h"
#include "rtl/PathKind.h"
#include "rtl/TextFile.h"
#include "rtl/Utf8.h"

namespace profile {

namespace {

bool IsHighSurrogate(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

// The character at text[at] and the count of its UTF-16 units.
char32_t CharAt(std::u16string_view text, std::size_t at, std::size_t& units) {
  const char16_t c = text[at];
  if (IsHighSurrogate(c) && at + 1 < text.size() && IsLowSurrogate(text[at + 1])) {
    units = 2;
    return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[at + 1] - 0xDC00);
  }
  units = 1;
  return c;
}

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

// The file's name without its folder, for messages.
std::string DisplayName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The first byte of bytes that must not reach the file, as a problem of field; false if none.
bool FindControl(std::string_view bytes, TField field, std::string_view channel,
                 std::vector<TProblem>& problems) {
  // None of these bytes can be the trail byte of a two-byte character, so a plain search is
  // exact.
  const std::size_t at = bytes.find_first_of(std::string_view("\r\n\x1A\0", 4));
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

struct TFileContent {
  bool any = false;         // some line holds something
  bool lostOnSave = false;  // a save would not keep all of it
};

TFileContent InspectFile(const std::string& fileName) {
  if (fileName.empty() || rtl::PathKind(fileName) != rtl::TPathKind::File) return {};
  rtl::TTextBuffer bytes = rtl::ReadTextFile(fileName, 0);
  const std::string_view all(bytes.Data.get(), bytes.Size);
  TFileContent content;
  if (all.find('\0') != std::string_view::npos) content.lostOnSave = true;
  const std::size_t end = all.find('\x1A');
  if (end != std::string_view::npos &&
      all.find_first_not_of(std::string_view("\r\n\x1A"), end) != std::string_view::npos)
    content.lostOnSave = true;
  rtl::TLineSplitter splitter({bytes.Data.get(), bytes.Size});
  std::span<char> line;
  bool inSection = false;
  while (splitter.Next(line)) {
    if (line.empty()) continue;
    content.any = true;
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']')
      inSection = true;
    else if (!inSection)
      content.lostOnSave = true;
  }
  return content;
}

}  // namespace

bool SaveWouldLoseContent(const std::string& fileName) {
  return InspectFile(fileName).lostOnSave;
}

const TFieldNames& DefaultFieldNames() {
  // The captions the user reads beside each field; the server field has no visible one.
  static const TFieldNames names = {
      std::string(Control("Label3").Caption),    "サーバー",
      std::string(Control("Label6").Caption),    std::string(Control("GroupBox1").Caption),
      std::string(Control("GroupBox4").Caption), std::string(Control("Label10").Caption)};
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
              std::to_string(ChannelFile::MinPort) + " から " +
              std::to_string(ChannelFile::MaxPort) + " までの数を入力してください。";
      continue;
    }
    text += field;
    if (problem.Field == TField::Channel) text += "「" + problem.Channel + "」";
    text += ": ";
    switch (problem.Kind) {
      case TProblem::Unencodable:
        text += "「";
        rtl::AppendUtf8(problem.Character, text);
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
  std::string bytes;
  while (!text.empty()) {
    std::size_t bad = 0;
    if (std::optional<std::string> all = rtl::EncodeCp932(text, &bad)) {
      bytes += *all;
      break;
    }
    bytes += *rtl::EncodeCp932(text.substr(0, bad));
    std::size_t units = 1;
    const char32_t c = CharAt(text, bad, units);
    FProblems.push_back({field, TProblem::Unencodable, c,
                         field == TField::Channel ? Utf8(channel) : std::string()});
    text.remove_prefix(bad + units);
  }
  return bytes;
}

std::vector<TProblem> TChannelProfile::Problems() const {
  std::vector<TProblem> problems;
  FindControl(Name, TField::Name, {}, problems);
  FindControl(Server, TField::Server, {}, problems);
  if (Port < ChannelFile::MinPort || Port > ChannelFile::MaxPort)
    problems.push_back({TField::Port, TProblem::PortRange, 0, {}, std::to_string(Port)});
  for (const TChannelEntry& channel : Channels)
    FindControl(channel.Name, TField::Channel, channel.Name, problems);
  FindControl(StartChannel, TField::StartChannel, {}, problems);
  FindControl(Message, TField::Message, {}, problems);
  return problems;
}

void TChannelProfile::Read(ini::TBigIniFile& file) {
  namespace cf = ChannelFile;
  if (!file.HasSection(cf::Dest) && !file.HasSection(cf::Channels) && !file.HasSection(cf::Start) &&
      (file.Sections.Count() > 0 || rtl::PathKind(file.FileName()) == rtl::TPathKind::Folder ||
       InspectFile(file.FileName()).any))
    throw EProfileError(DisplayName(file.FileName()) +
                        "はチャンネル設定ファイルではありません。読み込みを中止しました。");
  const std::int32_t count = file.ReadInteger(cf::Channels, cf::Count, 0);
  if (count > cf::MaxChannels)
    throw EProfileError(DisplayName(file.FileName()) + ": チャンネル数 " + std::to_string(count) +
                        " は多すぎます (上限 " + std::to_string(cf::MaxChannels) + ")。");

  Name = file.ReadString(cf::Dest, cf::Name, "");
  Server = file.ReadString(cf::Dest, cf::Server, "");
  Port = file.ReadInteger(cf::Dest, cf::Port, cf::DefaultPort);
  UseUTF8 = file.ReadBool(cf::Dest, cf::UseUTF8, false);
  Channels.clear();
  Channels.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (int n = 1; n <= count; ++n)
    Channels.push_back({file.ReadString(cf::Channels, cf::ChannelName(n), ""),
                        file.ReadBool(cf::Channels, cf::AutoConnect(n), true)});
  StartChannel = file.ReadString(cf::Start, cf::Channel, "");
  Message = file.ReadString(cf::Start, cf::Message, "");
}

void TChannelProfile::Write(ini::TBigIniFile& file) const {
  if (const std::vector<TProblem> problems = Problems(); !problems.empty())
    throw EProfileError(Describe(problems));
  namespace cf = ChannelFile;
  file.WriteString(cf::Dest, cf::Name, Name);
  file.WriteString(cf::Dest, cf::Server, Server);
  file.WriteInteger(cf::Dest, cf::Port, static_cast<std::int32_t>(Port));
  file.WriteBool(cf::Dest, cf::UseUTF8, UseUTF8);
  file.WriteInteger(cf::Channels, cf::Count, static_cast<std::int32_t>(Channels.size()));
  for (std::size_t i = 0; i < Channels.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    file.WriteString(cf::Channels, cf::ChannelName(n), Channels[i].Name);
    file.WriteBool(cf::Channels, cf::AutoConnect(n), Channels[i].AutoConnect);
  }
  file.WriteString(cf::Start, cf::Channel, StartChannel);
  file.WriteString(cf::Start, cf::Message, Message);
}

int TChannelProfile::StartIndex() const {
  if (StartChannel.empty()) return -1;
  for (std::size_t i = 0; i < Channels.size(); ++i)
    if (rtl::SameName(Channels[i].Name, StartChannel)) return static_cast<int>(i);
  return -1;
}

}  // namespace profile
