// The file calls on Windows.
#include <windows.h>

#include <algorithm>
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

// No single call moves more than this; DWORD counts stop at 4 GiB.
constexpr std::size_t kMaxCall = 1u << 30;

int LastError() {
  return static_cast<int>(GetLastError());
}

TFileOps SystemFileOps() {
  return {
      [](const wchar_t* path, TOpenMode mode, TFileHandle& file) {
        DWORD access = GENERIC_READ | GENERIC_WRITE;
        // Others may go on reading whatever this program writes; nobody else may write meanwhile.
        DWORD share = FILE_SHARE_READ;
        DWORD disposition = CREATE_NEW;
        switch (mode) {
          case TOpenMode::Read:
            // Reading never stands in the way of another program, nor of a save that replaces
            // the file. A folder is refused by the system itself (access denied).
            access = GENERIC_READ;
            share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
            disposition = OPEN_EXISTING;
            break;
          case TOpenMode::Update:
            // Others may open the file meanwhile, another save of this program among them, which
            // then waits for the lock: the exclusive lock a rewrite takes keeps every other
            // handle's reads and writes out until it is done (Windows enforces it).
            share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
            disposition = OPEN_EXISTING;
            break;
          case TOpenMode::Create:
          case TOpenMode::CreatePrivate:
            break;
        }
        file =
            CreateFileW(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        return file == INVALID_HANDLE_VALUE ? LastError() : 0;
      },
      [](TFileHandle file, void* data, std::size_t count, std::size_t& done) {
        DWORD got = 0;
        const bool ok =
            ReadFile(file, data, static_cast<DWORD>(std::min(count, kMaxCall)), &got, nullptr);
        done = got;
        return ok ? 0 : LastError();
      },
      [](TFileHandle file, const void* data, std::size_t count, std::size_t& done) {
        DWORD put = 0;
        const bool ok =
            WriteFile(file, data, static_cast<DWORD>(std::min(count, kMaxCall)), &put, nullptr);
        done = put;
        return ok ? 0 : LastError();
      },
      [](TFileHandle file) { return FlushFileBuffers(file) ? 0 : LastError(); },
      [](TFileHandle file) { return CloseHandle(file) ? 0 : LastError(); },
      [](const wchar_t* from, const wchar_t* to) { return PutInPlace(from, to) ? 0 : LastError(); },
      [](TFileHandle file, std::uint64_t length) {
        LARGE_INTEGER at{};
        at.QuadPart = static_cast<LONGLONG>(length);
        return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && SetEndOfFile(file) ? 0
                                                                                     : LastError();
      },
      // The lock covers every byte a file can have, so that it holds however the file grows.
      [](TFileHandle file, TLockMode mode) {
        OVERLAPPED from{};
        const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY |
                            (mode == TLockMode::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
        return LockFileEx(file, flags, 0, MAXDWORD, MAXDWORD, &from) ? 0 : LastError();
      },
  };
}

const TFileOps& FileOps() {
  return InForce();
}

TFileOps SetFileOps(TFileOps ops) {
  return std::exchange(InForce(), ops);
}

bool LockBusy(int errorCode) {
  return errorCode == ERROR_LOCK_VIOLATION || errorCode == ERROR_IO_PENDING ||
         errorCode == ERROR_SHARING_VIOLATION;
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
