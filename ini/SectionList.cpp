#include "ini/SectionList.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "ini/KeyText.h"
#include "rtl/Cp932.h"

namespace ini {

namespace {

// A packed section up to this size is searched line by line: that costs no more than a hash
// look-up, and a document of many small sections then never needs their line lists. A larger one
// gets its line list and that list's index, so a section walked key by key stays linear.
constexpr std::size_t kScannedBytes = 512;

}  // namespace

void TPackedText::Put(char mark, const char* text, std::size_t size) {
  char* const out = base_ + size_;
  std::memmove(out + 1, text, size);
  *out = mark;
  size_ += size + 1;
  if (mark == kHeaderMark) ++headers_;
}

bool TPackedText::TakeLine(std::string_view& lines, std::string_view& line) {
  if (lines.empty()) return false;
  const std::size_t end = std::min(lines.find(kLineMark, 1), lines.size());
  line = lines.substr(1, end - 1);
  lines.remove_prefix(end);
  return true;
}

TSectionList::TEntry::TEntry(TEntry&& other) noexcept
    : data_(other.data_), nameSize_(other.nameSize_), linesSize_(other.linesSize_) {
  other.data_ = nullptr;
  other.nameSize_ = 0;
  other.linesSize_ = 0;
}

TSectionList::TEntry& TSectionList::TEntry::operator=(TEntry&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    nameSize_ = std::exchange(other.nameSize_, 0);
    linesSize_ = std::exchange(other.linesSize_, 0);
  }
  return *this;
}

void TSectionList::TEntry::Release() {
  // The owned part goes back into the owner it came in, which frees it.
  if (Owned()) const std::unique_ptr<TOwned> owned(AsOwned());
  data_ = nullptr;
  nameSize_ = 0;
  linesSize_ = 0;
}

const TSectionList::TEntry& TSectionList::At(int index) const {
  if (index < 0 || index >= Count()) ThrowIndexError(index);
  return entries_[static_cast<std::size_t>(index)];
}

TNameIndex::KeyAt TSectionList::KeyAt() const {
  return {this, [](const void* list, int position, std::string_view& key) {
            key = static_cast<const TSectionList*>(list)
                      ->entries_[static_cast<std::size_t>(position)]
                      .Name();
            return true;
          }};
}

std::unique_ptr<TSectionList::TOwned> TSectionList::MakeOwned(std::string_view name,
                                                              std::string_view packedLines) {
  auto owned = std::make_unique<TOwned>(TOwned{std::string(name), std::make_unique<TLineList>()});
  std::string_view line;
  while (TPackedText::TakeLine(packedLines, line)) owned->lines->AddView(line);
  return owned;
}

void TSectionList::Unpack(TEntry& entry) const {
  if (!entry.Owned()) entry = TEntry(MakeOwned(entry.Name(), entry.PackedLines()));
}

TLineList& TSectionList::LinesAt(int index) const {
  At(index);
  TEntry& entry = entries_[static_cast<std::size_t>(index)];
  Unpack(entry);
  return entry.Lines();
}

int TSectionList::AddObject(std::string name, std::unique_ptr<TLineList> lines) {
  entries_.emplace_back(std::make_unique<TOwned>(TOwned{std::move(name), std::move(lines)}));
  const int position = Count() - 1;
  index_.Appended(position, KeyAt());
  return position;
}

void TSectionList::AddPacked(std::string_view bytes, std::size_t headers) {
  entries_.reserve(entries_.size() + headers);
  // Each section runs from its header mark to the next one.
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t next = std::min(bytes.find(TPackedText::kHeaderMark, at + 1), bytes.size());
    const std::string_view section = bytes.substr(at + 1, next - at - 1);
    const std::size_t nameSize = std::min(section.find(TPackedText::kLineMark), section.size());
    const std::string_view name = section.substr(0, nameSize), lines = section.substr(nameSize);
    if (name.size() > TEntry::kMaxPacked || lines.size() > TEntry::kMaxPacked)
      entries_.emplace_back(MakeOwned(name, lines));
    else
      entries_.emplace_back(name.data(), static_cast<std::uint32_t>(name.size()),
                            static_cast<std::uint32_t>(lines.size()));
    index_.Appended(Count() - 1, KeyAt());
    at = next;
  }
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

