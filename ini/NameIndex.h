// A hash index from names (compared ignoring letter case) to the first position that holds them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace ini {

// The hash of a name under a key drawn once per process, so that no file can choose names that
// share a slot of the index. Names equal ignoring letter case (rtl::SameName) hash alike; the
// whole name counts.
std::uint32_t NameHash(std::string_view name);

// Maps names to the first position that holds them, for lists whose entries are looked up by a
// name ignoring letter case. Built on demand, forgotten when positions shift.
class TNameIndex {
 public:
  // Gives the key of the entry at a position, or false for an entry without one. A plain
  // function and its list, since it runs for every line of a section when the index is built.
  struct KeyAt {
    const void* list;
    bool (*key)(const void* list, int position, std::string_view& key);
    bool operator()(int position, std::string_view& out) const { return key(list, position, out); }
  };

  bool Built() const { return built_; }
  void Forget();
  void Build(int count, const KeyAt& keyAt);
  // The entry at position was appended at the end of the list.
  void Appended(int position, const KeyAt& keyAt);
  // The first position whose key equals name, or -1. Look-ups that walk the list in order (a
  // window reading its keys as it wrote them) are answered from the position after the previous
  // answer, without a trip to a random slot of the table.
  int Find(std::string_view name, const KeyAt& keyAt) const;
  // True when the entry at position has a key and no earlier position holds that key.
  bool IsFirst(int position) const { return first_[static_cast<std::size_t>(position)]; }
  // True when some name stands at more than one position.
  bool HasDuplicates() const { return duplicates_; }

 private:
  struct TSlot {
    std::uint32_t position1 = 0;  // position + 1; 0 marks a free slot
    std::uint32_t hash = 0;
  };
  void Insert(int position, std::uint32_t hash, const KeyAt& keyAt);
  void Grow();

  std::vector<TSlot> slots_;
  std::vector<bool> first_;  // per position: it has a key and no earlier position has that key
  std::size_t used_ = 0;
  mutable int last_ = -1;  // the previous answer
  bool built_ = false;
  bool duplicates_ = false;
};

}  // namespace ini
