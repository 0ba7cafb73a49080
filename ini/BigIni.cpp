#include "ini/BigIni.h"

#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "rtl/Cp932.h"
#include "rtl/IntConv.h"

namespace ini {

namespace {

std::uint64_t Mix(std::uint64_t h) {
  h *= 0xFF51AFD7ED558CCDull;
  return h ^ (h >> 33);
}

// Hashes bytes eight at a time, ASCII letters folded to lower case; false when a byte of 80 or
// more shows that the bytes are no pure ASCII name.
bool HashAscii(std::string_view bytes, std::uint32_t& hash) {
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ bytes.size();
  std::uint64_t word = 0;
  int filled = 0;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80) return false;
    word = word << 8 | (static_cast<unsigned>(b - 'A') < 26u ? b | 0x20u : b);
    if (++filled == 8) {
      h = Mix(h ^ word);
      word = 0;
      filled = 0;
    }
  }
  h = Mix(h ^ word);
  hash = static_cast<std::uint32_t>(h ^ (h >> 32));
  return true;
}

// The same hash for equal names. A name with a byte of 80 or more never equals a pure ASCII
// name, so the two kinds may hash differently: ASCII names by their lower-case bytes, without
// building their key; all others by NameKey.
std::uint32_t NameHash(std::string_view name) {
  std::uint32_t hash = 0;
  if (HashAscii(name, hash)) return hash;
  std::uint64_t h = 0x9E3779B97F4A7C15ull;
  for (const char c : rtl::NameKey(name)) h = Mix(h ^ static_cast<unsigned char>(c));
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

// rtl::SameName with a shortcut for ASCII names of one length. Before the first byte of 80 or
// more both names are single-byte characters at the same positions, so a difference there makes
// the names differ whatever follows.
bool SameKey(std::string_view a, std::string_view b) {
  if (a.size() == b.size()) {
    std::size_t i = 0;
    for (; i < a.size(); ++i) {
      const auto x = static_cast<unsigned char>(a[i]);
      const auto y = static_cast<unsigned char>(b[i]);
      if ((x | y) >= 0x80) break;
      if (x != y) {
        const unsigned lower = x | 0x20u;
        if (lower != (y | 0x20u) || lower - 'a' >= 26u) return false;
      }
    }
    if (i == a.size()) return true;
  }
  return rtl::SameName(a, b);
}

// The position of the first "=" character of s, never a trail byte. Where no byte before the
// first "=" byte is 80 or more, that byte is it.
std::size_t FirstEquals(std::string_view s) {
  const void* found = std::memchr(s.data(), '=', s.size());
  if (!found) return rtl::npos;
  const auto at = static_cast<std::size_t>(static_cast<const char*>(found) - s.data());
  for (std::size_t i = 0; i < at; ++i)
    if (static_cast<unsigned char>(s[i]) >= 0x80) return rtl::FindFirstChar(s, '=');
  return at;
}

// The key of a line: its text before the first "=". Lines without "=" have none.
bool LineKey(std::string_view line, std::string_view& key) {
  const std::size_t equals = FirstEquals(line);
  if (equals == rtl::npos) return false;
  key = line.substr(0, equals);
  return true;
}

std::string_view LineValue(std::string_view line) {
  const std::size_t equals = FirstEquals(line);
  return equals == rtl::npos ? std::string_view() : line.substr(equals + 1);
}

bool IsBlankOrTab(char c) {
  return c == ' ' || c == '\t';
}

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

[[noreturn]] void ThrowIndex(int index) {
  throw rtl::EStringListError("List index out of bounds (" + std::to_string(index) + ")");
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TNameIndex

void TNameIndex::Forget() {
  slots_.clear();
  first_.clear();
  used_ = 0;
  last_ = -1;
  built_ = false;
  duplicates_ = false;
}

void TNameIndex::Build(int count, const KeyAt& keyAt) {
  Forget();
  std::size_t size = 16;
  while (7 * size < 8 * static_cast<std::size_t>(count)) size *= 2;
  slots_.assign(size, TSlot{});
  first_.assign(static_cast<std::size_t>(count), false);
  built_ = true;
  // Each entry lands on a random slot of what may be a big table: the slot of the entry kAhead
  // places on is fetched from memory while this one goes in. A small ring holds their hashes.
  constexpr int kAhead = 16;
  std::uint32_t ring[kAhead];
  const std::size_t mask = size - 1;
  std::string_view key;
  const auto hashAt = [&](int position) {
    const std::uint32_t hash = keyAt(position, key) ? NameHash(key) : 0;
    __builtin_prefetch(&slots_[hash & mask]);
    return hash;
  };
  for (int position = 0; position < count && position < kAhead; ++position)
    ring[position] = hashAt(position);
  for (int position = 0; position < count; ++position) {
    const std::uint32_t hash = ring[position % kAhead];
    if (position + kAhead < count) ring[position % kAhead] = hashAt(position + kAhead);
    if (keyAt(position, key)) Insert(position, hash, keyAt);
  }
}

void TNameIndex::Appended(int position, const KeyAt& keyAt) {
  if (!built_) return;
  first_.push_back(false);
  std::string_view key;
  if (keyAt(position, key)) Insert(position, NameHash(key), keyAt);
}

void TNameIndex::Insert(int position, std::uint32_t hash, const KeyAt& keyAt) {
  if (8 * (used_ + 1) > 7 * slots_.size()) Grow();
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    TSlot& slot = slots_[i];
    if (slot.position1 == 0) {
      slot.position1 = static_cast<std::uint32_t>(position) + 1;
      slot.hash = hash;
      first_[static_cast<std::size_t>(position)] = true;
      ++used_;
      return;
    }
    std::string_view key, other;
    if (slot.hash == hash && keyAt(position, key) &&
        keyAt(static_cast<int>(slot.position1 - 1), other) && SameKey(other, key)) {
      duplicates_ = true;  // the earlier position keeps the name
      return;
    }
  }
}

void TNameIndex::Grow() {
  std::vector<TSlot> old = std::move(slots_);
  slots_.assign(std::max<std::size_t>(16, old.size() * 2), TSlot{});
  const std::size_t mask = slots_.size() - 1;
  for (const TSlot& slot : old) {
    if (slot.position1 == 0) continue;
    std::size_t i = slot.hash & mask;
    while (slots_[i].position1 != 0) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

int TNameIndex::Find(std::string_view name, const KeyAt& keyAt) const {
  if (slots_.empty()) return -1;
  std::string_view key;
  for (const int position : {last_ + 1, last_}) {
    if (position >= 0 && static_cast<std::size_t>(position) < first_.size() &&
        first_[static_cast<std::size_t>(position)] && keyAt(position, key) && SameKey(key, name))
      return last_ = position;
  }
  const std::uint32_t hash = NameHash(name);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const TSlot& slot = slots_[i];
    if (slot.position1 == 0) return -1;
    const int position = static_cast<int>(slot.position1 - 1);
    if (slot.hash == hash && keyAt(position, key) && SameKey(key, name)) return last_ = position;
  }
}

// ---------------------------------------------------------------------------------------------
// TLineList

TLineList::TLine TLineList::TLine::Copy(std::string_view text) {
  if (text.empty()) return TLine(nullptr, 0, false);
  char* data = std::allocator<char>().allocate(text.size());
  std::memcpy(data, text.data(), text.size());
  return TLine(data, text.size(), true);
}

TLineList::TLine::TLine(TLine&& other) noexcept
    : data_(other.data_), size_(other.size_), owned_(other.owned_) {
  other.data_ = nullptr;
  other.size_ = 0;
  other.owned_ = false;
}

TLineList::TLine& TLineList::TLine::operator=(TLine&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = other.data_;
    size_ = other.size_;
    owned_ = other.owned_;
    other.data_ = nullptr;
    other.size_ = 0;
    other.owned_ = false;
  }
  return *this;
}

void TLineList::TLine::Release() {
  if (owned_) std::allocator<char>().deallocate(const_cast<char*>(data_), size_);
  data_ = nullptr;
  size_ = 0;
  owned_ = false;
}

const TLineList::TLine& TLineList::At(int index) const {
  if (index < 0 || index >= Count()) ThrowIndex(index);
  return lines_[static_cast<std::size_t>(index)];
}

TNameIndex::KeyAt TLineList::KeyAt() const {
  return {
      this, [](const void* list, int position, std::string_view& key) {
        return LineKey(
            static_cast<const TLineList*>(list)->lines_[static_cast<std::size_t>(position)].Text(),
            key);
      }};
}

void TLineList::SetStrings(int index, std::string_view text) {
  At(index);
  TLine line = TLine::Copy(text);
  if (index_.Built()) {
    std::string_view oldKey, newKey;
    const bool hadKey = LineKey(Strings(index), oldKey);
    const bool hasKey = LineKey(text, newKey);
    // The index holds first positions by key; it stays right only if the key stays the same.
    if (hadKey != hasKey || (hadKey && !SameKey(oldKey, newKey))) index_.Forget();
  }
  lines_[static_cast<std::size_t>(index)] = std::move(line);
}

int TLineList::Add(std::string_view text) {
  lines_.push_back(TLine::Copy(text));
  Changed(Count() - 1);
  return Count() - 1;
}

void TLineList::AddView(std::string_view text) {
  lines_.push_back(TLine::View(text));
  Changed(Count() - 1);
}

void TLineList::Changed(int position) {
  index_.Appended(position, KeyAt());
}

void TLineList::Insert(int index, std::string_view text) {
  if (index < 0 || index > Count()) ThrowIndex(index);
  lines_.insert(lines_.begin() + index, TLine::Copy(text));
  index_.Forget();
}

void TLineList::Delete(int index) {
  At(index);
  lines_.erase(lines_.begin() + index);
  index_.Forget();
}

void TLineList::Clear() {
  lines_.clear();
  index_.Forget();
}

void TLineList::AddStrings(const TLineList& other) {
  const int count = other.Count();
  for (int i = 0; i < count; ++i) Add(other.Strings(i));
}

int TLineList::IndexOfName(std::string_view name) const {
  if (!index_.Built()) index_.Build(Count(), KeyAt());
  return index_.Find(name, KeyAt());
}

std::string TLineList::Values(std::string_view name) const {
  const int index = IndexOfName(name);
  return index < 0 ? std::string() : std::string(LineValue(Strings(index)));
}

// ---------------------------------------------------------------------------------------------
// TSectionList

const TSectionList::TEntry& TSectionList::At(int index) const {
  if (index < 0 || index >= Count()) ThrowIndex(index);
  return entries_[static_cast<std::size_t>(index)];
}

TNameIndex::KeyAt TSectionList::KeyAt() const {
  return {this, [](const void* list, int position, std::string_view& key) {
            key = static_cast<const TSectionList*>(list)
                      ->entries_[static_cast<std::size_t>(position)]
                      .name;
            return true;
          }};
}

TLineList& TSectionList::LinesAt(int index) const {
  return *At(index).lines;
}

int TSectionList::AddObject(std::string name, std::unique_ptr<TLineList> lines) {
  entries_.push_back({std::move(name), std::move(lines)});
  const int position = Count() - 1;
  index_.Appended(position, KeyAt());
  return position;
}

void TSectionList::Delete(int index) {
  At(index);
  entries_.erase(entries_.begin() + index);
  index_.Forget();
}

void TSectionList::Clear() {
  entries_.clear();
  index_.Forget();
}

int TSectionList::FindFrom(std::string_view name, int start) const {
  const int count = Count();
  if (count == 0) return -1;
  if (start < 0 || start >= count) start = 0;
  // Runs of operations on one section hit here without hashing.
  if (SameKey(entries_[static_cast<std::size_t>(start)].name, name)) return start;
  if (!index_.Built()) index_.Build(count, KeyAt());
  const int first = index_.Find(name, KeyAt());
  if (first < 0 || !index_.HasDuplicates()) return first;
  // Names stand twice only between reading a file and removing its duplicates: search in order.
  for (int i = start + 1; i < count; ++i)
    if (SameKey(entries_[static_cast<std::size_t>(i)].name, name)) return i;
  return first;
}

int TSectionList::IndexOf(std::string_view name) {
  const int found = FindFrom(name, LastFound);
  if (found >= 0) LastFound = found;
  return found;
}

int TSectionList::FindEntryName(std::string_view name) const {
  // The two texts are compared as far as their first NUL, as zero-terminated strings are.
  name = name.substr(0, name.find('\0'));
  for (const TEntry& entry : entries_) {
    const std::size_t equals = FirstEquals(entry.name);
    if (equals == rtl::npos) continue;
    std::string_view before = std::string_view(entry.name).substr(0, equals);
    before = before.substr(0, before.find('\0'));
    if (SameKey(before, name)) return static_cast<int>(&entry - entries_.data());
  }
  return -1;
}

bool TSectionList::RemoveDuplicates(const TDuplicateSectionEvent& handler) {
  const std::size_t count = entries_.size();
  if (count < 2) return false;

  // Equal names get equal keys; sorting by key and then by position puts each group in file
  // order, so the survivor always stands before the candidate.
  std::vector<std::pair<std::string, std::size_t>> sorted;
  sorted.reserve(count);
  for (std::size_t i = 0; i < count; ++i) sorted.emplace_back(rtl::NameKey(entries_[i].name), i);
  std::sort(sorted.begin(), sorted.end());

  // Discarded entries are taken out even when the handler throws, so no entry is left without
  // its line list.
  struct TCompact {
    TSectionList& list;
    ~TCompact() {
      std::erase_if(list.entries_, [](const TEntry& entry) { return !entry.lines; });
      list.index_.Forget();
    }
  } compact{*this};

  bool discarded = false;
  std::size_t survivor = 0;
  for (std::size_t candidate = 1; candidate < count; ++candidate) {
    if (sorted[candidate].first != sorted[survivor].first) {
      survivor = candidate;
      continue;
    }
    TEntry& earlier = entries_[sorted[survivor].second];
    TEntry& later = entries_[sorted[candidate].second];
    const bool keepEarlier = !handler || handler(later.name, *earlier.lines, *later.lines);
    if (keepEarlier) {
      later.lines.reset();
    } else {
      earlier.lines.reset();
      survivor = candidate;
    }
    discarded = true;
  }
  return discarded;
}

// ---------------------------------------------------------------------------------------------
// TBigIniFile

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
  struct stat info {};
  if (::stat(fileName.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return;
    // Anything else (no permission on the folder, say) is reported by the open below.
  } else if (S_ISDIR(info.st_mode)) {
    return;
  }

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

namespace {

// The position of the first "=" of p[0, size) at or after from, where from is a character
// boundary; npos when there is none.
std::size_t FirstEquals(const char* p, std::size_t from, std::size_t size) {
  const std::size_t found = FirstEquals(std::string_view(p + from, size - from));
  return found == rtl::npos ? rtl::npos : found + from;
}

// Removes blanks and tabs around the first "=", shortening size. Blanks before it go first;
// where the byte before them is a lead byte, taking them out makes that "=" the trail byte of a
// character, and the next "=" becomes the first.
void TrimEquals(char* p, std::size_t& size) {
  std::size_t from = 0;
  std::size_t equals = FirstEquals(p, 0, size);
  while (equals != rtl::npos && equals != 0) {
    std::size_t blanks = equals;
    while (blanks > from && IsBlankOrTab(p[blanks - 1])) --blanks;
    if (blanks == equals) break;
    std::memmove(p + blanks, p + equals, size - equals);
    size -= equals - blanks;
    if (FirstEquals(p, from, blanks + 1) == blanks) {
      equals = blanks;
      break;
    }
    from = blanks + 1;
    equals = FirstEquals(p, from, size);
  }
  if (equals == rtl::npos || equals == 0) return;
  std::size_t after = equals + 1;
  while (after < size && IsBlankOrTab(p[after])) ++after;
  std::memmove(p + equals + 1, p + after, size - after);
  size -= after - equals - 1;
}

}  // namespace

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
  if (TrimAroundEquals) TrimEquals(p, size);
  if (StripQuotes) {
    const std::size_t equals = FirstEquals(p, 0, size);
    if (equals != rtl::npos && equals != 0 && size - equals - 1 >= 2 &&
        p[size - 1] == p[equals + 1] && (p[size - 1] == '"' || p[size - 1] == '\'')) {
      std::memmove(p + equals + 1, p + equals + 2, size - equals - 3);
      size -= 2;
    }
  }
  if (TrimTrailing)
    while (size > 0 && static_cast<unsigned char>(p[size - 1]) < 33) --size;
  if (KeyLinesOnly && FirstEquals(p, 0, size) == rtl::npos) return false;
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
