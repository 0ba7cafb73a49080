#include "ini/BigIni.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "ini/KeyText.h"
#include "ini/LoadRules.h"
#include "rtl/Cp932.h"
#include "rtl/IntConv.h"
#include "rtl/IoError.h"
#include "rtl/PathKind.h"

namespace ini {

namespace {

// Suspends a target list's change notifications for a scope.
template <typename List>
class TUpdateScope {
 public:
  explicit TUpdateScope(List& list) : list_(list) { list_.BeginUpdate(); }
  ~TUpdateScope() { list_.EndUpdate(); }
  TUpdateScope(const TUpdateScope&) = delete;
  TUpdateScope& operator=(const TUpdateScope&) = delete;

 private:
  List& list_;
};

// The first byte of text that a written line cannot hold, or npos.
std::size_t FirstUnwritable(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\x1a\0", 4));
}

std::string ByteName(char c) {
  switch (c) {
    case '\r':
      return "a carriage return (byte 13)";
    case '\n':
      return "a line feed (byte 10)";
    case '\x1a':
      return "an end-of-file mark (byte 26)";
    default:
      return "a NUL byte (byte 0)";
  }
}

// The text as a message can show it: the refused bytes by name.
std::string Printable(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '\r':
        out += "<CR>";
        break;
      case '\n':
        out += "<LF>";
        break;
      case '\x1a':
        out += "<1A>";
        break;
      case '\0':
        out += "<NUL>";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Refuses a write whose line or header would break apart in the file, before anything changes.
void CheckWritable(std::string_view section, std::string_view key, std::string_view value) {
  const std::pair<const char*, std::string_view> parts[] = {
      {"section name", section}, {"key", key}, {"value", value}};
  for (const auto& [part, text] : parts) {
    const std::size_t at = FirstUnwritable(text);
    if (at == std::string_view::npos) continue;
    throw EUnwritableText("Cannot write key \"" + Printable(key) + "\" of section [" +
                          Printable(section) + "]: the " + part + " holds " + ByteName(text[at]) +
                          ", which the file cannot hold");
  }
}

}  // namespace

TBigIniFile::TBigIniFile(const std::string& fileName) {
  SetFileName(fileName);
}

TBigIniFile::~TBigIniFile() {
  if (Modified && !FWriteBackFailed) {
    try {
      WriteBack();
    } catch (const std::exception& error) {
      try {
        if (OnDestroyError)
          OnDestroyError(error);
        else
          std::fprintf(stderr, "%s\n", error.what());
      } catch (...) {
        std::fprintf(stderr, "%s\n", error.what());
      }
    }
  }
  ClearSections();
}

void TBigIniFile::SetFileName(const std::string& fileName) {
  WriteBack();
  ClearSections();
  FFileName = fileName;
  if (!FFileName.empty()) AppendFromFile(FFileName);
  Modified = false;
}

void TBigIniFile::ClearSections() {
  Sections.Clear();
  Sections.LastFound = 0;
  FBuffers.clear();
}

void TBigIniFile::Clear() {
  ClearSections();
}

void TBigIniFile::AppendFromFile(const std::string& fileName) {
  CurrentSection = 0;
  // Anything but nothing and a folder is opened; the open reports why it cannot (no permission
  // on the folder, say).
  const rtl::TPathKind kind = rtl::PathKind(fileName);
  if (kind == rtl::TPathKind::Missing || kind == rtl::TPathKind::Folder) return;

  try {
    FBuffers.push_back(rtl::ReadTextFile(fileName, TextBufferSize));
    const rtl::TTextBuffer& bytes = FBuffers.back();
    rtl::TLineSplitter splitter({bytes.Data.get(), bytes.Size});
    TLineList* current = nullptr;
    std::span<char> line;
    bool used = false;
    while (splitter.Next(line)) used |= TakeLine(line, current, false);
    // A file of nothing but empty lines or stray bytes need not stay in memory.
    if (!used) FBuffers.pop_back();
    FinishLoad();
  } catch (const rtl::EOutOfMemory&) {
    throw;
  } catch (const std::bad_alloc&) {
    // Said in words that name the file, for the error box.
    throw rtl::EOutOfMemory(rtl::EOutOfMemory::Loading, fileName);
  }
}

void TBigIniFile::ImportLines(const rtl::TStringList& source) {
  CurrentSection = 0;
  TLineList* current = nullptr;
  std::string line;
  for (int i = 0; i < source.Count(); ++i) {
    line = source.Strings(i);
    TakeLine({line.data(), line.size()}, current, true);
  }
  FinishLoad();
}

void TBigIniFile::FinishLoad() {
  if (Sections.RemoveDuplicates(OnDuplicateSection)) Modified = true;
}

bool TBigIniFile::TakeLine(std::span<char> line, TLineList*& current, bool ownsBytes) {
  char* const p = line.data();
  std::size_t size = line.size();
  if (size == 0 || (DropComments && p[0] == ';')) return false;
  if (p[0] == '[' && p[size - 1] == ']' && size >= 2) {
    auto lines = std::make_unique<TLineList>();
    current = lines.get();
    Sections.AddObject(std::string(p + 1, size - 2), std::move(lines));
    return false;
  }
  if (TrimAroundEquals) loadrules::TrimAroundEquals(p, size);
  if (StripQuotes) loadrules::StripQuotes(p, size);
  if (TrimTrailing) loadrules::TrimTrailing(p, size);
  if (KeyLinesOnly && !loadrules::HasEquals(p, size)) return false;
  if (!current) return false;
  if (ownsBytes)
    current->Add({p, size});
  else
    current->AddView({p, size});
  return true;
}

TBigIniFile::TKeyPlace TBigIniFile::LocateKey(std::string_view section, std::string_view key,
                                              bool create) {
  TKeyPlace place;
  int found = -1;
  const int count = Sections.Count();
  if (count > 0) {
    // Only a caller that thins Sections by hand can leave the position behind the end.
    if (CurrentSection < 0 || CurrentSection >= count) CurrentSection = 0;
    found = Sections.FindFrom(section, CurrentSection);
    // A failed search has looked at every section and stops at the one before its start.
    CurrentSection = found >= 0 ? found : (CurrentSection == 0 ? count - 1 : CurrentSection - 1);
  }
  if (found < 0) {
    if (create) {
      CurrentSection = Sections.AddObject(std::string(section), std::make_unique<TLineList>());
      place.lines = &Sections.LinesAt(CurrentSection);
    }
    return place;
  }
  place.lines = &Sections.LinesAt(found);
  place.index = place.lines->IndexOfName(key);
  return place;
}

void TBigIniFile::WriteBack() {
  if (!Modified) return;
  if (FFileName.empty()) {
    Modified = false;
    return;
  }
  try {
    rtl::TTextFileWriter out(FFileName, TextBufferSize);
    for (int s = 0; s < Sections.Count(); ++s) {
      const TLineList& lines = Sections.LinesAt(s);
      if (lines.Count() == 0) continue;
      out.Write("[");
      out.Write(Sections.Strings(s));
      out.WriteLine("]");
      for (int i = 0; i < lines.Count(); ++i) out.WriteLine(lines.Strings(i));
      out.WriteLine({});
    }
    out.Commit();
  } catch (const std::bad_alloc& error) {
    FWriteBackFailed = true;
    if (dynamic_cast<const rtl::EOutOfMemory*>(&error)) throw;
    throw rtl::EOutOfMemory(rtl::EOutOfMemory::Saving, FFileName);
  } catch (...) {
    FWriteBackFailed = true;
    throw;
  }
  Modified = false;
  FWriteBackFailed = false;
}

void TBigIniFile::Commit() {
  WriteBack();
}

void TBigIniFile::ExportLines(rtl::TStringList& target) {
  TUpdateScope scope(target);
  for (int s = 0; s < Sections.Count(); ++s) {
    const TLineList& lines = Sections.LinesAt(s);
    if (lines.Count() == 0) continue;
    target.Add("[" + Sections.Strings(s) + "]");
    for (int i = 0; i < lines.Count(); ++i) target.Add(std::string(lines.Strings(i)));
    target.Add(std::string());
  }
}

std::string TBigIniFile::ReadString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue) {
  const TKeyPlace place = LocateKey(section, key, false);
  if (!place.lines || place.index < 0) return std::string(defaultValue);
  return std::string(LineValue(place.lines->Strings(place.index)));
}

std::string TBigIniFile::ReadValue(std::string_view section, std::string_view key,
                                   std::string_view defaultValue) {
  const TKeyPlace place = LocateKey(section, key, false);
  if (!place.lines || place.index < 0) return std::string(defaultValue);
  return place.lines->Values(key);
}

void TBigIniFile::WriteString(std::string_view section, std::string_view key,
                              std::string_view value) {
  CheckWritable(section, key, value);
  if (key.empty()) {
    if (section.empty() && value.empty())
      WriteBack();
    else
      RemoveSection(section);
    return;
  }
  std::string line;
  line.reserve(key.size() + 1 + value.size());
  line.append(key).append("=").append(value);
  const TKeyPlace place = LocateKey(section, key, true);
  if (place.index < 0) {
    place.lines->Add(line);
    Modified = true;
  } else if (place.lines->Strings(place.index) != line) {
    place.lines->SetStrings(place.index, line);
    Modified = true;
  }
}

void TBigIniFile::WriteValue(std::string_view section, std::string_view key,
                             std::string_view value) {
  TBigIniFile::WriteString(section, key, value);
}

std::int32_t TBigIniFile::ReadInteger(std::string_view section, std::string_view key,
                                      std::int32_t defaultValue) {
  std::string text = ReadString(section, key, {});
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.erase(0, 1);
    text[0] = '$';
    text.resize(std::min<std::size_t>(text.size(), 256));
  }
  return rtl::TryStrToInt(text).value_or(defaultValue);
}

void TBigIniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
  WriteString(section, key, rtl::IntToStr(value));
}

bool TBigIniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) {
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TBigIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

namespace {

template <typename Convert, typename Value>
Value ReadConverted(const std::string& text, Convert convert, Value defaultValue) {
  if (text.empty()) return defaultValue;
  return convert(text).value_or(defaultValue);
}

}  // namespace

rtl::TDateTime TBigIniFile::ReadDate(std::string_view section, std::string_view key,
                                     rtl::TDateTime defaultValue) {
  return ReadConverted(ReadString(section, key, {}), rtl::TryStrToDate, defaultValue);
}

rtl::TDateTime TBigIniFile::ReadTime(std::string_view section, std::string_view key,
                                     rtl::TDateTime defaultValue) {
  return ReadConverted(ReadString(section, key, {}), rtl::TryStrToTime, defaultValue);
}

rtl::TDateTime TBigIniFile::ReadDateTime(std::string_view section, std::string_view key,
                                         rtl::TDateTime defaultValue) {
  return ReadConverted(ReadString(section, key, {}), rtl::TryStrToDateTime, defaultValue);
}

double TBigIniFile::ReadFloat(std::string_view section, std::string_view key, double defaultValue) {
  return ReadConverted(ReadString(section, key, {}), rtl::TryStrToFloat, defaultValue);
}

void TBigIniFile::WriteDate(std::string_view section, std::string_view key, rtl::TDateTime value) {
  WriteString(section, key, rtl::DateToStr(value));
}

void TBigIniFile::WriteTime(std::string_view section, std::string_view key, rtl::TDateTime value) {
  WriteString(section, key, rtl::TimeToStr(value));
}

void TBigIniFile::WriteDateTime(std::string_view section, std::string_view key,
                                rtl::TDateTime value) {
  WriteString(section, key, rtl::DateTimeToStr(value));
}

void TBigIniFile::WriteFloat(std::string_view section, std::string_view key, double value) {
  WriteString(section, key, rtl::FloatToStr(value));
}

std::int32_t TBigIniFile::ReadHexBytes(std::string_view section, std::string_view key,
                                       TStream& target) {
  const std::string text = ReadValue(section, key, {});
  const std::size_t count = text.size() / 2;
  std::string digits = "$..";
  for (std::size_t i = 0; i < count; ++i) {
    digits[1] = text[2 * i];
    digits[2] = text[2 * i + 1];
    const auto byte = static_cast<unsigned char>(rtl::TryStrToInt(digits).value_or(0) & 0xFF);
    target.Write(&byte, 1);
  }
  return static_cast<std::int32_t>(count);
}

void TBigIniFile::WriteHexBytes(std::string_view section, std::string_view key, TStream& source) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  unsigned char buffer[512];
  std::string text;
  for (std::size_t got; (got = source.Read(buffer, sizeof buffer)) > 0;) {
    for (std::size_t i = 0; i < got; ++i) {
      text += kDigits[buffer[i] >> 4];
      text += kDigits[buffer[i] & 0x0F];
    }
  }
  WriteValue(section, key, text);
}

