// An ordered list of byte strings, each with an attached object of type Object.
//
// Unsorted unless Sort is called; IndexOf finds the first entry equal to a text ignoring letter
// case (SameName). Index errors throw EStringListError.
#pragma once

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "rtl/Cp932.h"

namespace rtl {

class EStringListError : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

template <typename Object = std::monostate>
class TStringListOf {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  bool Empty() const { return items_.empty(); }

  const std::string& Strings(int index) const { return At(index).text; }
  void SetStrings(int index, std::string text) { At(index).text = std::move(text); }
  Object& Objects(int index) { return At(index).object; }
  const Object& Objects(int index) const { return At(index).object; }
  void SetObjects(int index, Object object) { At(index).object = std::move(object); }

  int Add(std::string text) { return AddObject(std::move(text), Object{}); }
  int AddObject(std::string text, Object object) {
    items_.push_back({std::move(text), std::move(object)});
    return Count() - 1;
  }
  void Insert(int index, std::string text, Object object = Object{}) {
    if (index < 0 || index > Count()) ThrowIndex(index);
    items_.insert(items_.begin() + index, {std::move(text), std::move(object)});
  }
  void Delete(int index) {
    At(index);
    items_.erase(items_.begin() + index);
  }
  void Clear() { items_.clear(); }

  // The first entry whose text equals text ignoring letter case, or -1.
  int IndexOf(std::string_view text) const {
    for (int i = 0; i < Count(); ++i)
      if (SameName(items_[static_cast<std::size_t>(i)].text, text)) return i;
    return -1;
  }

  // Replaces the entries by the lines of text: a line ends at CR LF, a lone LF or a lone CR; a
  // break at the very end adds no further line; a NUL byte ends the text.
  void SetText(std::string_view text) {
    items_.clear();
    text = text.substr(0, text.find('\0'));
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find_first_of("\r\n", start);
      if (end == std::string_view::npos) end = text.size();
      Add(std::string(text.substr(start, end - start)));
      start = end + 1;
      if (end < text.size() && text[end] == '\r' && start < text.size() && text[start] == '\n')
        ++start;
    }
  }

  // Sorts by CompareNames; the order among equal names is not defined.
  void Sort() {
    std::sort(items_.begin(), items_.end(),
              [](const Item& a, const Item& b) { return CompareNames(a.text, b.text) < 0; });
  }

  // Notifications are not observed by anyone yet; the pair is kept so callers can state intent.
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate() { --updateCount_; }
  int UpdateCount() const { return updateCount_; }

 private:
  struct Item {
    std::string text;
    Object object;
  };

  Item& At(int index) {
    if (index < 0 || index >= Count()) ThrowIndex(index);
    return items_[static_cast<std::size_t>(index)];
  }
  const Item& At(int index) const {
    if (index < 0 || index >= Count()) ThrowIndex(index);
    return items_[static_cast<std::size_t>(index)];
  }
  [[noreturn]] static void ThrowIndex(int index) {
    throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
  }

  std::vector<Item> items_;
  int updateCount_ = 0;
};

using TStringList = TStringListOf<>;

}  // namespace rtl
