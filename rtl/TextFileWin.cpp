// The system side of reading and saving text files with Windows calls. Paths are UTF-8 in our
// strings and UTF-16 at the call; every error carries the system's code (GetLastError).
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>

#include "rtl/FileSystem.h"
#include "rtl/IoError.h"
#include "rtl/PathName.h"
#include "rtl/WidePath.h"

namespace rtl::sys {

namespace {

// The longest path the system takes in the long form, in UTF-16 units.
constexpr std::size_t kMaxLongPath = 32767;

bool IsLongForm(const std::wstring& path) {
  return path.starts_with(L"\\\\?\\");
}

// The path made absolute against the current folder, in the long form where it needs it with
// room more units after it.
std::wstring FullPath(const std::wstring& path, std::size_t room) {
  if (IsLongForm(path)) return path;
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return path;
    if (length < full.size()) {
      full.resize(length);
      return LongForm(std::move(full), room);
    }
    full.resize(length);
  }
}

bool AllDigits(std::wstring_view s) {
  return !s.empty() && s.size() <= 10 &&
         std::all_of(s.begin(), s.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

// True when the process of that id has ended. A process we may not look at (another user's) is
// taken for running.
bool ProcessEnded(DWORD id) {
  const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
  if (!process) return GetLastError() == ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  const bool ended = GetExitCodeProcess(process, &code) && code != STILL_ACTIVE;
  CloseHandle(process);
  return ended;
}

std::int64_t Ticks(const FILETIME& time) {
  return static_cast<std::int64_t>(ULONGLONG{time.dwHighDateTime} << 32 | time.dwLowDateTime);
}

[[noreturn]] void Refuse(DWORD error, const std::string& fileName) {
  throw EInOutError::FromSystemError(TIoFailure::Create, static_cast<int>(error), fileName);
}

}  // namespace

int NativePath(const std::string& path, std::wstring& native) {
  std::optional<std::wstring> wide = WidePath(path);
  if (!wide) return ERROR_NO_UNICODE_TRANSLATION;
  native = std::move(*wide);
  return 0;
}

std::wstring NativeNumber(unsigned long long number) {
  return std::to_wstring(number);
}

bool IsMissing(int errorCode) {
  return errorCode == ERROR_FILE_NOT_FOUND;
}

bool IsExisting(int errorCode) {
  return errorCode == ERROR_FILE_EXISTS || errorCode == ERROR_ALREADY_EXISTS;
}

bool NoLocksHere(int errorCode) {
  return errorCode == ERROR_NOT_SUPPORTED || errorCode == ERROR_INVALID_FUNCTION;
}

int PlanCode(int errorCode) {
  return errorCode == ERROR_ACCESS_DENIED ? EACCES : EIO;
}

int StateOf(TFileHandle file, TFileState& state) {
  if (GetFileType(file) != FILE_TYPE_DISK) {
    // A console or a pipe could keep a read waiting for ever.
    state = TFileState{};
    return 0;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) return static_cast<int>(GetLastError());
  state.Kind =
      info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? TFileState::Folder : TFileState::Regular;
  state.Size = ULONGLONG{info.nFileSizeHigh} << 32 | info.nFileSizeLow;
  state.Modified = Ticks(info.ftLastWriteTime);
  // The change time is not in the information above; a system without it leaves it 0.
  FILE_BASIC_INFO basic{};
  state.Changed = GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic)
                      ? basic.ChangeTime.QuadPart
                      : 0;
  state.Device = info.dwVolumeSerialNumber;
  state.Index = ULONGLONG{info.nFileIndexHigh} << 32 | info.nFileIndexLow;
  return 0;
}

bool StateOfPath(const std::wstring& path, TFileState& state) {
  // No access asked: this only looks at the file, and stands in nobody's way.
  const HANDLE file =
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool known = StateOf(file, state) == 0;
  CloseHandle(file);
  return known;
}

int Rewind(TFileHandle file) {
  const LARGE_INTEGER start{};
  return SetFilePointerEx(file, start, nullptr, FILE_BEGIN) ? 0 : static_cast<int>(GetLastError());
}

TSaveSite Inspect(const std::string& fileName) {
  TSaveSite site;
  if (const int code = NativePath(fileName, site.Target))
    Refuse(static_cast<DWORD>(code), fileName);
  // Absolute: ReplaceFileW refuses a name without a folder (Wine answers ERROR_DIRECTORY).
  site.Target = FullPath(site.Target, 0);
  const std::wstring& target = site.Target;
  TSaveFacts& facts = site.Facts;
  const DWORD attributes = GetFileAttributesW(target.c_str());
  facts.Exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (facts.Exists) {
    // What the system itself answers for writing into a folder or a read-only file; the
    // read-only file must stay as it is, although its folder would let us replace it.
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))
      Refuse(ERROR_ACCESS_DENIED, fileName);
    // Nor is a file saved into that another program holds open without letting others write or
    // delete it: asked first, so nothing is written when the answer is no. A file we may write
    // but not remove cannot be replaced, only rewritten.
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE probe = CreateFileW(target.c_str(), GENERIC_WRITE | DELETE, share, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
      probe = CreateFileW(target.c_str(), GENERIC_WRITE, share, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
      facts.RenameRefused = probe != INVALID_HANDLE_VALUE;
      if (!facts.RenameRefused) SetLastError(ERROR_ACCESS_DENIED);
    }
    if (probe == INVALID_HANDLE_VALUE) Refuse(GetLastError(), fileName);
    const bool onDisk = GetFileType(probe) == FILE_TYPE_DISK;
    BY_HANDLE_FILE_INFORMATION info;
    facts.SingleLink = !GetFileInformationByHandle(probe, &info) || info.nNumberOfLinks <= 1;
    CloseHandle(probe);
    if (!onDisk) throw EInOutError::NotRegularFile(true, fileName);
    site.Meta.Attributes = attributes;
  }