void TBigIniFile::ReadKeyNames(std::string_view section, rtl::TStringList& target) {
  const int index = Sections.IndexOf(section);
  if (index < 0) return;
  const TLineList& lines = Sections.LinesAt(index);
  TUpdateScope scope(target);
  for (int i = 0; i < lines.Count(); ++i) {
    std::string_view key;
    if (!LineKey(lines.Strings(i), key) || key.empty()) continue;
    if (DropComments && key[0] == ';') continue;
    target.Add(std::string(key));
  }
}

void TBigIniFile::ReadSectionNames(TSectionNames& target) {
  TUpdateScope scope(target);
  target.Clear();
  for (int s = 0; s < Sections.Count(); ++s)
    target.AddObject(Sections.Strings(s), Sections.Objects(s));
}

void TBigIniFile::ReadSectionLines(std::string_view section, rtl::TStringList& target) {
  const int index = Sections.IndexOf(section);
  if (index < 0) return;
  const TLineList& lines = Sections.LinesAt(index);
  TUpdateScope scope(target);
  if (ClearTargetFirst) target.Clear();
  for (int i = 0; i < lines.Count(); ++i) target.Add(std::string(lines.Strings(i)));
}

bool TBigIniFile::HasSection(std::string_view section) {
  return Sections.IndexOf(section) >= 0;
}

bool TBigIniFile::HasKey(std::string_view section, std::string_view key) {
  const int index = Sections.IndexOf(section);
  if (index < 0) return false;
  // The answer of listing the section's key names and looking for key among them: listed
  // names are never empty and, with DropComments, never begin with ";". Equal names agree on
  // both.
  if (key.empty() || (DropComments && key[0] == ';')) return false;
  return Sections.LinesAt(index).IndexOfName(key) >= 0;
}

void TBigIniFile::RemoveKey(std::string_view section, std::string_view key) {
  const TKeyPlace place = LocateKey(section, key, true);
  if (place.index < 0) return;
  place.lines->Delete(place.index);
  Modified = true;
}

void TBigIniFile::RemoveSection(std::string_view section) {
  const int index = Sections.IndexOf(section);
  if (index < 0) return;
  Sections.Delete(index);
  Sections.LastFound = 0;
  Modified = true;
  if (CurrentSection >= Sections.Count()) CurrentSection = 0;
}

}  // namespace ini