bool TSectionList::HasLines(int index) const {
  const TEntry& entry = At(index);
  return entry.Owned() ? entry.Lines().Count() > 0 : !entry.PackedLines().empty();
}

bool TSectionList::FindLine(int index, std::string_view key, std::string_view& line) const {
  const TEntry& entry = At(index);
  if (!entry.Owned() && entry.PackedLines().size() <= kScannedBytes) {
    std::string_view packed = entry.PackedLines(), text, textKey;
    while (TPackedText::TakeLine(packed, text)) {
      if (LineKey(text, textKey) && SameKey(textKey, key)) {
        line = text;
        return true;
      }
    }
    return false;
  }
  const TLineList& lines = LinesAt(index);
  const int found = lines.IndexOfName(key);
  if (found < 0) return false;
  line = lines.Strings(found);
  return true;
}

int TSectionList::FindFrom(std::string_view name, int start) const {
  const int count = Count();
  if (count == 0) return -1;
  if (start < 0 || start >= count) start = 0;
  // Runs of operations on one section hit here without hashing.
  if (SameKey(entries_[static_cast<std::size_t>(start)].Name(), name)) return start;
  if (!index_.Built()) index_.Build(count, KeyAt());
  const int first = index_.Find(name, KeyAt());
  if (first < 0 || !index_.HasDuplicates()) return first;
  // Names stand twice only between reading a file and removing its duplicates: search in order.
  for (int i = start + 1; i < count; ++i)
    if (SameKey(entries_[static_cast<std::size_t>(i)].Name(), name)) return i;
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
    const std::string_view text = entry.Name();
    const std::size_t equals = FirstEquals(text);
    if (equals == rtl::npos) continue;
    std::string_view before = text.substr(0, equals);
    before = before.substr(0, before.find('\0'));
    if (SameKey(before, name)) return static_cast<int>(&entry - entries_.data());
  }
  return -1;
}

bool TSectionList::RemoveDuplicates(const TDuplicateSectionEvent& handler) {
  const std::size_t count = entries_.size();
  if (count < 2) return false;
  // The index that look-ups need anyway tells whether any name stands twice, without a sorted
  // copy of every name.
  if (!index_.Built()) index_.Build(Count(), KeyAt());
  if (!index_.HasDuplicates()) return false;

  // Discarded entries are taken out even when the handler throws, so no entry is left without
  // its line list.
  std::vector<bool> discarded(count, false);
  struct TCompact {
    TSectionList& list;
    const std::vector<bool>& discarded;
    ~TCompact() {
      std::size_t kept = 0;
      for (std::size_t i = 0; i < discarded.size(); ++i)
        if (!discarded[i]) list.entries_[kept++] = std::move(list.entries_[i]);
      list.entries_.erase(list.entries_.begin() + static_cast<std::ptrdiff_t>(kept),
                          list.entries_.end());
      list.index_.Forget();
      // A file of one section repeated a million times keeps no room for a million entries.
      if (list.entries_.capacity() / 2 > kept) {
        try {
          list.entries_.shrink_to_fit();
        } catch (...) {  // spare room is only memory; the entries are all there
        }
      }
    }
  } compact{*this, discarded};

  // Each later section of a name is offered against the survivor of that name so far, which
  // stands earlier in the file; the groups are keyed by the position of their first section.
  std::unordered_map<int, int> survivors;
  for (int later = 0; later < Count(); ++later) {
    if (index_.IsFirst(later)) continue;
    const int first = index_.Find(entries_[static_cast<std::size_t>(later)].Name(), KeyAt());
    int& survivor = survivors.try_emplace(first, first).first->second;
    bool keepEarlier = true;
    if (handler) {
      TLineList& earlierLines = LinesAt(survivor);
      TLineList& laterLines = LinesAt(later);
      keepEarlier =
          handler(entries_[static_cast<std::size_t>(later)].Name(), earlierLines, laterLines);
    }
    if (keepEarlier) {
      discarded[static_cast<std::size_t>(later)] = true;
    } else {
      discarded[static_cast<std::size_t>(survivor)] = true;
      survivor = later;
    }
  }
  return true;
}

}  // namespace ini
