// The sections of a document in file order.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ini/LineList.h"
#include "ini/NameIndex.h"

namespace ini {

// Receives the name, the earlier and the later line list of two sections of one name; true
// keeps the earlier section, false the later one. It may change both lists before it answers.
using TDuplicateSectionEvent =
    std::function<bool(std::string_view name, TLineList& earlier, TLineList& later)>;

// The document's sections in file order, each a name with its line list.
class TSectionList {
 public:
  TSectionList() = default;
  TSectionList(const TSectionList&) = delete;
  TSectionList& operator=(const TSectionList&) = delete;
  virtual ~TSectionList() = default;

  int Count() const { return static_cast<int>(entries_.size()); }
  const std::string& Strings(int index) const { return At(index).name; }
  TLineList* Objects(int index) const { return At(index).lines.get(); }
  TLineList& LinesAt(int index) const;
  int AddObject(std::string name, std::unique_ptr<TLineList> lines);
  void Delete(int index);
  void Clear();

  // The first section named name, searching from LastFound to the end and then from the start;
  // a hit becomes LastFound. -1 when there is none.
  virtual int IndexOf(std::string_view name);
  // The first entry whose text before its first "=" equals name, or -1. LastFound is untouched.
  virtual int FindEntryName(std::string_view name) const;
  // Discards all but one section of each name: without a handler the first in the file stays.
  // True when a section was discarded.
  bool RemoveDuplicates(const TDuplicateSectionEvent& handler);

  // The search of IndexOf from any start position, moving nothing.
  int FindFrom(std::string_view name, int start) const;

  int LastFound = 0;

 private:
  struct TEntry {
    std::string name;
    std::unique_ptr<TLineList> lines;
  };
  const TEntry& At(int index) const;
  TNameIndex::KeyAt KeyAt() const;

  std::vector<TEntry> entries_;
  mutable TNameIndex index_;
};

}  // namespace ini
