#include "cli/JsonForm.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>

#include "ini/BigIni.h"
#include "ini/LineRules.h"
#include "profile/Encodings.h"
#include "profile/SaveFindings.h"
#include "profile/Settings.h"
#include "profile/Texts.h"
#include "profile/WindowsNames.h"
#include "rtl/Cp932.h"
#include "rtl/StringList.h"
#include "rtl/TextFile.h"
#include "rtl/Utf16.h"
#include "rtl/Utf8.h"

namespace qchannel {

namespace {

std::string Utf8(std::u16string_view text) {
  return rtl::Utf16ToUtf8(text);
}

// A byte of the file that is no text stands in the window's text as a lone surrogate of its own
// (rtl::DecodeCp932Lossless); JSON can only show it as U+FFFD.
bool HoldsStandIn(std::u16string_view text) {
  return std::any_of(text.begin(), text.end(), rtl::IsByteStandIn);
}

// 1-based line and character of the byte at offset: characters as the user's editor counts
// them, so a UTF-8 sequence is one.
std::string Position(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  const std::string_view before = text.substr(0, offset);
  const std::size_t line =
      1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  const std::size_t lineStart = before.rfind('\n');
  const std::string_view head =
      before.substr(lineStart == std::string_view::npos ? 0 : lineStart + 1);
  const std::size_t column =
      1 + static_cast<std::size_t>(std::count_if(head.begin(), head.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
      }));
  return std::to_string(line) + " 行 " + std::to_string(column) + " 文字目";
}

// Hands the parser the document's bytes and tells how many it has taken, so a refusal that the
// parser's events bring (a member given twice) can be placed.
class TCountingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  TCountingIterator(const char* at, std::size_t* consumed) : at_(at), consumed_(consumed) {}
  reference operator*() const { return *at_; }
  TCountingIterator& operator++() {
    ++at_;
    if (consumed_) ++*consumed_;
    return *this;
  }
  TCountingIterator operator++(int) {
    TCountingIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const TCountingIterator& other) const { return at_ == other.at_; }

 private:
  const char* at_;
  std::size_t* consumed_;
};

// The members of an object that the document keeps. An object of the form has at most nine, all
// of different names, so among its first ten stands every member it may have, or the first it
// may not, which is what its refusal names; the rest would only take memory.
constexpr std::size_t kKeptMembers = 10;

// Where a member's name stands in the document, and its hash.
struct TNameMark {
  std::uint32_t hash;   // names of one hash are compared as text, so 32 bits do
  std::uint32_t start;  // the opening quote
  std::uint32_t end;    // just past the closing quote
};

// Sorts marks by hash in time in proportion to their number: a radix sort, byte by byte, where a
// comparison sort would grow faster than the object and a hash set's scattered reads cost more
// the larger it grows.
void SortByHash(std::vector<TNameMark>& marks) {
  if (marks.size() < 256) {
    std::sort(marks.begin(), marks.end(),
              [](const TNameMark& a, const TNameMark& b) { return a.hash < b.hash; });
    return;
  }
  std::vector<TNameMark> sorted(marks.size());
  for (int shift = 0; shift < 32; shift += 8) {
    std::array<std::size_t, 257> start{};
    for (const TNameMark& mark : marks) ++start[((mark.hash >> shift) & 0xFF) + 1];
    for (std::size_t digit = 1; digit < start.size(); ++digit) start[digit] += start[digit - 1];
    for (const TNameMark& mark : marks) sorted[start[(mark.hash >> shift) & 0xFF]++] = mark;
    marks.swap(sorted);
  }
}

// Builds the document from the parser's events. Members are appended as they come, and the
// names of an object are compared once it ends, through their hashes, so no step searches the
// members already read and an object of any size takes time in proportion to its text. What
// "leftOut" holds is only checked as JSON, never kept.
class TJsonBuilder : public nlohmann::json_sax<TJson> {
 public:
  TJsonBuilder(std::string_view text, std::string_view source) : text_(text), source_(source) {}