  // Every new file's name for this target: "~name.tmp-" beside it, the name cut so that a target
  // whose name is near the file system's limit still gets one.
  const std::size_t folder = FolderLength(target);
  // The process id and counter take at most 21 units, and the path ends in a NUL.
  constexpr std::size_t kIdRoom = 21;
  site.TempStem =
      FullPath(target.substr(0, folder) + L"~" + target.substr(folder, 200) + L".tmp-", kIdRoom);
  facts.TempNameFits = site.TempStem.size() + kIdRoom <
                       (IsLongForm(site.TempStem) ? kMaxLongPath : std::size_t{MAX_PATH});
  return site;
}

// Removes exactly the names this writer makes for the target (stem, then a process id, "-" and a
// counter, digits only), plain files, whose process has ended. Two programs saving the same file
// at once never lose a file this way: a running save's process exists, so its file stays (and
// while it is written it is open without leave to delete it, so even a mistaken removal would be
// refused); a process id taken over by another program keeps the stale file until a later save.
// Nothing else in the folder is touched. Failures are ignored: the stale files cost only space.
void RemoveStaleTemps(const TSaveSite& site) noexcept {
  const std::wstring& stem = site.TempStem;
  const std::size_t folder = FolderLength(stem);
  const std::wstring_view prefix = std::wstring_view(stem).substr(folder);
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileExW((stem + L"*").c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return;
  const DWORD self = GetCurrentProcessId();
  do {
    // The search also matches short 8.3 names, so the long name is checked itself. Names differ
    // in case alone only as the same file's.
    const std::wstring_view name = found.cFileName;
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
        name.size() <= prefix.size() ||
        CompareStringOrdinal(name.data(), static_cast<int>(prefix.size()), prefix.data(),
                             static_cast<int>(prefix.size()), TRUE) != CSTR_EQUAL)
      continue;
    const std::wstring_view rest = name.substr(prefix.size());
    const std::size_t dash = rest.find(L'-');
    if (dash == std::wstring_view::npos || !AllDigits(rest.substr(0, dash)) ||
        !AllDigits(rest.substr(dash + 1)))
      continue;
    unsigned long long id = 0;
    for (const wchar_t c : rest.substr(0, dash)) id = id * 10 + static_cast<unsigned>(c - L'0');
    if (id == 0 || id > MAXDWORD || id == self || !ProcessEnded(static_cast<DWORD>(id))) continue;
    DeleteFileW((stem.substr(0, folder) + std::wstring(name)).c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

unsigned long ProcessId() {
  return GetCurrentProcessId();
}

int KeepWhatTheTargetHas(TFileHandle, const TSaveSite&, bool& fallBack) {
  // The attributes go with the new file just before it takes the target's place; owners and
  // permissions stay with the folder's.
  fallBack = false;
  return 0;
}

void BeforeRename(const std::wstring& temp, const TSaveSite& site) noexcept {
  // The target's attributes (hidden, system, archive, ...) go with the new file.
  if (site.Facts.Exists)
    SetFileAttributesW(temp.c_str(),
                       site.Meta.Attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
}

int AfterRename(const TSaveSite&) noexcept {
  // The replacement was made writing through; Windows has no folder to sync.
  return 0;
}

void Remove(const std::wstring& path) noexcept {
  DeleteFileW(path.c_str());
}

std::wstring SaveLockPath(const std::wstring& target) {
  const std::size_t folder = FolderLength(target);
  return target.substr(0, folder) + target.substr(folder, 200) + L".lock";
}

int OpenSaveLock(const std::wstring& path, TFileHandle& file) {
  // Hidden, as the new files of a save are for the moment they live.
  file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                     FILE_ATTRIBUTE_HIDDEN, nullptr);
  return file == INVALID_HANDLE_VALUE ? static_cast<int>(GetLastError()) : 0;
}

void DropSaveLock(const std::wstring&) noexcept {
  // Kept: a lock file deleted while open stays a name nobody can open until the last handle
  // closes, and a save waiting for it would take that for a folder without lock files.
}

void PutBack(const std::wstring& target, const TFileHandle* open, std::string_view bytes) noexcept {
  constexpr std::size_t kMaxCall = 1u << 30;
  const HANDLE file = open ? *open
                           : CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  const LARGE_INTEGER start{};
  std::size_t done = 0;
  if (SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) {
    while (done < bytes.size()) {
      DWORD count = 0;
      if (!WriteFile(file, bytes.data() + done,
                     static_cast<DWORD>(std::min(bytes.size() - done, kMaxCall)), &count,
                     nullptr) ||
          count == 0)
        break;
      done += count;
    }
  }
  LARGE_INTEGER length{};
  length.QuadPart = static_cast<LONGLONG>(bytes.size());
  if (SetFilePointerEx(file, length, nullptr, FILE_BEGIN) && SetEndOfFile(file))
    FlushFileBuffers(file);
  if (!open) CloseHandle(file);
}

}  // namespace rtl::sys
