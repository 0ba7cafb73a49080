// Reading and writing text files with Windows calls. Paths are UTF-8 in our strings and UTF-16
// at the call; every error carries the system's code (GetLastError) and its text.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "rtl/FileOps.h"
#include "rtl/IoError.h"
#include "rtl/SavePlan.h"
#include "rtl/TextFile.h"
#include "rtl/WidePath.h"

namespace rtl {

namespace {

// No single call moves more than this; DWORD counts stop at 4 GiB.
constexpr std::size_t kMaxCall = 1u << 30;

// The handle value of a failed CreateFileW.
TFileHandle InvalidHandle() {
  return INVALID_HANDLE_VALUE;
}

class THandleGuard {
 public:
  explicit THandleGuard(TFileHandle file) : file_(file) {}
  ~THandleGuard() { FileOps().Close(file_); }
  THandleGuard(const THandleGuard&) = delete;
  THandleGuard& operator=(const THandleGuard&) = delete;

 private:
  TFileHandle file_;
};

[[noreturn]] void Throw(DWORD error, const char* action, const std::string& fileName) {
  throw EInOutError::FromSystemError(static_cast<int>(error), action, fileName);
}

std::wstring WideOrThrow(const std::string& fileName, const char* action) {
  std::optional<std::wstring> wide = WidePath(fileName);
  if (!wide) Throw(ERROR_NO_UNICODE_TRANSLATION, action, fileName);
  return std::move(*wide);
}

// Where the folder part of a wide path ends: one past its last "\", "/" or ":".
std::size_t FolderLength(const std::wstring& path) {
  const std::size_t last = path.find_last_of(L"\\/:");
  return last == std::wstring::npos ? 0 : last + 1;
}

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

// Removes the new files that earlier saves of a target left behind when they were killed midway:
// exactly the names this writer makes for the target (stem, then a process id, "-" and a counter,
// digits only), plain files, whose process has ended. Two programs saving the same file at once
// never lose a file this way: a running save's process exists, so its file stays (and while it is
// written it is open without leave to delete it, so even a mistaken removal would be refused); a
// process id taken over by another program keeps the stale file until a later save. Nothing else
// in the folder is touched. Failures are ignored: the stale files cost only space.
void RemoveStaleTemps(const std::wstring& stem) {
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
    const unsigned long long id = std::stoull(std::wstring(rest.substr(0, dash)));
    if (id == 0 || id > MAXDWORD || id == self || !ProcessEnded(static_cast<DWORD>(id))) continue;
    DeleteFileW((stem.substr(0, folder) + std::wstring(name)).c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

// The size and last write time of an open file, to tell whether it changed while it was read.
struct TStamp {
  ULONGLONG Size = 0;
  ULONGLONG Time = 0;
  bool operator==(const TStamp&) const = default;
};

TStamp StampOf(TFileHandle file, const std::string& fileName) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) Throw(GetLastError(), "Cannot read file", fileName);
  return {
      ULONGLONG{info.nFileSizeHigh} << 32 | info.nFileSizeLow,
      ULONGLONG{info.ftLastWriteTime.dwHighDateTime} << 32 | info.ftLastWriteTime.dwLowDateTime};
}

// Reads the file at path, named fileName in messages.
TTextBuffer ReadWide(const std::wstring& path, const std::string& fileName, int bufferSize) {
  // Others may read, write, rename and delete the file meanwhile: reading never stands in the
  // way of another program, nor of a save that replaces the file. A folder is refused by the
  // system itself (access denied).
  const TFileHandle file = FileOps().Open(path.c_str(), GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
  if (file == InvalidHandle()) Throw(GetLastError(), "Cannot open file", fileName);
  THandleGuard guard(file);

  // A console or a pipe could keep a read waiting for ever; only files on disk are read.
  if (GetFileType(file) != FILE_TYPE_DISK) Throw(ERROR_NOT_SUPPORTED, "Cannot open file", fileName);
  TTextBuffer result;
  const auto read = [&](char* into, std::size_t room) -> std::size_t {
    DWORD got = 0;
    if (!FileOps().Read(file, into, static_cast<DWORD>(room), &got))
      Throw(GetLastError(), "Cannot read file", fileName);
    return got;
  };
  const std::size_t chunk = std::min(TextChunkSize(bufferSize), kMaxCall);

  // Others may write the file meanwhile (the share mode above lets them): a read that saw the
  // size or the last write time change is repeated, and after a few tries refused, so that a
  // mixture of two versions is never taken for the file. A read that finds more than the file's
  // length is repeated too, rather than chase a file that may never stop growing.
  constexpr int kTries = 4;
  TStamp stamp = StampOf(file, fileName);
  for (int attempt = 1;; ++attempt) {
    const TStamp before = stamp;
    // Sized from the file's length so the bytes are touched once.
    const bool whole = ReadChunks(read, chunk, static_cast<std::size_t>(before.Size), true, result);
    stamp = StampOf(file, fileName);
    if (whole && stamp == before) return result;
    if (attempt == kTries)
      throw EInOutError(ERROR_RETRY, "Cannot read file " + fileName +
                                         ": it changed while it was read (" +
                                         std::to_string(kTries) + " tries)");
    const LARGE_INTEGER start{};
    if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN))
      Throw(GetLastError(), "Cannot read file", fileName);
  }
}

// The plan's terms for a system error code: errno's, for the codes it tells apart.
int PlanCode(DWORD error) {
  return error == ERROR_ACCESS_DENIED ? EACCES : EIO;
}

// Writes through a new file in the target's folder that takes the target's place, or into the
// target itself where a replacement would lose something (see SavePlan.h).
class TWindowsTarget final : public TTextFileWriter::TTarget {
 public:
  explicit TWindowsTarget(const std::string& fileName);
  ~TWindowsTarget() override;
  void Write(const char* data, std::size_t size) override;
  void Commit() override;

