/*
 * Stores a section's lines in order, each a view into outside bytes or a heap copy, and finds them
 * by key. The first look-up builds a hash index of positions, which appends then extend. An edit
 * that shifts positions or changes a key drops it, and the next look-up builds it again.
 */
#include "ini/LineList.h"

#include <cstring>
#include <memory>

#include "ini/KeyText.h"
#include "rtl/StringList.h"

namespace ini {

void ThrowIndexError(int index) {
  throw rtl::EStringListError("List index out of bounds (" + std::to_string(index) + ")");
}

// An empty text allocates nothing, so no zero-size block ever has to be freed.
TLineList::TLine TLineList::TLine::Copy(std::string_view text) {
  if (text.empty()) return TLine(nullptr, 0, false);
  char* data = std::allocator<char>().allocate(text.size());
  std::memcpy(data, text.data(), text.size());
  return TLine(data, text.size(), true);
}

// The source is emptied so that its destructor does not free the bytes now held here.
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
  // The allocator needs the size it was asked for, so size_ must stay unchanged while a copy is
  // owned.
  if (owned_) std::allocator<char>().deallocate(const_cast<char*>(data_), size_);
  data_ = nullptr;
  size_ = 0;
  owned_ = false;
}

const TLineList::TLine& TLineList::At(int index) const {
  if (index < 0 || index >= Count()) ThrowIndexError(index);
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

// Replacing "Nick=a" with "NICK=b" keeps the index, since both keys match ignoring case. The copy
// is made first because text may view the very line being replaced.
void TLineList::SetStrings(int index, std::string_view text) {
  At(index);
  TLine line = TLine::Copy(text);
  if (index_ && index_->Built()) {
    std::string_view oldKey, newKey;
    const bool hadKey = LineKey(Strings(index), oldKey);
    const bool hasKey = LineKey(text, newKey);
    // The index holds first positions by key; it stays right only if the key stays the same.
    if (hadKey != hasKey || (hadKey && !SameKey(oldKey, newKey))) index_.reset();
  }
  lines_[static_cast<std::size_t>(index)] = std::move(line);
}

int TLineList::Add(std::string_view text) {
  lines_.push_back(TLine::Copy(text));
  // The line must already be stored, because the index reads its key back through KeyAt.
  Changed(Count() - 1);
  return Count() - 1;
}

void TLineList::AddView(std::string_view text) {
  lines_.push_back(TLine::View(text));
  Changed(Count() - 1);
}

void TLineList::Changed(int position) {
  if (index_) index_->Appended(position, KeyAt());
}

void TLineList::Insert(int index, std::string_view text) {
  // An index equal to Count() is valid and appends.
  if (index < 0 || index > Count()) ThrowIndexError(index);
  lines_.insert(lines_.begin() + index, TLine::Copy(text));
  index_.reset();
}

void TLineList::Delete(int index) {
  At(index);
  lines_.erase(lines_.begin() + index);
  index_.reset();
}

void TLineList::Clear() {
  lines_.clear();
  index_.reset();
}

void TLineList::AddStrings(const TLineList& other) {
  // The count is fixed up front, so adding a list of 3 lines to itself ends at 6.
  const int count = other.Count();
  for (int i = 0; i < count; ++i) Add(other.Strings(i));
}

int TLineList::IndexOfName(std::string_view name) const {
  if (!index_) index_ = std::make_unique<TNameIndex>();
  if (!index_->Built()) index_->Build(Count(), KeyAt());
  return index_->Find(name, KeyAt());
}

// For the line "a=b=c", the name "a" gives "b=c". A missing name and an empty value both give an
// empty string.
std::string TLineList::Values(std::string_view name) const {
  const int index = IndexOfName(name);
  return index < 0 ? std::string() : std::string(LineValue(Strings(index)));
}

}  // namespace ini
