#include "ini/SectionList.h"

#include <algorithm>
#include <utility>

#include "ini/KeyText.h"
#include "rtl/Cp932.h"

namespace ini {

const TSectionList::TEntry& TSectionList::At(int index) const {
  if (index < 0 || index >= Count()) ThrowIndexError(index);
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

}  // namespace ini
