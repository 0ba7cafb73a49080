#include "ini/BigIni.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "ini/KeyText.h"
#include "ini/LineRules.h"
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

// Moves packed bytes that fill clearly less than their buffer into one of their own size, when
// memory allows: a file of many short sections packs into three quarters of itself.
std::string_view KeepPacked(rtl::TTextBuffer& buffer, std::string_view packed) {
  if (packed.size() >= buffer.Size - buffer.Size / 8) return packed;
  std::unique_ptr<char[]> exact;
  try {
    exact = std::make_unique_for_overwrite<char[]>(packed.size());
  } catch (const std::bad_alloc&) {
    return packed;  // the bytes are all there, only in a larger block
  }
  std::memcpy(exact.get(), packed.data(), packed.size());
  buffer.Data = std::move(exact);
  buffer.Size = packed.size();
  return {buffer.Data.get(), buffer.Size};
}

}  // namespace

TBigIniFile::TBigIniFile(const std::string& fileName, std::uint64_t maxFileBytes)
    : MaxFileBytes(maxFileBytes) {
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

  AppendBytes(fileName, [&] { return ReadBounded(fileName, TextBufferSize, MaxFileBytes); });
}

void TBigIniFile::LoadBytes(const std::string& fileName, rtl::TTextBuffer bytes) {
  WriteBack();
  ClearSections();
  FFileName = fileName;
  CurrentSection = 0;
  if (bytes.Size > MaxFileBytes) throw FileTooLarge(fileName, MaxFileBytes);
  AppendBytes(fileName, [&] { return std::move(bytes); });
  Modified = false;
}

void TBigIniFile::AppendBytes(const std::string& fileName,
                              const std::function<rtl::TTextBuffer()>& read) {
  try {
    FBuffers.push_back(read());
    const rtl::TTextBuffer& bytes = FBuffers.back();
    rtl::TLineSplitter splitter({bytes.Data.get(), bytes.Size});
    // The kept lines are packed where the file's bytes were. Packing stays behind the splitter:
    // a packed line takes one byte more than its text, and the line's end (or the room that the
    // first header's brackets left) holds it. Lines before the first header are not kept.
    TPackedText packed(bytes.Data.get());
    std::span<char> line;
    while (splitter.Next(line)) {
      std::size_t size = line.size();
      const TLineKind lineKind = Classify(line.data(), size);
      if (lineKind == TLineKind::Header)
        packed.Header(line.data() + 1, size - 2);
      else if (lineKind == TLineKind::Line && packed.Headers() > 0)
        packed.Line(line.data(), size);
    }
    // A file of nothing but empty lines or stray bytes need not stay in memory.
    if (packed.Headers() == 0) {
      FBuffers.pop_back();
    } else {
      Sections.AddPacked(KeepPacked(FBuffers.back(), packed.Bytes()), packed.Headers());
    }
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
    std::size_t size = line.size();
    const TLineKind kind = Classify(line.data(), size);
    if (kind == TLineKind::Header) {
      auto lines = std::make_unique<TLineList>();
      current = lines.get();
      Sections.AddObject(line.substr(1, size - 2), std::move(lines));
    } else if (kind == TLineKind::Line && current) {
      current->Add({line.data(), size});
    }
  }
  FinishLoad();
}

void TBigIniFile::FinishLoad() {
  if (Sections.RemoveDuplicates(OnDuplicateSection)) Modified = true;
}

TBigIniFile::TLineKind TBigIniFile::Classify(char* p, std::size_t& size) const {
  if (size == 0 || (DropComments && p[0] == ';')) return TLineKind::Skip;
  if (IsSectionHeader({p, size})) return TLineKind::Header;
  if (TrimAroundEquals) loadrules::TrimAroundEquals(p, size);
  if (StripQuotes) loadrules::StripQuotes(p, size);
  if (TrimTrailing) loadrules::TrimTrailing(p, size);
  if (KeyLinesOnly && !loadrules::HasEquals(p, size)) return TLineKind::Skip;
  return TLineKind::Line;
}

int TBigIniFile::LocateSection(std::string_view section, bool create) {
  int found = -1;
  const int count = Sections.Count();
  if (count > 0) {
    // Only a caller that thins Sections by hand can leave the position behind the end.
    if (CurrentSection < 0 || CurrentSection >= count) CurrentSection = 0;
    found = Sections.FindFrom(section, CurrentSection);
    // A failed search has looked at every section and stops at the one before its start.
    CurrentSection = found >= 0 ? found : (CurrentSection == 0 ? count - 1 : CurrentSection - 1);
  }
  if (found < 0 && create)
    found = CurrentSection =
        Sections.AddObject(std::string(section), std::make_unique<TLineList>());
  return found;
}

