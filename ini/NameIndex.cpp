#include "ini/NameIndex.h"

#include <algorithm>
#include <random>
#include <string>

#include "ini/KeyText.h"
#include "rtl/CaseFold.h"
#include "rtl/Cp932.h"

namespace ini {

namespace {

// SipHash-1-3 under a key drawn once per process. A file cannot be made to send its names to
// one slot of the table without knowing the key, so no file makes a load quadratic.
class TSipHash {
 public:
  TSipHash() {
    const TKey& key = ProcessKey();
    v0_ = key.k0 ^ 0x736F6D6570736575ull;
    v1_ = key.k1 ^ 0x646F72616E646F6Dull;
    v2_ = key.k0 ^ 0x6C7967656E657261ull;
    v3_ = key.k1 ^ 0x7465646279746573ull;
  }
  void Word(std::uint64_t m) {
    v3_ ^= m;
    Round();
    v0_ ^= m;
  }
  // tail: the last 0 to 7 bytes; length: of everything hashed.
  std::uint32_t Finish(std::uint64_t tail, std::size_t length) {
    Word(tail | static_cast<std::uint64_t>(length & 0xFF) << 56);
    v2_ ^= 0xFF;
    Round();
    Round();
    Round();
    const std::uint64_t h = v0_ ^ v1_ ^ v2_ ^ v3_;
    return static_cast<std::uint32_t>(h ^ (h >> 32));
  }

 private:
  struct TKey {
    std::uint64_t k0, k1;
  };
  static const TKey& ProcessKey() {
    static const TKey key = [] {
      std::random_device device;
      const auto draw = [&] {
        return static_cast<std::uint64_t>(device()) << 32 ^ static_cast<std::uint64_t>(device());
      };
      return TKey{draw(), draw()};
    }();
    return key;
  }
  static std::uint64_t Rotl(std::uint64_t x, int b) { return x << b | x >> (64 - b); }
  void Round() {
    v0_ += v1_;
    v1_ = Rotl(v1_, 13) ^ v0_;
    v0_ = Rotl(v0_, 32);
    v2_ += v3_;
    v3_ = Rotl(v3_, 16) ^ v2_;
    v0_ += v3_;
    v3_ = Rotl(v3_, 21) ^ v0_;
    v2_ += v1_;
    v1_ = Rotl(v1_, 17) ^ v2_;
    v2_ = Rotl(v2_, 32);
  }
  std::uint64_t v0_, v1_, v2_, v3_;
};

// Hashes bytes eight at a time, ASCII letters folded to lower case when fold is set; false when a
// byte of 80 or more shows that the bytes are no pure ASCII name (only while folding).
bool HashBytes(std::string_view bytes, bool fold, std::uint32_t& hash) {
  TSipHash sip;
  std::uint64_t word = 0;
  int filled = 0;
  for (const char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    if (fold) {
      if (b >= 0x80) return false;
      if (static_cast<unsigned>(b - 'A') < 26u) b |= 0x20u;
    }
    word |= static_cast<std::uint64_t>(b) << (8 * filled);
    if (++filled == 8) {
      sip.Word(word);
      word = 0;
      filled = 0;
    }
  }
  hash = sip.Finish(word, bytes.size());
  return true;
}

// Hashes the folded characters of a name that is not pure ASCII, the whole name, decoded a piece
// at a time: a name of 100 MB costs no key of 300 MB, and names that agree on any number of
// leading bytes still spread over the table. (Hashing only a prefix once let a file of names
// sharing their first 64 bytes send every name to one slot.)
std::uint32_t FoldedHash(std::string_view name) {
  TSipHash sip;
  std::uint64_t word = 0;
  int filled = 0;
  std::size_t units = 0;
  constexpr std::size_t kPiece = 256;
  while (!name.empty()) {
    const bool last = name.size() <= kPiece;
    const std::u16string piece = rtl::DecodeCp932Lossless(name.substr(0, kPiece));
    // The last character of a cut piece may be half of a pair, which decodes differently from
    // the whole pair: it is decoded again at the start of the next piece. Every other character
    // decodes as in the whole name, since a character depends on its own two bytes at most.
    const std::size_t keep = last ? piece.size() : piece.size() - 1;
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < keep; ++i) {
      const char16_t c = piece[i];
      // A character that is no kept byte (U+DC80..U+DCFF) and starts at a lead byte is a pair.
      const bool kept = c >= 0xDC80 && c <= 0xDCFF;
      bytes += !kept && rtl::IsLeadByte(static_cast<unsigned char>(name[bytes])) ? 2 : 1;
      word |= static_cast<std::uint64_t>(rtl::FoldLetterCase(c)) << (16 * filled);
      if (++filled == 4) {
        sip.Word(word);
        word = 0;
        filled = 0;
      }
      ++units;
    }
    name.remove_prefix(last ? name.size() : bytes);
  }
  return sip.Finish(word, 2 * units);
}

}  // namespace

// A name with a byte of 80 or more never equals a pure ASCII name, so the two kinds may hash
// differently: ASCII names by their lower-case bytes, all others by their folded characters, the
// comparison's own terms, so equal names hash alike.
std::uint32_t NameHash(std::string_view name) {
  std::uint32_t hash = 0;
  if (HashBytes(name, true, hash)) return hash;
  return FoldedHash(name);
}

void TNameIndex::Forget() {
  // The memory goes too: a forgotten index may stay unused for the document's life.
  slots_ = std::vector<TSlot>();
  first_ = std::vector<bool>();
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
