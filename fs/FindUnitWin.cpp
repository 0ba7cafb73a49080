// The finder's folder listing on Windows: FindFirstFileW / FindNextFileW / FindClose, which match
// the mask and report the attributes themselves. Paths and names are UTF-8 in our strings, as
// everywhere in the program, and UTF-16 at the system call.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "fs/FindFolder.h"
#include "rtl/Utf8.h"
#include "rtl/WidePath.h"

namespace fs_detail {

namespace {

// Seconds from 1601-01-01, where FILETIME counts from, to 1970-01-01.
constexpr std::int64_t kUnixEpochInFileTime = 116444736000000000;

std::int64_t UnixSeconds(const FILETIME& time) {
  const auto ticks =
      static_cast<std::int64_t>(std::uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime);
  return (ticks - kUnixEpochInFileTime) / 10000000;
}

struct FindCloser {
  HANDLE handle;
  ~FindCloser() { FindClose(handle); }
};

}  // namespace

std::vector<TSearchRec> ReadFolder(const std::string& folder, std::string_view mask, int attr) {
  std::vector<TSearchRec> entries;
  // A path that is not UTF-8 names nothing.
  const std::optional<std::wstring> pattern = rtl::WidePath(folder + std::string(mask));
  if (!pattern) return entries;

  WIN32_FIND_DATAW data;
  const HANDLE handle = FindFirstFileW(pattern->c_str(), &data);
  if (handle == INVALID_HANDLE_VALUE) return entries;
  const FindCloser closer{handle};

  // The attribute bits of an entry are the system's own, bit for bit.
  const DWORD passedOver = (faHidden | faSysFile | faDirectory) & ~static_cast<DWORD>(attr);
  // An error from FindNextFileW ends the listing like its end does; what was read stays.
  do {
    if (data.dwFileAttributes & passedOver) continue;
    const std::u16string_view wideName(reinterpret_cast<const char16_t*>(data.cFileName));
    // A name may hold a lone surrogate, which has no UTF-8: such a name could be neither shown
    // nor opened by a UTF-8 path, so it is passed over rather than given with a stand-in.
    bool spelled = true;
    for (std::size_t i = 0; i < wideName.size() && spelled; ++i) {
      const char16_t c = wideName[i];
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wideName.size() && wideName[i + 1] >= 0xDC00 &&
          wideName[i + 1] <= 0xDFFF)
        ++i;
      else if (c >= 0xD800 && c <= 0xDFFF)
        spelled = false;
    }
    if (!spelled) continue;
    TSearchRec rec;
    rec.Name = rtl::Utf16ToUtf8(wideName);
    // The system matches the mask against the short 8.3 name too, which "A.txt~" and "x.txtold"
    // have as "…~1.TXT": only the name the user sees counts, as on every other platform.
    if (!TFileFind::MatchesMask(rec.Name, mask)) continue;
    rec.Attr = static_cast<int>(data.dwFileAttributes) & (faAnyFile & ~faVolumeID);
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      rec.Size =
          static_cast<std::int64_t>(std::uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow);
    rec.Time = UnixSeconds(data.ftLastWriteTime);
    entries.push_back(std::move(rec));
  } while (FindNextFileW(handle, &data));
  return entries;
}

}  // namespace fs_detail