 private:
  // Creates the new file beside the target; false when the save must rewrite in place instead.
  bool OpenTemp(bool targetExists);
  void OpenInPlace();
  void CommitInPlace();
  // Puts the target's original bytes and length back after a failed rewrite in place.
  void Restore() noexcept;
  void CloseQuietly() noexcept;
  void DropTemp() noexcept;
  [[noreturn]] void Fail(DWORD error, const char* action);

  std::string fileName_;  // as the caller named it, for messages
  std::wstring target_;
  // The start of every new file's name for this target: "~name.tmp-" beside it, the name cut so
  // that a target whose name is near the file system's limit still gets one. The process id and
  // a counter follow, "-" between them.
  std::wstring tempStem_;
  std::wstring temp_;                           // the new file; empty when rewriting in place
  DWORD attributes_ = INVALID_FILE_ATTRIBUTES;  // the target's, when it exists
  TFileHandle file_ = InvalidHandle();
  bool inPlace_ = false;
  bool touched_ = false;  // the rewrite in place has changed the target
  std::string original_;  // the target's bytes before a rewrite in place
  std::size_t written_ = 0;
  bool committed_ = false;
};

TWindowsTarget::TWindowsTarget(const std::string& fileName)
    : fileName_(fileName), target_(WideOrThrow(fileName, "Cannot write")) {
  attributes_ = GetFileAttributesW(target_.c_str());
  TSaveFacts facts;
  facts.Exists = attributes_ != INVALID_FILE_ATTRIBUTES;
  if (facts.Exists) {
    // What the system itself answers for writing into a folder or a read-only file; the
    // read-only file must stay as it is, although its folder would let us replace it.
    if (attributes_ & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))
      Fail(ERROR_ACCESS_DENIED, "Cannot write");
    // Nor is a file saved into that another program holds open without letting others write or
    // delete it: asked first, so nothing is written when the answer is no. A file we may write
    // but not remove cannot be replaced, only rewritten.
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE probe = CreateFileW(target_.c_str(), GENERIC_WRITE | DELETE, share, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
      probe = CreateFileW(target_.c_str(), GENERIC_WRITE, share, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
      facts.RenameRefused = probe != INVALID_HANDLE_VALUE;
      if (!facts.RenameRefused) SetLastError(ERROR_ACCESS_DENIED);
    }
    if (probe == INVALID_HANDLE_VALUE) Fail(GetLastError(), "Cannot write");
    BY_HANDLE_FILE_INFORMATION info;
    facts.SingleLink = !GetFileInformationByHandle(probe, &info) || info.nNumberOfLinks <= 1;
    CloseHandle(probe);
  }

  const std::size_t folder = FolderLength(target_);
  // The process id and counter take at most 21 units, and the path ends in a NUL.
  constexpr std::size_t kIdRoom = 21;
  tempStem_ =
      FullPath(target_.substr(0, folder) + L"~" + target_.substr(folder, 200) + L".tmp-", kIdRoom);
  facts.TempNameFits =
      tempStem_.size() + kIdRoom < (IsLongForm(tempStem_) ? kMaxLongPath : std::size_t{MAX_PATH});

  RemoveStaleTemps(tempStem_);
  if (ChooseSaveMethod(facts) == TSaveMethod::Replace && OpenTemp(facts.Exists)) return;
  OpenInPlace();
}

bool TWindowsTarget::OpenTemp(bool targetExists) {
  static std::atomic<unsigned> counter{0};
  const std::wstring stem = tempStem_ + std::to_wstring(GetCurrentProcessId()) + L"-";
  DWORD error = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::wstring name = stem + std::to_wstring(counter++);
    // Nobody else may write or delete the new file while it is being made.
    file_ = FileOps().Open(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL);
    if (file_ != InvalidHandle()) {
      temp_ = std::move(name);
      return true;
    }
    error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
  }
  // Where the folder takes no new file, a file that does not exist cannot be made either.
  if (targetExists && FallsBackToInPlace(TReplaceStep::CreateTemp, PlanCode(error))) return false;
  Fail(error, "Cannot write");
}

