#include "profile/SaveFindings.h"

#include <algorithm>
#include <deque>
#include <unordered_set>

#include "ini/BigIni.h"
#include "ini/LineRules.h"
#include "ini/LoadLimit.h"
#include "ini/NameIndex.h"
#include "profile/ChannelFile.h"
#include "profile/ChannelProfile.h"
#include "profile/Encodings.h"
#include "profile/Marks.h"
#include "rtl/Cp932.h"
#include "rtl/PathKind.h"
#include "rtl/TextFile.h"
#include "rtl/Utf16.h"
#include "rtl/Utf8.h"

namespace profile {

namespace {

constexpr char kCr = '\r';

bool OnlyLineEnds(std::string_view bytes) {
  return bytes.find_first_not_of(std::string_view("\r\n\x1A")) == std::string_view::npos;
}

}  // namespace

std::string_view WeightLabel(TWeight weight) {
  switch (weight) {
    case TWeight::Refuses:
      return "エラー: ";
    case TWeight::NeedsYes:
      return "要確認: ";
    case TWeight::Warning:
      break;
  }
  return "警告: ";
}

TWeight WeightOf(TFinding::TWhat what) {
  switch (what) {
    // A file of other sections keeps them all through a save; that it is no channel file only
    // frames the question when something of it would go.
    case TFinding::NotChannelFile:
      return TWeight::Warning;
    case TFinding::LinesBeforeFirstHeader:
    case TFinding::TextAfterEndMark:
    case TFinding::NulBytes:
    case TFinding::DroppedSections:
    case TFinding::LoneCarriageReturns:
      return TWeight::NeedsYes;
    case TFinding::UnreadValue:
    case TFinding::StrippedByClient:
      return TWeight::Warning;
  }
  return TWeight::Refuses;
}

std::string Describe(const TFinding& finding) {
  switch (finding.What) {
    case TFinding::NotChannelFile:
      return "チャンネル設定ファイルではないこのファイルのほかの内容";
    case TFinding::LinesBeforeFirstHeader:
      return "最初のセクションより前の " + std::to_string(finding.Count) + " 行";
    case TFinding::TextAfterEndMark:
      return "ファイルの終わりを示す文字 (文字コード 26) より後ろのテキスト";
    case TFinding::NulBytes:
      return "NUL 文字 (文字コード 0) を含むテキスト";
    case TFinding::DroppedSections: {
      std::string text =
          "前のセクションと同じ名前 (大文字と小文字は区別しません) のため読み込まれないセクション";
      for (std::size_t i = 0; i < finding.Names.size(); ++i)
        text += (i == 0 ? "「[" : "、「[") + finding.Names[i] + "]」";
      return text + "とその行";
    }
    case TFinding::LoneCarriageReturns:
      return "行の途中の CR (文字コード 13) で区切られた " + std::to_string(finding.Count) +
             " 行の区切り (チャット クライアントは別の行として読みます)";
    case TFinding::StrippedByClient: {
      // The mark's sentence, as an item without its full stop.
      const std::string sentence = ClientStripsText();
      return finding.Names[0] + ": " + sentence.substr(0, sentence.rfind("。"));
    }
    case TFinding::UnreadValue:
      return "「" + finding.Names[0] + "」は数として読めないため、" + finding.Names[1] +
             " として扱われます";
  }
  return {};
}

bool TInspection::Any(TWeight weight) const {
  return std::any_of(Findings.begin(), Findings.end(),
                     [&](const TFinding& finding) { return WeightOf(finding.What) == weight; });
}

const TFinding* TInspection::Find(TFinding::TWhat what) const {
  const auto found = std::find_if(Findings.begin(), Findings.end(),
                                  [&](const TFinding& finding) { return finding.What == what; });
  return found == Findings.end() ? nullptr : &*found;
}

TInspection InspectBytes(std::string_view all) {
  TInspection inspection;
  int linesBefore = 0;
  int loneCrLines = 0;
  bool afterMark = false;
  bool channelSections = false;
  bool inSection = false;
  // The headers' names, as views of the bytes or, for a line that held a CR, of a copy without
  // it (a deque keeps each copy where it is).
  std::vector<std::string_view> names;
  std::deque<std::string> copies;
  std::string withoutCr;
  // Most files hold no byte 26: one search of the whole says so, and spares one per line.
  const bool anyMark = all.find(rtl::kEndOfFileMark) != std::string_view::npos;
  // Physical lines one after the other, each looked at once, so a file costs its length.
  for (std::size_t start = 0; start < all.size();) {
    const std::size_t lf = all.find('\n', start);
    const std::size_t end = lf == std::string_view::npos ? all.size() : lf;
    const std::string_view physical = all.substr(start, end - start);
    start = end + 1;
    if (!physical.empty() && physical.front() == rtl::kEndOfFileMark) {
      // The end of the input: whatever follows, line ends aside, is never read.
      afterMark = !OnlyLineEnds(all.substr(end - physical.size()));
      break;
    }
    const std::size_t mark = anyMark ? physical.find(rtl::kEndOfFileMark) : std::string_view::npos;
    if (mark != std::string_view::npos && !OnlyLineEnds(physical.substr(mark))) afterMark = true;
    std::string_view line = physical.substr(0, mark);
    // CRs that end the line (the CR of a CR LF) are dropped; any other holds more of the line
    // after it, so it is lone, and the line is copied without it.
    while (!line.empty() && line.back() == kCr) line.remove_suffix(1);
    if (line.find(kCr) != std::string_view::npos) {
      ++loneCrLines;
      withoutCr.assign(line);
      std::erase(withoutCr, kCr);
      line = withoutCr;
    }
    if (line.empty()) continue;
    inspection.HoldsText = true;
    if (!ini::IsSectionHeader(line)) {
      if (!inSection) ++linesBefore;
      continue;
    }
    inSection = true;
    std::string_view name = line.substr(1, line.size() - 2);
    if (line.data() == withoutCr.data()) name = copies.emplace_back(name);
    names.push_back(name);
    for (const char* channel : {ChannelFile::Dest, ChannelFile::Channels, ChannelFile::Start})
      if (!channelSections && rtl::SameName(name, channel)) channelSections = true;
  }

  // The sections by the engine's rules and through its own index: a later section of an earlier
  // one's name is dropped with its lines. A file of millions of sections so costs what its load
  // costs; a set of copied keys cost several times that.
  const ini::TNameIndex::KeyAt keyAt = {&names,
                                        [](const void* list, int position, std::string_view& key) {
                                          key = (*static_cast<const std::vector<std::string_view>*>(
                                              list))[static_cast<std::size_t>(position)];
                                          return true;
                                        }};
  ini::TNameIndex index;
  index.Build(static_cast<int>(names.size()), keyAt);
  std::vector<std::string> dropped;
  if (index.HasDuplicates()) {
    std::unordered_set<std::string> droppedKeys;
    for (std::size_t i = 0; i < names.size(); ++i)
      if (!index.IsFirst(static_cast<int>(i)) && droppedKeys.insert(rtl::NameKey(names[i])).second)
        dropped.push_back(rtl::Utf16ToUtf8(rtl::DecodeCp932Lossless(names[i])));
  }

  std::vector<TFinding>& findings = inspection.Findings;
  if (inspection.HoldsText && !channelSections) findings.push_back({TFinding::NotChannelFile});
  if (linesBefore > 0) findings.push_back({TFinding::LinesBeforeFirstHeader, linesBefore});
  if (afterMark) findings.push_back({TFinding::TextAfterEndMark});
  if (all.find('\0') != std::string_view::npos) findings.push_back({TFinding::NulBytes});
  if (!dropped.empty()) findings.push_back({TFinding::DroppedSections, 0, std::move(dropped)});
  if (loneCrLines > 0) findings.push_back({TFinding::LoneCarriageReturns, loneCrLines});
  return inspection;
}

TInspection InspectFile(const std::string& path) {
  if (path.empty() || rtl::PathKind(path) != rtl::TPathKind::File) return {};
  const rtl::TTextBuffer bytes = ini::ReadBounded(path, ini::kFileReadBuffer);
  return InspectBytes({bytes.Data.get(), bytes.Size});
}

void InspectValues(ini::TBigIniFile& file, TInspection& inspection) {
  namespace cf = ChannelFile;
  // A value the integer rules do not take gives whichever default is asked for.
  auto unread = [&](const char* section, const std::string& key, int used) {
    if (!file.HasKey(section, key) || file.ReadInteger(section, key, 0) != 0 ||
        file.ReadInteger(section, key, 1) != 1)
      return;
    const std::string line = key + "=" + file.ReadString(section, key, "");
    inspection.Findings.push_back(
        {TFinding::UnreadValue,
         0,
         {rtl::Utf16ToUtf8(rtl::DecodeCp932Lossless(line)), std::to_string(used)}});
  };
  unread(cf::Dest, cf::Port, cf::DefaultPort);
  unread(cf::Dest, cf::UseUTF8, DefaultEncodingFileValue());
  unread(cf::Channels, cf::Count, 0);
  const int count = std::min(file.ReadInteger(cf::Channels, cf::Count, 0), cf::MaxChannels);
  for (int n = 1; n <= count; ++n) unread(cf::Channels, cf::AutoConnect(n), 1);
}

void InspectFields(std::u16string_view name, std::u16string_view server, TInspection& inspection) {
  const TFieldNames& fields = DefaultFieldNames();
  if (ClientStrips(name))
    inspection.Findings.push_back(
        {TFinding::StrippedByClient, 0, {fields[static_cast<std::size_t>(TField::Name)]}});
  if (ClientStrips(server))
    inspection.Findings.push_back(
        {TFinding::StrippedByClient, 0, {fields[static_cast<std::size_t>(TField::Server)]}});
}

TInspection InspectChannelFile(const std::string& path) {
  TInspection inspection = InspectFile(path);
  if (!path.empty() && rtl::PathKind(path) == rtl::TPathKind::File) {
    ini::TBigIniFile file(path);
    InspectValues(file, inspection);
  }
  return inspection;
}

std::optional<std::string> SaveQuestion(const TInspection& inspection,
                                        const std::string& displayName) {
  if (!inspection.Any(TWeight::NeedsYes)) return std::nullopt;
  if (inspection.Find(TFinding::NotChannelFile))
    return "「" + displayName +
           "」はチャンネル設定ファイルではありません。\n"
           "保存すると、このファイルのほかの内容は失われます。\n"
           "それでも保存しますか？";
  std::string text = "「" + displayName + "」に保存すると、次の内容は失われます。\n";
  for (const TFinding& finding : inspection.Findings)
    if (WeightOf(finding.What) == TWeight::NeedsYes) text += "・" + Describe(finding) + "\n";
  return text + "それでも保存しますか？";
}

}  // namespace profile
