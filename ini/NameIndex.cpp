#include "ini/NameIndex.h"

#include <algorithm>

#include "ini/KeyText.h"
#include "rtl/Cp932.h"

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

}  // namespace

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

}  // namespace ini
