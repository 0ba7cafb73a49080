// The finder's folder listing on Windows: FindFirstFileW / FindNextFileW / FindClose, which match
// the mask and report the attributes themselves. Paths and names are code page 932 bytes in our
// strings and UTF-16 at the system call.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "fs/FindFolder.h"
#include "rtl/Cp932.h"

namespace fs_detail {

namespace {

// Seconds from 1601-01-01, where FILETIME counts from, to 1970-01-01.
constexpr std::int64_t kUnixEpochInFileTime = 116444736000000000;

std::int64_t UnixSeconds(const FILETIME& time) {
  const std::int64_t ticks =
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
  // A path that is not code page 932 names nothing that a code page 932 program could name.
  const std::optional<std::u16string> pattern = rtl::DecodeCp932(folder + std::string(mask));
  if (!pattern) return entries;
  const std::wstring widePattern(pattern->begin(), pattern->end());

  WIN32_FIND_DATAW data;
  const HANDLE handle = FindFirstFileW(widePattern.c_str(), &data);
  if (handle == INVALID_HANDLE_VALUE) return entries;
  const FindCloser closer{handle};

  // The attribute bits of an entry are the system's own, bit for bit.
  const DWORD passedOver = (faHidden | faSysFile | faDirectory) & ~static_cast<DWORD>(attr);
  // An error from FindNextFileW ends the listing like its end does; what was read stays.
  do {
    if (data.dwFileAttributes & passedOver) continue;
    const std::u16string_view wideName(reinterpret_cast<const char16_t*>(data.cFileName));
    // A name that code page 932 cannot spell could be neither shown nor opened by its bytes,
    // so it is passed over rather than given with stand-in characters.
    // The codec writes U+DC80..U+DCFF, which stand for undecodable bytes, as those bytes; in a
    // name they are lone surrogates, and the bytes would name nothing.
    if (std::any_of(wideName.begin(), wideName.end(),
                    [](char16_t c) { return c >= 0xDC80 && c <= 0xDCFF; }))
      continue;
    std::optional<std::string> name = rtl::EncodeCp932(wideName);
    if (!name) continue;
    TSearchRec rec;
    rec.Name = std::move(*name);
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
