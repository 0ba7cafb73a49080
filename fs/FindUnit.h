// TFileFind: the entries of one folder that match a path with wildcards, one at a time.
//
// Construct it on a path such as "/some/folder/*.txt" and an attribute mask; while Found() is
// true, read SearchRec() and FullPath() and call Next(). Nothing is ever thrown: a missing
// folder, a refused one or a mask that matches nothing all show as Found() being false.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Attribute bits of an entry, and of the mask that lets entries through.
inline constexpr int faReadOnly = 0x01;
inline constexpr int faHidden = 0x02;
inline constexpr int faSysFile = 0x04;
inline constexpr int faVolumeID = 0x08;
inline constexpr int faDirectory = 0x10;
inline constexpr int faArchive = 0x20;
inline constexpr int faAnyFile = 0x3F;

// One entry as the finder yields it. Name is the entry's name without its folder, in UTF-8 (on
// POSIX systems the name's own bytes, which are UTF-8 as a rule).
struct TSearchRec {
  std::string Name;
  int Attr = 0;
  std::int64_t Size = 0;
  // Last write, in seconds since 1970-01-01 UTC.
  std::int64_t Time = 0;
};

// The name part of a mask matches names with "*" (any run of characters, none included) and "?"
// (exactly one character), without regard to letter case; "*.*" matches every name, dotless ones
// included, as on Windows. Letter case is folded for ASCII, Latin-1, Greek, Cyrillic, full-width
// Latin and Roman numerals; names are read as UTF-8, and a byte that is not part of a valid
// sequence stands for itself.
//
// The attribute filter: an entry with the hidden, system or folder bit is passed over unless the
// mask holds that bit; read-only, volume label and archive never pass anything over, so faAnyFile
// yields every entry, "." and ".." included when the mask matches them. On POSIX the bits mean:
//   folder     a directory, or a symbolic link to one;
//   hidden     the name begins with "." (but is not "." or "..");
//   read-only  the user may not write to it;
//   system, volume label, archive: never set.
//
// The order is the same on every platform and every file system: by name ignoring letter case as
// above, names equal in that sense by their bytes.
class TFileFind {
 public:
  // Starts the search. path is a folder part (everything up to its last separator: "/" on POSIX,
  // "\" and ":" on Windows) followed by a mask or a single name. A path that ends in a separator
  // is a bare folder and yields all its entries, as if "*.*" followed it; so does an empty path,
  // for the current folder.
  TFileFind(std::string_view path, int attr);

  TFileFind(const TFileFind&) = delete;
  TFileFind& operator=(const TFileFind&) = delete;
  ~TFileFind();

  // Moves to the next entry; returns the new Found().
  bool Next();

  // True while the finder stands on an entry.
  bool Found() const { return FFound; }
  // The current entry; meaningful only while Found() is true.
  const TSearchRec& SearchRec() const { return FSearchRec; }
  // The folder part of the path given at construction, with its final separator; empty when the
  // path has none.
  const std::string& Folder() const { return FFolder; }
  // Folder() immediately followed by the current entry's name.
  std::string FullPath() const { return FFolder + FSearchRec.Name; }

  // Wildcard match of a name against the name part of a mask, as described above.
  static bool MatchesMask(std::string_view name, std::string_view mask);
  // Negative, zero or positive: the order in which entries are yielded.
  static int CompareNames(std::string_view a, std::string_view b);

 private:
  TSearchRec FSearchRec;
  bool FFound = false;
  std::string FFolder;

  // The search itself: the entries that passed the mask and the filter, in their order, and the
  // position of the current one.
  std::vector<TSearchRec> FEntries;
  std::size_t FPosition = 0;

  bool Settle();
};
