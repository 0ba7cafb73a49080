#include "ini/ClientView.h"

#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ini/BigIni.h"
#include "ini/KeyText.h"
#include "ini/LineRules.h"
#include "rtl/Cp932.h"

namespace ini {

namespace {

// The name of a line the client takes for a section header: its trimmed text starts with "[" and
// a "]" character follows; the name is what stands between the first and the last of them.
bool ClientHeader(std::string_view line, std::string_view& name) {
  // Most lines are told apart by their first bytes, without reading their ends: in a long file
  // every line's end is another read of memory.
  std::size_t first = 0;
  while (first < line.size() && IsClientBlank(line[first])) ++first;
  if (first == line.size() || line[first] != '[') return false;
  const std::string_view text = TrimClientBlanks(line);
  const std::size_t close = rtl::FindLastDelimiter("]", text);
  if (close == rtl::npos || close == 0) return false;
  name = text.substr(1, close - 1);
  return true;
}

// The index in keys of the section named name, or -1.
int Wanted(std::span<const TWrittenKeys> keys, std::string_view name) {
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (SameKey(keys[i].Section, name)) return static_cast<int>(i);
  return -1;
}

// Where the client's first section of a written name is a line of this engine's, that line
// becomes a header, and a later engine section of the name is merged behind it. False when the
// client and this engine already start those sections at the same lines.
bool MatchHeaders(TBigIniFile& file, std::span<const TWrittenKeys> keys) {
  TSectionList& sections = file.Sections;
  std::vector<bool> seen(keys.size(), false);
  // (section, line) of each line to become a header.
  std::vector<std::pair<int, int>> headers;
  for (int s = 0; s < sections.Count(); ++s) {
    if (const int own = Wanted(keys, sections.Strings(s)); own >= 0) seen[own] = true;
    int line = 0;
    sections.ForEachLine(s, [&](std::string_view text) {
      std::string_view name;
      if (ClientHeader(text, name))
        if (const int wanted = Wanted(keys, name); wanted >= 0 && !seen[wanted]) {
          seen[wanted] = true;
          headers.emplace_back(s, line);
        }
      ++line;
    });
  }
  if (headers.empty()) return false;

  rtl::TStringList lines;
  std::size_t next = 0;
  for (int s = 0; s < sections.Count(); ++s) {
    if (!sections.HasLines(s)) continue;
    lines.Add("[" + std::string(sections.Strings(s)) + "]");
    int line = 0;
    sections.ForEachLine(s, [&](std::string_view text) {
      std::string_view name;
      if (next < headers.size() && headers[next] == std::pair(s, line)) {
        ClientHeader(text, name);
        lines.Add("[" + std::string(name) + "]");
        ++next;
      } else {
        lines.Add(std::string(text));
      }
      ++line;
    });
  }
  // The client reads the first section of a name only; the engine's later one joins it, so both
  // read the lines of the first before those of the second.
  TDuplicateSectionEvent merge = [](std::string_view, TLineList& earlier, TLineList& later) {
    earlier.AddStrings(later);
    return true;
  };
  std::swap(merge, file.OnDuplicateSection);
  try {
    file.Clear();
    file.ImportLines(lines);
  } catch (...) {
    std::swap(merge, file.OnDuplicateSection);
    throw;
  }
  std::swap(merge, file.OnDuplicateSection);
  return true;
}

// In one section: the first line the client reads for each written key, spelled as the engine
// spells it. The client's section ends at the first line it takes for a header.
bool MatchKeys(TLineList& lines, const TWrittenKeys& keys) {
  bool changed = false;
  std::unordered_set<std::string> seen;
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string_view line = lines.Strings(i);
    std::string_view name;
    if (ClientHeader(line, name)) break;
    const std::string_view text = TrimClientBlanks(line);
    if (text.empty()) continue;
    const std::size_t equals = FirstEquals(text);
    const std::string_view key = TrimClientBlanks(text.substr(0, equals));
    if (key.empty() || !keys.Writes(key) || !seen.insert(rtl::NameKey(key)).second) continue;
    std::string_view engineKey;
    if (LineKey(line, engineKey) && engineKey == key) continue;
    const std::string_view value =
        equals == rtl::npos ? std::string_view() : TrimClientBlanks(text.substr(equals + 1));
    std::string spelled;
    spelled.append(key).append("=").append(value);
    lines.SetStrings(i, spelled);
    changed = true;
  }
  return changed;
}

}  // namespace

std::string_view TrimClientBlanks(std::string_view text) {
  while (!text.empty() && IsClientBlank(text.front())) text.remove_prefix(1);
  // A blank is never the trail byte of a two-byte character.
  while (!text.empty() && IsClientBlank(text.back())) text.remove_suffix(1);
  return text;
}

void MatchClientReading(TBigIniFile& file, std::span<const TWrittenKeys> keys) {
  bool changed = MatchHeaders(file, keys);
  for (const TWrittenKeys& written : keys) {
    if (!written.Writes) continue;
    const int index = file.Sections.FindFrom(written.Section, 0);
    if (index >= 0 && file.Sections.HasLines(index))
      changed = MatchKeys(file.Sections.LinesAt(index), written) || changed;
  }
  if (changed) file.Modified = true;
}

}  // namespace ini
