// The lines of a section as the engine holds them.
#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ini/NameIndex.h"

namespace ini {

// Throws the string list's index error for a position outside a list.
[[noreturn]] void ThrowIndexError(int index);

// The lines of one section, verbatim and in order. Lines read from a file are views into the
// document's copy of that file; a line is copied only when it is written.
class TLineList {
 public:
  TLineList() = default;
  TLineList(const TLineList&) = delete;
  TLineList& operator=(const TLineList&) = delete;

  int Count() const { return static_cast<int>(lines_.size()); }
  std::string_view Strings(int index) const { return At(index).Text(); }
  void SetStrings(int index, std::string_view text);
  int Add(std::string_view text);
  void Insert(int index, std::string_view text);
  void Delete(int index);
  void Clear();
  void AddStrings(const TLineList& other);

  // The first line whose key (its text before the first "=") equals name, or -1.
  int IndexOfName(std::string_view name) const;
  // The text after the first "=" of that line; empty when there is none.
  std::string Values(std::string_view name) const;

 private:
  friend class TSectionList;

  // One line: a view into bytes that the document owns, or a copy of its own.
  class TLine {
   public:
    static TLine View(std::string_view text) { return TLine(text.data(), text.size(), false); }
    static TLine Copy(std::string_view text);
    TLine(TLine&& other) noexcept;
    TLine& operator=(TLine&& other) noexcept;
    ~TLine() { Release(); }
    std::string_view Text() const { return {data_, size_}; }

   private:
    TLine(const char* data, std::size_t size, bool owned)
        : data_(data), size_(size), owned_(owned) {}
    void Release();
    const char* data_;
    // One bit of the size word marks a copy of its own; on a 32-bit build a line is then held
    // to 2 GiB, which no file the engine can read in one piece reaches.
    std::size_t size_ : std::numeric_limits<std::size_t>::digits - 1;
    std::size_t owned_ : 1;
  };

  const TLine& At(int index) const;
  // Adds a line that lives in the document's own file bytes.
  void AddView(std::string_view text);
  void Changed(int position);
  TNameIndex::KeyAt KeyAt() const;

  std::vector<TLine> lines_;
  // Made by the first look-up: a document of many small sections mostly never needs one, and
  // an empty index costs more than a short section.
  mutable std::unique_ptr<TNameIndex> index_;
};

}  // namespace ini
