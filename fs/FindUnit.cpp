#include "fs/FindUnit.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "rtl/CaseFold.h"
#include "rtl/Utf8.h"

#ifdef _WIN32
#include "rtl/Cp932.h"
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace {

// A name as the matcher and the order see it: one unit per character, letter case folded.
using Units = std::vector<char32_t>;

// Bytes that are not part of a valid UTF-8 sequence get units above every code point, each its
// own, so they never match a letter and sort after all text.
constexpr char32_t kRawByte = 0x110000;

Units FoldedUnits(std::string_view s) {
  Units units;
  units.reserve(s.size());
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
  std::size_t starMask = Units::size_type(-1);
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

// Where the folder part of a path ends: one past its last separator, 0 when it has none.
std::size_t FolderLength(std::string_view path) {
#ifdef _WIN32
  // The path is code page 932 bytes, where a trail byte may be a backslash.
  const std::size_t last = rtl::FindLastDelimiter("\\:", path);
#else
  const std::size_t last = path.rfind('/');
#endif
  return last == std::string_view::npos ? 0 : last + 1;
}

#ifdef _WIN32
#error \
    "TFileFind needs its Windows enumeration: FindFirstFileW/FindNextFileW filling ReadFolder's records"
#else

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

// Fills the attributes of the entry name of the open folder dir; false when the entry has gone.
bool ReadAttributes(DIR* dir, const dirent& entry, TSearchRec& rec) {
  const int fd = dirfd(dir);
  struct stat st {};
  // A link to a folder counts as a folder, so follow links; a dangling link is still an entry.
  bool known = fstatat(fd, entry.d_name, &st, 0) == 0 ||
               fstatat(fd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (!known && errno == ENOENT) return false;

  if (known) {
    if (S_ISDIR(st.st_mode)) {
      rec.Attr |= faDirectory;
    } else {
      rec.Size = st.st_size;
    }
    rec.Time = st.st_mtim.tv_sec;
  } else if (entry.d_type == DT_DIR) {
    // A folder we may list but not search: the name and its kind are all there is to know.
    rec.Attr |= faDirectory;
  }

  if (rec.Name[0] == '.' && rec.Name != "." && rec.Name != "..") rec.Attr |= faHidden;
  if (faccessat(fd, entry.d_name, W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EROFS))
    rec.Attr |= faReadOnly;
  return true;
}

// Every entry of folder whose name matches mask and that the attribute filter lets through.
std::vector<TSearchRec> ReadFolder(const std::string& folder, std::string_view mask, int attr) {
  std::vector<TSearchRec> entries;
  std::unique_ptr<DIR, DirCloser> dir(opendir(folder.empty() ? "." : folder.c_str()));
  if (!dir) return entries;

  const bool everything = mask == "*.*";
  const Units maskUnits = FoldedUnits(mask);
  const int passedOver = (faHidden | faSysFile | faDirectory) & ~attr;
  // A read error ends the listing like its end does; what was read so far stays.
  while (const dirent* entry = readdir(dir.get())) {
    TSearchRec rec;
    rec.Name = entry->d_name;
    if (!everything && !MatchUnits(FoldedUnits(rec.Name), maskUnits)) continue;
    if (!ReadAttributes(dir.get(), *entry, rec)) continue;
    if (rec.Attr & passedOver) continue;
    entries.push_back(std::move(rec));
  }
  return entries;
}

#endif

}  // namespace

TFileFind::TFileFind(std::string_view path, int attr) {
  FFolder = std::string(path.substr(0, FolderLength(path)));
  // A NUL would cut the path short and list some other folder.
  if (path.find('\0') != std::string_view::npos) return;
  std::string_view mask = path.substr(FFolder.size());
  if (mask.empty()) mask = "*.*";
  std::vector<TSearchRec> entries = ReadFolder(FFolder, mask, attr);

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