  std::size_t& Consumed() { return consumed_; }
  TJson Result() { return std::move(root_); }

  bool null() override { return Add(TJson()); }
  bool boolean(bool value) override { return Add(TJson(value)); }
  bool number_integer(number_integer_t value) override { return Add(TJson(value)); }
  bool number_unsigned(number_unsigned_t value) override { return Add(TJson(value)); }
  bool number_float(number_float_t value, const string_t&) override { return Add(TJson(value)); }
  bool string(string_t& value) override { return Add(TJson(std::move(value))); }
  bool binary(binary_t&) override { return Add(TJson()); }

  bool start_object(std::size_t) override { return Open(TJson::object(), true); }
  bool start_array(std::size_t) override { return Open(TJson::array(), false); }
  bool end_object() override {
    RefuseNameTwice();
    return Close();
  }
  bool end_array() override { return Close(); }

  bool key(string_t& name) override {
    TLevel& level = levels_.back();
    // The parser has just read the name's closing quote; the name starts at the quote before it
    // that no backslash escapes.
    const std::size_t end = consumed_;
    std::size_t quote = end > 0 ? end - 1 : 0;
    while (quote > 0) {
      --quote;
      if (text_[quote] != '"') continue;
      std::size_t slashes = 0;
      while (quote > slashes && text_[quote - 1 - slashes] == '\\') ++slashes;
      if (slashes % 2 == 0) break;
    }
    // The text is within kMaxJsonBytes, so its offsets fit.
    level.names.push_back({static_cast<std::uint32_t>(std::hash<std::string_view>()(name)),
                           static_cast<std::uint32_t>(quote), static_cast<std::uint32_t>(end)});
    level.key = std::move(name);
    return true;
  }

  bool parse_error(std::size_t position, const std::string& token,
                   const nlohmann::detail::exception& error) override {
    const std::size_t end = position > 0 ? position - 1 : 0;
    if (error.id == 406) {
      // A number past what a double holds: placed at its first digit.
      const std::size_t start = position >= token.size() ? position - token.size() : 0;
      throw EJsonError(std::string(source_) + ": " + Position(text_, start) + ": " +
                       profile::NumberTooLargeText(token));
    }
    // nlohmann's own words after its position say what it read and what it expected.
    std::string detail = error.what();
    const std::size_t column = detail.find("column ");
    const std::size_t colon = detail.find(": ", column == std::string::npos ? 0 : column);
    if (colon != std::string::npos) detail.erase(0, colon + 2);
    throw EJsonError(std::string(source_) + ": " + Position(text_, end) +
                     ": JSON として読めません (" + detail + ")。");
  }

 private:
  struct TLevel {
    TJson* value = nullptr;  // nothing while the level is skipped
    bool object = false;
    std::size_t index = 0;         // the next element's, in an array
    std::string key;               // the member being read, in an object
    std::vector<TNameMark> names;  // of an object, in the order read
  };

  // The name whose quoted text stands at mark, as the parser read it.
  std::string NameAt(const TNameMark& mark) const {
    return TJson::parse(text_.substr(mark.start, mark.end - mark.start)).get<std::string>();
  }

  // Refuses the first member, in the order of the text, whose name an earlier member of the
  // innermost object has. Names of equal hash are compared as text, sorted, so that even names
  // made to share a hash cost no more than a sort.
  void RefuseNameTwice() {
    std::vector<TNameMark>& marks = levels_.back().names;
    SortByHash(marks);
    const TNameMark* twice = nullptr;
    std::string twiceName;
    for (std::size_t run = 0; run < marks.size();) {
      std::size_t next = run + 1;
      while (next < marks.size() && marks[next].hash == marks[run].hash) ++next;
      if (next - run > 1) {
        std::vector<std::pair<std::string, const TNameMark*>> named;
        for (std::size_t i = run; i < next; ++i) named.emplace_back(NameAt(marks[i]), &marks[i]);
        std::sort(named.begin(), named.end(), [](const auto& a, const auto& b) {
          return a.first != b.first ? a.first < b.first : a.second->start < b.second->start;
        });
        for (std::size_t i = 1; i < named.size(); ++i)
          if (named[i].first == named[i - 1].first &&
              (!twice || named[i].second->start < twice->start)) {
            twice = named[i].second;
            twiceName = named[i].first;
          }
      }
      run = next;
    }
    if (!twice) return;
    throw EJsonError(std::string(source_) + ": " + Position(text_, twice->start) + ": " +
                     PointerOf(twiceName) + ": 項目「" + twiceName +
                     "」が一つのオブジェクトに二度あります。");
  }

