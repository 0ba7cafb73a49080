// The sections of a document in file order.
#pragma once

#include <cstddef>
#include <cstdint>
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

// The sections a load keeps, packed into the front of the file's own buffer: each header as
// kHeaderMark and its name, each line as kLineMark and its text. A file's lines end at CR and LF,
// so no name or line holds either mark and the packed bytes split again without lengths.
//
// The packed bytes never overtake the bytes still to be read: the loader packs only lines it
// has already split off, and every line after the first header has a byte of room, since the
// header's two brackets became one mark (see TBigIniFile::AppendFromFile).
class TPackedText {
 public:
  static constexpr char kHeaderMark = '\r';
  static constexpr char kLineMark = '\n';

  explicit TPackedText(char* base) : base_(base) {}
  void Header(const char* name, std::size_t size) { Put(kHeaderMark, name, size); }
  void Line(const char* text, std::size_t size) { Put(kLineMark, text, size); }
  std::string_view Bytes() const { return {base_, size_}; }
  std::size_t Headers() const { return headers_; }

  // Takes the first line off the packed lines of one section.
  static bool TakeLine(std::string_view& lines, std::string_view& line);

 private:
  void Put(char mark, const char* text, std::size_t size);

  char* base_;
  std::size_t size_ = 0;
  std::size_t headers_ = 0;
};

// The document's sections in file order, each a name with its line list.
//
// A loaded section stays a view of its packed bytes (16 bytes of its own) until something asks
// for its line list or changes it: a file of many small sections then costs little more than
// its size. Reading keys and lines goes through ForEachLine and FindLine, which make no list.
class TSectionList {
 public:
  TSectionList() = default;
  TSectionList(const TSectionList&) = delete;
  TSectionList& operator=(const TSectionList&) = delete;
  virtual ~TSectionList() = default;

  int Count() const { return static_cast<int>(entries_.size()); }
  std::string_view Strings(int index) const { return At(index).Name(); }
  // The section's line list, made from its packed lines on first use.
  TLineList* Objects(int index) const { return &LinesAt(index); }
  TLineList& LinesAt(int index) const;
  int AddObject(std::string name, std::unique_ptr<TLineList> lines);
  // Appends the sections of packed bytes (TPackedText::Bytes, holding headers sections), which
  // must outlive the list's use of them.
  void AddPacked(std::string_view packed, std::size_t headers);
  void Delete(int index);
  void Clear();

  // True when the section holds at least one line.
  bool HasLines(int index) const;
  // Calls visit(std::string_view line) for each line of the section, in order.
  template <typename Visit>
  void ForEachLine(int index, Visit&& visit) const;
  // The first line of the section whose key (its text before the first "=") equals key; false
  // when there is none.
  bool FindLine(int index, std::string_view key, std::string_view& line) const;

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
  struct TOwned {
    std::string name;
    std::unique_ptr<TLineList> lines;
  };

  // A packed section (its name, then its packed lines) or an owned name with its line list.
  class TEntry {
   public:
    static constexpr std::uint32_t kOwned = UINT32_MAX;
    // The largest name or packed lines a packed entry records; a longer section is owned.
    static constexpr std::size_t kMaxPacked = kOwned - 1;

    TEntry(const char* name, std::uint32_t nameSize, std::uint32_t linesSize)
        : data_(name), nameSize_(nameSize), linesSize_(linesSize) {}
    explicit TEntry(std::unique_ptr<TOwned> owned)
        : data_(owned.release()), nameSize_(0), linesSize_(kOwned) {}
    TEntry(TEntry&& other) noexcept;
    TEntry& operator=(TEntry&& other) noexcept;
    ~TEntry() { Release(); }

    bool Owned() const { return linesSize_ == kOwned; }
    std::string_view Name() const {
      return Owned() ? std::string_view(AsOwned()->name) : std::string_view(Packed(), nameSize_);
    }
    TLineList& Lines() const { return *AsOwned()->lines; }
    std::string_view PackedLines() const { return {Packed() + nameSize_, linesSize_}; }

   private:
    TOwned* AsOwned() const { return static_cast<TOwned*>(const_cast<void*>(data_)); }
    const char* Packed() const { return static_cast<const char*>(data_); }
    void Release();

    // The owned name and list (made by this entry), or the first byte of the packed name.
    const void* data_;
    std::uint32_t nameSize_;
    std::uint32_t linesSize_;
  };

  const TEntry& At(int index) const;
  TNameIndex::KeyAt KeyAt() const;
  static std::unique_ptr<TOwned> MakeOwned(std::string_view name, std::string_view packedLines);
  // Makes the entry own its name and a line list of its packed lines.
  void Unpack(TEntry& entry) const;

  // Unpacking changes how an entry holds its section, never what the section holds.
  mutable std::vector<TEntry> entries_;
  mutable TNameIndex index_;
};

template <typename Visit>
void TSectionList::ForEachLine(int index, Visit&& visit) const {
  const TEntry& entry = At(index);
  if (entry.Owned()) {
    const TLineList& lines = entry.Lines();
    for (int i = 0; i < lines.Count(); ++i) visit(lines.Strings(i));
    return;
  }
  std::string_view packed = entry.PackedLines(), line;
  while (TPackedText::TakeLine(packed, line)) visit(line);
}

}  // namespace ini