void TWindowsTarget::OpenInPlace() {
  inPlace_ = true;
  written_ = 0;  // what went to a new file before does not count here
  // Others may go on reading meanwhile, as they may while a new file is made; nobody else may
  // write.
  file_ = FileOps().Open(target_.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
  if (file_ == InvalidHandle()) {
    // Only a target that does not exist yet is made here: the folder refused a new file, so
    // this reports why.
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) Fail(error, "Cannot write");
    file_ = FileOps().Open(target_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL);
    if (file_ == InvalidHandle()) Fail(GetLastError(), "Cannot write");
    return;
  }
  // The original bytes, to put back should the rewrite fail midway.
  LARGE_INTEGER length{};
  if (!GetFileSizeEx(file_, &length)) Fail(GetLastError(), "Cannot write");
  original_.resize(static_cast<std::size_t>(length.QuadPart));
  std::size_t have = 0;
  for (;;) {
    if (have == original_.size()) original_.resize(std::max<std::size_t>(4096, have * 2));
    DWORD got = 0;
    if (!FileOps().Read(file_, original_.data() + have,
                        static_cast<DWORD>(std::min(original_.size() - have, kMaxCall)), &got))
      Fail(GetLastError(), "Cannot read");
    if (got == 0) break;
    have += got;
  }
  original_.resize(have);
  const LARGE_INTEGER start{};
  if (!SetFilePointerEx(file_, start, nullptr, FILE_BEGIN)) Fail(GetLastError(), "Cannot write");
}

TWindowsTarget::~TWindowsTarget() {
  if (!committed_ && touched_) Restore();
  CloseQuietly();
  DropTemp();
}

void TWindowsTarget::Write(const char* data, std::size_t size) {
  if (inPlace_) touched_ = true;
  while (size > 0) {
    DWORD done = 0;
    if (!FileOps().Write(file_, data, static_cast<DWORD>(std::min(size, kMaxCall)), &done))
      Fail(GetLastError(), "Cannot write");
    if (done == 0) Fail(ERROR_DISK_FULL, "Cannot write");
    data += done;
    size -= done;
    written_ += done;
  }
}