  // "leftOut" of a file's description: the description is the document, or an element of it.
  bool Skips(const TLevel& level) const {
    return level.object && level.value && levels_.size() <= 2 && level.key == "leftOut";
  }

  // Where the next value goes; nothing while a skipped member is read.
  TJson* Place(TJson value) {
    if (levels_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    TLevel& level = levels_.back();
    if (!level.object) ++level.index;
    if (!level.value) return nullptr;
    if (!level.object) {
      level.value->get_ref<TJson::array_t&>().push_back(std::move(value));
      return &level.value->get_ref<TJson::array_t&>().back();
    }
    if (Skips(level)) value = TJson();
    // Appended, not looked up: a name given twice is refused when the object ends.
    auto& members =
        static_cast<TJson::object_t::Container&>(level.value->get_ref<TJson::object_t&>());
    if (members.size() >= kKeptMembers) return nullptr;
    members.emplace_back(level.key, std::move(value));
    return &members.back().second;
  }

  bool Add(TJson value) {
    Place(std::move(value));
    return true;
  }

  bool Open(TJson value, bool object) {
    if (levels_.size() >= kMaxJsonDepth)
      throw EJsonError(std::string(source_) + ": " +
                       Position(text_, consumed_ > 0 ? consumed_ - 1 : 0) +
                       ": 入れ子が深すぎます (上限 " + std::to_string(kMaxJsonDepth) + " 段)。");
    const bool skipped = !levels_.empty() && (!levels_.back().value || Skips(levels_.back()));
    TJson* placed = Place(std::move(value));
    TLevel level;
    level.value = skipped ? nullptr : placed;
    level.object = object;
    levels_.push_back(std::move(level));
    return true;
  }

  bool Close() {
    levels_.pop_back();
    return true;
  }

  // The JSON pointer of member name in the innermost object.
  std::string PointerOf(std::string_view name) const {
    std::string pointer;
    auto escaped = [&](std::string_view part) {
      pointer += '/';
      for (const char c : part) pointer += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
    };
    for (std::size_t i = 0; i + 1 < levels_.size(); ++i) {
      if (levels_[i].object)
        escaped(levels_[i].key);
      else
        escaped(std::to_string(levels_[i].index - 1));
    }
    escaped(name);
    return pointer;
  }

  std::string_view text_;
  std::string_view source_;
  std::size_t consumed_ = 0;
  TJson root_;
  std::vector<TLevel> levels_;
};

std::string Where(std::string_view source, const std::string& pointer) {
  return std::string(source) + ": " + (pointer.empty() ? std::string("文書全体") : pointer) + ": ";
}

// Lines of the file a new file would not hold: every non-empty line that is not, exactly, a line
// of canonical in the first section of its name. Sections the engine drops (lines before the
// first header, a later section of an earlier name) are all left out.
std::vector<std::string> OtherLines(std::string_view fileBytes, const rtl::TStringList& canonical) {
  struct TSection {
    std::string header;
    std::unordered_map<std::string, int> lines;
  };
  std::unordered_map<std::string, TSection> sections;
  TSection* filling = nullptr;
  for (int i = 0; i < canonical.Count(); ++i) {
    const std::string& line = canonical.Strings(i);
    if (ini::IsSectionHeader(line)) {
      filling = &sections[rtl::NameKey(std::string_view(line).substr(1, line.size() - 2))];
      filling->header = line;
    } else if (!line.empty() && filling) {
      ++filling->lines[line];
    }
  }

  std::vector<std::string> other;
  std::string bytes(fileBytes);
  rtl::TLineSplitter splitter({bytes.data(), bytes.size()});
  std::unordered_set<std::string> seen;
  TSection* current = nullptr;
  std::span<char> span;
  while (splitter.Next(span)) {
    const std::string_view line(span.data(), span.size());
    if (line.empty()) continue;
    if (ini::IsSectionHeader(line)) {
      const std::string key = rtl::NameKey(line.substr(1, line.size() - 2));
      const bool first = seen.insert(key).second;
      const auto found = sections.find(key);
      current = first && found != sections.end() ? &found->second : nullptr;
      if (!current || current->header != line) other.emplace_back(line);
      continue;
    }
    if (current) {
      const auto found = current->lines.find(std::string(line));
      if (found != current->lines.end() && found->second > 0) {
        --found->second;
        continue;
      }
    }
    other.emplace_back(line);
  }
  return other;
}

TJson LeftOut(const profile::TFormText& form, std::string_view fileBytes,
              const profile::TInspection& inspection) {
  // What a new file from this document holds: the form saved into an empty document. A NUL is
  // shown in the document but no file can hold it, so its field counts as empty here and the
  // file's line as left out.
  profile::TChannelProfile canonical = profile::EncodeForm(form).Profile;
  auto dropNul = [](std::string& text) {
    if (text.find('\0') != std::string::npos) text.clear();
  };
  for (const profile::TSettingRow& row : profile::Settings()) {
    if (row.Kind == profile::TSettingRow::Text) dropNul(canonical.*row.Bytes);
    if (row.Kind == profile::TSettingRow::Channels)
      for (profile::TChannelEntry& channel : canonical.Channels) dropNul(channel.Name);
  }
  rtl::TStringList lines;
  {
    ini::TBigIniFile document("");
    canonical.Write(document);
    document.ExportLines(lines);
  }

  TJson leftOut = TJson::object();
  if (fileBytes.size() != 0) {
    TJson other = TJson::array();
    for (const std::string& line : OtherLines(fileBytes, lines))
      other.push_back(Utf8(rtl::DecodeCp932Lossless(line)));
    if (!other.empty()) leftOut["otherLines"] = std::move(other);
  }

  TJson undecodable = TJson::array();
  for (const profile::TSettingRow& row : profile::Settings()) {
    const std::string member = "/" + std::string(row.JsonName);
    if (row.Kind == profile::TSettingRow::Text && HoldsStandIn(profile::ShownText(form, row)))
      undecodable.push_back(member);
    if (row.Kind == profile::TSettingRow::Channels)
      for (std::size_t i = 0; i < form.Channels.size(); ++i)
        if (HoldsStandIn(form.Channels[i].Name))
          undecodable.push_back(member + "/" + std::to_string(i) + "/name");
  }
  if (!undecodable.empty()) leftOut["undecodable"] = std::move(undecodable);

  // What the core finds lost, in its own words.
  if (inspection.Find(profile::TFinding::TextAfterEndMark)) leftOut["textAfterByte26"] = true;
  return leftOut;
}

// The member of object, checked against its kind; nothing when it is absent.
class TMembers {
 public:
  TMembers(const TJson& object, std::string pointer, std::string_view source)
      : object_(object), pointer_(std::move(pointer)), source_(source) {}