bool TBigIniFile::FindKeyLine(std::string_view section, std::string_view key,
                              std::string_view& line) {
  const int index = LocateSection(section, false);
  return index >= 0 && Sections.FindLine(index, key, line);
}

std::uint64_t TBigIniFile::WrittenSize() {
  std::uint64_t size = 0;
  for (int s = 0; s < Sections.Count() && size <= MaxFileBytes; ++s) {
    if (!Sections.HasLines(s)) continue;
    size += Sections.Strings(s).size() + 4 + 2;
    Sections.ForEachLine(s, [&](std::string_view line) { size += line.size() + 2; });
  }
  return size;
}

void TBigIniFile::WriteBack() {
  if (!Modified) return;
  if (FFileName.empty()) {
    Modified = false;
    return;
  }
  // Counted before anything is opened: the layout adds a line end to every line and an empty line
  // to every section, so a file near the bound that was loaded may not fit once saved.
  const std::uint64_t size = WrittenSize();
  if (size > MaxFileBytes) {
    FWriteBackFailed = true;
    throw FileTooLarge(FFileName, MaxFileBytes);
  }
  // A large document goes out a megabyte a write rather than a buffer's worth: with 24 MB, the
  // writes of 28 KB cost a tenth of the save, and the disk took longer to sync what they left.
  // A buffer smaller than the usual one is one a caller asked for, and stays.
  int buffer = TextBufferSize;
  if (buffer >= kFileReadBuffer)
    buffer = std::max(buffer, static_cast<int>(std::min<std::uint64_t>(size, kLargeWriteBuffer)));
  try {
    rtl::TTextFileWriter out(FFileName, buffer);
    for (int s = 0; s < Sections.Count(); ++s) {
      if (!Sections.HasLines(s)) continue;
      out.Write("[");
      out.Write(Sections.Strings(s));
      out.WriteLine("]");
      Sections.ForEachLine(s, [&](std::string_view line) { out.WriteLine(line); });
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
    if (!Sections.HasLines(s)) continue;
    target.Add("[" + std::string(Sections.Strings(s)) + "]");
    Sections.ForEachLine(s, [&](std::string_view line) { target.Add(std::string(line)); });
    target.Add(std::string());
  }
}

std::string TBigIniFile::ReadString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue) {
  std::string_view line;
  if (!FindKeyLine(section, key, line)) return std::string(defaultValue);
  return std::string(LineValue(line));
}

std::string TBigIniFile::ReadValue(std::string_view section, std::string_view key,
                                   std::string_view defaultValue) {
  // The value of the key's line as the section's own look-up finds it, which is what
  // ReadString gives; an override of ReadString does not change it.
  return TBigIniFile::ReadString(section, key, defaultValue);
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
  TLineList& lines = Sections.LinesAt(LocateSection(section, true));
  const int index = lines.IndexOfName(key);
  if (index < 0) {
    lines.Add(line);
    Modified = true;
  } else if (lines.Strings(index) != line) {
    lines.SetStrings(index, line);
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
  TUpdateScope scope(target);
  Sections.ForEachLine(index, [&](std::string_view line) {
    std::string_view key;
    if (!LineKey(line, key) || key.empty()) return;
    if (DropComments && key[0] == ';') return;
    target.Add(std::string(key));
  });
}

void TBigIniFile::ReadSectionNames(TSectionNames& target) {
  TUpdateScope scope(target);
  target.Clear();
  for (int s = 0; s < Sections.Count(); ++s)
    target.AddObject(std::string(Sections.Strings(s)), Sections.Objects(s));
}

void TBigIniFile::ReadSectionLines(std::string_view section, rtl::TStringList& target) {
  const int index = Sections.IndexOf(section);
  if (index < 0) return;
  TUpdateScope scope(target);
  if (ClearTargetFirst) target.Clear();
  Sections.ForEachLine(index, [&](std::string_view line) { target.Add(std::string(line)); });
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
  std::string_view line;
  return Sections.FindLine(index, key, line);
}

void TBigIniFile::RemoveKey(std::string_view section, std::string_view key) {
  TLineList& lines = Sections.LinesAt(LocateSection(section, true));
  const int index = lines.IndexOfName(key);
  if (index < 0) return;
  lines.Delete(index);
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
