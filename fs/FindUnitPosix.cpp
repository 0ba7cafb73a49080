// The finder's folder listing on POSIX systems: readdir, with the mask matched here and the
// attributes made from what stat and access tell.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "fs/FindFolder.h"

namespace fs_detail {

namespace {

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

}  // namespace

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

}  // namespace fs_detail