  // A JSON pointer: "~" and "/" in a name are escaped, so the path is read back unambiguously.
  std::string Pointer(std::string_view key) const {
    std::string escaped;
    for (const char c : key) escaped += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
    return pointer_ + "/" + escaped;
  }

  [[noreturn]] void Fail(const std::string& pointer, std::string_view what) const {
    throw EJsonError(Where(source_, pointer) + std::string(what));
  }

  const TJson* Find(std::string_view key) const {
    const auto found = object_.find(key);
    return found == object_.end() ? nullptr : &*found;
  }

  std::optional<std::u16string> Text(std::string_view key) const {
    const TJson* value = Find(key);
    if (!value) return std::nullopt;
    if (!value->is_string()) Fail(Pointer(key), "文字列が必要です。");
    // The parser has checked the UTF-8 already.
    return rtl::Utf8ToUtf16(value->get_ref<const std::string&>()).value_or(std::u16string());
  }

  // Refuses every member not in known.
  void OnlyThese(std::span<const std::string_view> known) const {
    for (const auto& [key, value] : object_.items())
      if (std::find(known.begin(), known.end(), key) == known.end())
        Fail(Pointer(key), "この項目は使えません。");
  }

 private:
  const TJson& object_;
  std::string pointer_;
  std::string_view source_;
};

std::u16string Utf16(std::string_view text) {
  return rtl::Utf8ToUtf16(text).value_or(std::u16string());
}

// The "channels" member: names, or objects of a name and its check mark.
void ReadChannels(const TJson& channels, const std::string& pointer, std::string_view source,
                  std::vector<profile::TFormChannel>& into) {
  if (!channels.is_array()) throw EJsonError(Where(source, pointer) + "配列が必要です。");
  for (std::size_t i = 0; i < channels.size(); ++i) {
    const TJson& channel = channels[i];
    const std::string at = pointer + "/" + std::to_string(i);
    // A plain string is a channel joined automatically.
    if (channel.is_string()) {
      into.push_back({Utf16(channel.get_ref<const std::string&>()), true});
      continue;
    }
    if (!channel.is_object())
      throw EJsonError(Where(source, at) + "オブジェクトか文字列が必要です。");
    TMembers entry(channel, at, source);
    constexpr std::string_view members[] = {"name", "autoConnect"};
    entry.OnlyThese(members);
    profile::TFormChannel added;
    const std::optional<std::u16string> name = entry.Text("name");
    if (!name) entry.Fail(at, "項目「name」(チャンネル名) が必要です。");
    added.Name = *name;
    if (const TJson* autoConnect = entry.Find("autoConnect")) {
      if (!autoConnect->is_boolean())
        entry.Fail(entry.Pointer("autoConnect"), "true か false が必要です。");
      added.AutoConnect = autoConnect->get<bool>();
    }
    into.push_back(std::move(added));
  }
}

TSpec ReadSpec(const TJson& object, const std::string& pointer, bool withFile,
               std::string_view source) {
  if (!object.is_object())
    throw EJsonError(Where(source, pointer) + "オブジェクト ({ … }) が必要です。");
  TMembers members(object, pointer, source);
  std::vector<std::string_view> known;
  if (withFile) known.push_back("file");
  for (const profile::TSettingRow& row : profile::Settings()) known.push_back(row.JsonName);
  known.push_back("leftOut");
  members.OnlyThese(known);

  TSpec wanted;
  wanted.Pointer = pointer;
  wanted.Form = profile::DefaultForm();
  profile::TFormText& form = wanted.Form;
  if (withFile) {
    const TJson* file = members.Find("file");
    if (!file) members.Fail(pointer, "項目「file」(書き出すファイルの名前) が必要です。");
    if (!file->is_string()) members.Fail(members.Pointer("file"), "文字列が必要です。");
    wanted.File = file->get<std::string>();
    if (!IsPlainFileName(wanted.File))
      members.Fail(members.Pointer("file"),
                   "「" + wanted.File +
                       "」は使えません。フォルダーの区切り (/ \\ :)、「.」と「..」、制御文字を"
                       "含まないファイル名が必要です。");
    if (const std::string refusal = profile::WindowsNameRefusal(wanted.File); !refusal.empty())
      members.Fail(members.Pointer("file"), refusal);
  }
  for (const profile::TSettingRow& row : profile::Settings()) {
    const std::string_view key = row.JsonName;
    switch (row.Kind) {
      case profile::TSettingRow::Text:
        if (auto text = members.Text(key)) (row.Shown ? form.*row.Shown : wanted.Start) = *text;
        break;
      case profile::TSettingRow::Port:
        if (const TJson* port = members.Find(key)) {
          if (!port->is_number_integer()) members.Fail(members.Pointer(key), "整数が必要です。");
          // The field's own text of the number, so the window's rules decide its range.
          form.Port = Utf16(port->dump());
        }
        break;
      case profile::TSettingRow::Encoding:
        if (const TJson* encoding = members.Find(key)) {
          const std::string* text =
              encoding->is_string() ? &encoding->get_ref<const std::string&>() : nullptr;
          const std::optional<irc::TEncoding> named =
              text ? profile::EncodingNamed(&profile::TEncodingRow::JsonName, *text) : std::nullopt;
          if (!named)
            members.Fail(
                members.Pointer(key),
                profile::EncodingChoices(&profile::TEncodingRow::JsonName, "\"") + " が必要です。");
          form.Encoding = *named;
        }
        break;
      case profile::TSettingRow::Channels:
        if (const TJson* channels = members.Find(key))
          ReadChannels(*channels, members.Pointer(key), source, form.Channels);
        break;
    }
  }
  return wanted;
}

}  // namespace

