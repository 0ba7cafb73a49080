#include "fs/FindUnit.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "fs/FindFolder.h"
#include "rtl/CaseFold.h"
#include "rtl/PathName.h"
#include "rtl/Utf8.h"

namespace fs_detail {

Units FoldedUnits(std::string_view s) {
  Units units;
  units.reserve(s.size());
  // Names are UTF-8 (on Windows always, elsewhere as a rule). Bytes that are not part of a valid
  // sequence get units above every code point, each its own, so they never match a letter and
  // sort after all text.
  constexpr char32_t kRawByte = 0x110000;
  while (!s.empty()) {
    char32_t c = 0;
    std::size_t length = rtl::Utf8CharLength(s, &c);
    if (length == 0) {
      c = kRawByte + static_cast<unsigned char>(s[0]);
      length = 1;
    }
    units.push_back(rtl::FoldLetterCase(c));
    s.remove_prefix(length);
  }
  return units;
}

bool MatchUnits(const Units& name, const Units& mask) {
  // Greedy with a return to the last "*": each "*" only ever grows, so the work stays within
  // name length times mask length whatever the mask.
  std::size_t n = 0;
  std::size_t m = 0;
  auto starMask = static_cast<std::size_t>(-1);
  std::size_t starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == U'*') {
      starMask = m++;
      starName = n;
    } else if (m < mask.size() && (mask[m] == U'?' || mask[m] == name[n])) {
      ++m;
      ++n;
    } else if (starMask != Units::size_type(-1)) {
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == U'*') ++m;
  return m == mask.size();
}

}  // namespace fs_detail

namespace {

using fs_detail::FoldedUnits;
using fs_detail::MatchUnits;
using fs_detail::Units;

}  // namespace

TFileFind::TFileFind(std::string_view path, int attr) {
  FFolder = std::string(path.substr(0, rtl::FolderLength(path)));
  // A NUL would cut the path short and list some other folder.
  if (path.find('\0') != std::string_view::npos) return;
  std::string_view mask = path.substr(FFolder.size());
  if (mask.empty()) mask = "*.*";
  std::vector<TSearchRec> entries = fs_detail::ReadFolder(FFolder, mask, attr);

  // Folded once per name rather than once per comparison.
  std::vector<std::pair<Units, TSearchRec>> keyed;
  keyed.reserve(entries.size());
  for (TSearchRec& rec : entries) keyed.emplace_back(FoldedUnits(rec.Name), std::move(rec));
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : a.second.Name < b.second.Name;
  });
  FEntries.reserve(keyed.size());
  for (auto& [key, rec] : keyed) FEntries.push_back(std::move(rec));
  Settle();
}

TFileFind::~TFileFind() = default;

bool TFileFind::Next() {
  if (FPosition < FEntries.size()) ++FPosition;
  return Settle();
}

bool TFileFind::Settle() {
  FFound = FPosition < FEntries.size();
  FSearchRec = FFound ? FEntries[FPosition] : TSearchRec{};
  return FFound;
}

bool TFileFind::MatchesMask(std::string_view name, std::string_view mask) {
  return mask == "*.*" || MatchUnits(FoldedUnits(name), FoldedUnits(mask));
}

int TFileFind::CompareNames(std::string_view a, std::string_view b) {
  const Units ua = FoldedUnits(a);
  const Units ub = FoldedUnits(b);
  if (ua != ub)
    return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end()) ? -1 : 1;
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}