void TWindowsTarget::Commit() {
  if (inPlace_) {
    CommitInPlace();
    return;
  }
  if (!FileOps().Fsync(file_)) Fail(GetLastError(), "Cannot write");
  const TFileHandle file = file_;
  file_ = InvalidHandle();
  if (!FileOps().Close(file)) Fail(GetLastError(), "Cannot write");
  // The target's attributes (hidden, system, archive, ...) go with the new file.
  if (attributes_ != INVALID_FILE_ATTRIBUTES)
    SetFileAttributesW(temp_.c_str(), attributes_ & ~static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  if (!FileOps().Rename(temp_.c_str(), target_.c_str())) {
    const DWORD error = GetLastError();
    if (!FallsBackToInPlace(TReplaceStep::Rename, PlanCode(error))) Fail(error, "Cannot replace");
    // We may make files here but not put one over the target: copy the synced new file into
    // the target instead.
    std::string bytes;
    try {
      const TTextBuffer content = ReadWide(temp_, fileName_, 1 << 16);
      bytes.assign(content.Data.get(), content.Size);
    } catch (const EInOutError&) {
      Fail(error, "Cannot replace");
    }
    DropTemp();
    OpenInPlace();
    Write(bytes.data(), bytes.size());
    CommitInPlace();
    return;
  }
  temp_.clear();
  committed_ = true;
}

void TWindowsTarget::CommitInPlace() {
  // Cut only now, so that a failure before this point never left less than there was. The cut
  // changes the file even where nothing was written.
  touched_ = true;
  if (written_ < original_.size() && !FileOps().Truncate(file_, static_cast<long long>(written_)))
    Fail(GetLastError(), "Cannot write");
  if (!FileOps().Fsync(file_)) Fail(GetLastError(), "Cannot write");
  const TFileHandle file = file_;
  file_ = InvalidHandle();
  if (!FileOps().Close(file)) Fail(GetLastError(), "Cannot write");
  committed_ = true;
}

void TWindowsTarget::Restore() noexcept {
  // Straight system calls: the calls that just failed may be replaced by a test, and the way
  // back must not depend on them.
  HANDLE file = file_;
  if (file == InvalidHandle())
    file = CreateFileW(target_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  const LARGE_INTEGER start{};
  std::size_t done = 0;
  if (SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) {
    while (done < original_.size()) {
      DWORD count = 0;
      if (!WriteFile(file, original_.data() + done,
                     static_cast<DWORD>(std::min(original_.size() - done, kMaxCall)), &count,
                     nullptr) ||
          count == 0)
        break;
      done += count;
    }
  }
  LARGE_INTEGER length{};
  length.QuadPart = static_cast<LONGLONG>(original_.size());
  if (SetFilePointerEx(file, length, nullptr, FILE_BEGIN) && SetEndOfFile(file))
    FlushFileBuffers(file);
  if (file != file_) CloseHandle(file);
  touched_ = false;
}

void TWindowsTarget::CloseQuietly() noexcept {
  if (file_ != InvalidHandle()) FileOps().Close(file_);
  file_ = InvalidHandle();
}

void TWindowsTarget::DropTemp() noexcept {
  CloseQuietly();
  if (!temp_.empty()) DeleteFileW(temp_.c_str());
  temp_.clear();
}

void TWindowsTarget::Fail(DWORD error, const char* action) {
  if (touched_) Restore();
  DropTemp();
  Throw(error, action, fileName_);
}

}  // namespace

std::unique_ptr<TTextFileWriter::TTarget> OpenTextFileTarget(const std::string& fileName) {
  return std::make_unique<TWindowsTarget>(fileName);
}

TTextBuffer ReadTextFile(const std::string& fileName, int bufferSize) {
  return ReadWide(WideOrThrow(fileName, "Cannot open file"), fileName, bufferSize);
}

}  // namespace rtl
