// Reading and writing text files with Windows calls. Paths are UTF-8 in our strings and UTF-16
// at the call; every error carries the system's code (GetLastError) and its text.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <string>

#include "rtl/FileOps.h"
#include "rtl/IoError.h"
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

// Writes through a new file in the target's folder that takes the target's place, or, where the
// folder takes no new file, into the target itself.
class TWindowsTarget final : public TTextFileWriter::TTarget {
 public:
  explicit TWindowsTarget(const std::string& fileName);
  ~TWindowsTarget() override;
  void Write(const char* data, std::size_t size) override;
  void Commit() override;

 private:
  [[noreturn]] void Fail(DWORD error, const char* action);

  std::string fileName_;  // as the caller named it, for messages
  std::wstring target_;
  std::wstring temp_;                           // the new file; empty when rewriting in place
  DWORD attributes_ = INVALID_FILE_ATTRIBUTES;  // the target's, when it exists
  TFileHandle file_ = InvalidHandle();
  bool committed_ = false;
};

TWindowsTarget::TWindowsTarget(const std::string& fileName)
    : fileName_(fileName), target_(WideOrThrow(fileName, "Cannot write")) {
  attributes_ = GetFileAttributesW(target_.c_str());
  const bool exists = attributes_ != INVALID_FILE_ATTRIBUTES;
  if (exists) {
    // What the system itself answers for writing into a folder or a read-only file; the
    // read-only file must stay as it is, although its folder would let us replace it.
    if (attributes_ & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))
      Fail(ERROR_ACCESS_DENIED, "Cannot write");
    // Nor is a file replaced that another program holds open without letting others write or
    // delete it: asked first, so nothing is written when the answer is no.
    const HANDLE probe = CreateFileW(target_.c_str(), GENERIC_WRITE | DELETE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE) Fail(GetLastError(), "Cannot write");
    CloseHandle(probe);
  }

  static std::atomic<unsigned> counter{0};
  const std::size_t folder = FolderLength(target_);
  // The name is cut so that a target whose name is near the file system's limit still gets one.
  const std::wstring stem = target_.substr(0, folder) + L"~" + target_.substr(folder, 200) +
                            L".tmp-" + std::to_wstring(GetCurrentProcessId()) + L"-";
  DWORD error = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::wstring name = stem + std::to_wstring(counter++);
    // Nobody else may write or delete the new file while it is being made.
    file_ = FileOps().Open(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL);
    if (file_ != InvalidHandle()) {
      temp_ = std::move(name);
      break;
    }
    error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
  }
  if (file_ == InvalidHandle()) {
    if (error != ERROR_ACCESS_DENIED) Fail(error, "Cannot write");
    // The folder takes no new file: rewrite the target where it stands, at the risk of a file
    // cut short by a failure midway. Its attributes must be given again to open it so.
    file_ = FileOps().Open(target_.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                           exists ? TRUNCATE_EXISTING : CREATE_NEW,
                           exists ? attributes_ : FILE_ATTRIBUTE_NORMAL);
    if (file_ == InvalidHandle()) Fail(GetLastError(), "Cannot write");
  }
}

TWindowsTarget::~TWindowsTarget() {
  if (file_ != InvalidHandle()) FileOps().Close(file_);
  if (!committed_ && !temp_.empty()) DeleteFileW(temp_.c_str());
}

void TWindowsTarget::Write(const char* data, std::size_t size) {
  while (size > 0) {
    DWORD done = 0;
    if (!FileOps().Write(file_, data, static_cast<DWORD>(std::min(size, kMaxCall)), &done))
      Fail(GetLastError(), "Cannot write");
    if (done == 0) Fail(ERROR_DISK_FULL, "Cannot write");
    data += done;
    size -= done;
  }
}

void TWindowsTarget::Commit() {
  if (!FileOps().Fsync(file_)) Fail(GetLastError(), "Cannot write");
  const TFileHandle file = file_;
  file_ = InvalidHandle();
  if (!FileOps().Close(file)) Fail(GetLastError(), "Cannot write");
  if (!temp_.empty()) {
    // The target's attributes (hidden, system, archive, ...) go with the new file.
    if (attributes_ != INVALID_FILE_ATTRIBUTES)
      SetFileAttributesW(temp_.c_str(),
                         attributes_ & ~static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    if (!FileOps().Rename(temp_.c_str(), target_.c_str())) Fail(GetLastError(), "Cannot replace");
  }
  committed_ = true;
}

void TWindowsTarget::Fail(DWORD error, const char* action) {
  if (file_ != InvalidHandle()) {
    FileOps().Close(file_);
    file_ = InvalidHandle();
  }
  if (!temp_.empty()) {
    DeleteFileW(temp_.c_str());
    temp_.clear();
  }
  Throw(error, action, fileName_);
}

}  // namespace

std::unique_ptr<TTextFileWriter::TTarget> OpenTextFileTarget(const std::string& fileName) {
  return std::make_unique<TWindowsTarget>(fileName);
}

TTextBuffer ReadTextFile(const std::string& fileName, int bufferSize) {
  const std::wstring path = WideOrThrow(fileName, "Cannot open file");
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
  LARGE_INTEGER length{};
  if (!GetFileSizeEx(file, &length)) Throw(GetLastError(), "Cannot read file", fileName);

  TTextBuffer result;
  // Sized from the file's length so the bytes are touched once; a file that grows meanwhile
  // is still read to its end.
  const auto read = [&](char* into, std::size_t room) -> std::size_t {
    DWORD got = 0;
    if (!FileOps().Read(file, into, static_cast<DWORD>(room), &got))
      Throw(GetLastError(), "Cannot read file", fileName);
    return got;
  };
  ReadChunks(read, std::min(TextChunkSize(bufferSize), kMaxCall),
             static_cast<std::size_t>(length.QuadPart), false, result);
  return result;
}

}  // namespace rtl
