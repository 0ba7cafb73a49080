// The file calls on Windows.
#include <windows.h>

#include <cstdint>
#include <utility>

#include "rtl/FileOps.h"
#include "rtl/PathKind.h"
#include "rtl/Utf8.h"
#include "rtl/WidePath.h"

namespace rtl {

namespace {

TFileOps& InForce() {
  static TFileOps ops = SystemFileOps();
  return ops;
}

bool PutInPlace(const wchar_t* from, const wchar_t* to) {
  if (GetFileAttributesW(to) == INVALID_FILE_ATTRIBUTES)
    return MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (ReplaceFileW(to, from, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
    return true;
  // This failure means the old file is gone and the new one still has its temporary name:
  // give it the target's name, or the target would be lost.
  const DWORD error = GetLastError();
  if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT &&
      GetFileAttributesW(to) == INVALID_FILE_ATTRIBUTES)
    return MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  SetLastError(error);
  return false;
}

}  // namespace

std::wstring LongForm(std::wstring path, std::size_t room) {
  const bool absolute =
      path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/');
  if (absolute && path.size() + room >= MAX_PATH - 12) {
    // The long form takes the path as it stands: no "/" is turned into "\" for it.
    for (wchar_t& c : path)
      if (c == L'/') c = L'\\';
    path.insert(0, L"\\\\?\\");
  }
  return path;
}

std::optional<std::wstring> WidePath(std::string_view path) {
  const std::optional<std::u16string> wide = Utf8ToUtf16(path);
  if (!wide) return std::nullopt;
  return LongForm(std::wstring(wide->begin(), wide->end()), 0);
}

TFileOps SystemFileOps() {
  return {
      [](const wchar_t* path, unsigned long access, unsigned long share, unsigned long disposition,
         unsigned long attributes) -> TFileHandle {
        return CreateFileW(path, access, share, nullptr, disposition, attributes, nullptr);
      },
      [](TFileHandle file, void* data, unsigned long count, unsigned long* done) -> bool {
        return ReadFile(file, data, count, done, nullptr);
      },
      [](TFileHandle file, const void* data, unsigned long count, unsigned long* done) -> bool {
        return WriteFile(file, data, count, done, nullptr);
      },
      [](TFileHandle file) -> bool { return FlushFileBuffers(file); },
      [](TFileHandle file) -> bool { return CloseHandle(file); },
      PutInPlace,
      [](TFileHandle file, long long length) -> bool {
        LARGE_INTEGER at{};
        at.QuadPart = length;
        return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && SetEndOfFile(file);
      },
  };
}

const TFileOps& FileOps() {
  return InForce();
}

TFileOps SetFileOps(const TFileOps& ops) {
  return std::exchange(InForce(), ops);
}

TPathInfo PathInfo(const std::string& path) {
  const std::optional<std::wstring> wide = WidePath(path);
  if (!wide) return {TPathKind::Missing, 0};
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(wide->c_str(), GetFileExInfoStandard, &data)) {
    const DWORD error = GetLastError();
    return {error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
                    error == ERROR_INVALID_NAME
                ? TPathKind::Missing
                : TPathKind::Unknown,
            0};
  }
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return {TPathKind::Folder, 0};
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) return {TPathKind::Special, 0};
  return {TPathKind::File, std::uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow};
}

}  // namespace rtl