TJson ParseJson(std::string_view text, std::string_view source) {
  if (text.size() > kMaxJsonBytes) throw EJsonError(DocumentTooLargeText(source));
  TJsonBuilder builder(text, source);
  TCountingIterator first(text.data(), &builder.Consumed());
  TCountingIterator last(text.data() + text.size(), nullptr);
  TJson::sax_parse(first, last, &builder);
  return builder.Result();
}

std::string DocumentTooLargeText(std::string_view source) {
  return std::string(source) + ": JSON の文書が大きすぎます。上限は " +
         std::to_string(kMaxJsonBytes) + " バイトです。";
}

TJson ShowJson(const profile::TChannelProfile& profile, std::string_view fileBytes,
               const profile::TInspection& inspection) {
  const profile::TFormText form = profile::FormFromProfile(profile);
  TJson document;
  for (const profile::TSettingRow& row : profile::Settings()) {
    TJson& member = document[std::string(row.JsonName)];
    switch (row.Kind) {
      case profile::TSettingRow::Text:
        member = Utf8(profile::ShownText(form, row));
        break;
      case profile::TSettingRow::Port:
        member = profile::PortSpin().Value(form.Port);
        break;
      case profile::TSettingRow::Encoding:
        member = profile::EncodingRow(form.Encoding).JsonName;
        break;
      case profile::TSettingRow::Channels:
        member = TJson::array();
        for (const profile::TFormChannel& channel : form.Channels)
          member.push_back({{"name", Utf8(channel.Name)}, {"autoConnect", channel.AutoConnect}});
        break;
    }
  }
  TJson leftOut = LeftOut(form, fileBytes, inspection);
  if (!leftOut.empty()) document["leftOut"] = std::move(leftOut);
  // What the file's inspection found, each with its weight for a save, as every front end
  // weighs it.
  TJson findings = TJson::array();
  for (const profile::TFinding& finding : inspection.Findings) {
    const profile::TWeight weight = profile::WeightOf(finding.What);
    findings.push_back({{"weight", weight == profile::TWeight::Refuses    ? "refuses"
                                   : weight == profile::TWeight::NeedsYes ? "needsYes"
                                                                          : "warning"},
                        {"text", profile::Describe(finding)}});
  }
  if (!findings.empty()) document["findings"] = std::move(findings);
  return document;
}

std::vector<TSpec> ReadSpecs(const TJson& document, bool withFile, std::string_view source) {
  std::vector<TSpec> specs;
  if (!withFile) {
    specs.push_back(ReadSpec(document, "", false, source));
    return specs;
  }
  if (!document.is_array())
    throw EJsonError(Where(source, "") + "--out-dir には、オブジェクトの配列 ([ … ]) が必要です。");
  for (std::size_t i = 0; i < document.size(); ++i)
    specs.push_back(ReadSpec(document[i], "/" + std::to_string(i), true, source));
  return specs;
}

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || c == '/' || c == '\\' || c == ':') return false;
  }
  return true;
}

}  // namespace qchannel
