// Text file reading and writing, written once for every platform: splitting into lines, the read
// loop with its bound, lock and change check, the write buffer and the life cycle of a save. The
// system side is in FileSystem.h, implemented in TextFilePosix.cpp and TextFileWin.cpp.
#include "rtl/TextFile.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <utility>

#include "rtl/FileSystem.h"
#include "rtl/IoError.h"

namespace rtl {

namespace {

constexpr char kLf = '\n';
constexpr char kCr = '\r';

}  // namespace

std::size_t TextChunkSize(int bufferSize) {
  return static_cast<std::size_t>(bufferSize > 0 ? bufferSize : DefaultTextBufferSize);
}

bool TLineSplitter::Next(std::span<char>& line) {
  const std::size_t size = bytes_.size();
  if (ended_ || read_ >= size) return false;
  char* const base = bytes_.data();
  const std::size_t start = read_;
  if (base[start] == kEndOfFileMark) {
    ended_ = true;
    return false;
  }

  const void* lf = std::memchr(base + start, kLf, size - start);
  std::size_t end = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - base) : size;
  read_ = lf ? end + 1 : size;

  if (const void* eof = std::memchr(base + start, kEndOfFileMark, end - start))
    end = static_cast<std::size_t>(static_cast<const char*>(eof) - base);

  // Every CR left in the line is either the CR of a CR LF or a lone one; both go.
  std::size_t out = start;
  if (const void* cr = std::memchr(base + start, kCr, end - start)) {
    out = static_cast<std::size_t>(static_cast<const char*>(cr) - base);
    for (std::size_t in = out; in < end; ++in)
      if (base[in] != kCr) base[out++] = base[in];
  } else {
    out = end;
  }
  line = std::span<char>(base + start, out - start);
  return true;
}

namespace {

// Closes a handle at the end of a scope.
class THandleGuard {
 public:
  explicit THandleGuard(TFileHandle file) : file_(file) {}
  ~THandleGuard() { FileOps().Close(file_); }
  THandleGuard(const THandleGuard&) = delete;
  THandleGuard& operator=(const THandleGuard&) = delete;

 private:
  TFileHandle file_;
};

std::chrono::milliseconds& LockWait() {
  // Long enough for another program's rewrite in place of a large file on a slow disk; short
  // enough that a program that never lets go leaves the user an answer, not a frozen window.
  static std::chrono::milliseconds wait{10000};
  return wait;
}

// Takes the lock, waiting while another program holds one in the way. 0, or the error code.
int TakeLock(TFileHandle file, TLockMode mode) {
  const auto until = std::chrono::steady_clock::now() + LockWait();
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    const int code = FileOps().Lock(file, mode);
    // A file system without locks (some network shares) is read and written as before locks.
    if (code == 0 || sys::NoLocksHere(code)) return 0;
    if (!LockBusy(code) || std::chrono::steady_clock::now() >= until) return code;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
}

enum class TReadEnd { End, Longer, OverLimit };

// Reads file to its end into result, first sized for expected bytes. A file that gives more than
// it claimed (expected bytes, when it claimed any) is growing: Longer, and the caller reads again
// rather than chase a file that may never stop. One that claimed nothing (files under /proc) is
// read to its end, unless that is past limit.
TReadEnd ReadChunks(TFileHandle file, std::size_t chunk, std::size_t expected, std::uint64_t limit,
                    TTextBuffer& result, int& error) {
  result.Size = 0;
  std::size_t capacity = expected;
  result.Data = std::make_unique_for_overwrite<char[]>(capacity);
  for (;;) {
    char probe[4096];
    char* into;
    std::size_t room;
    if (result.Size < capacity) {
      into = result.Data.get() + result.Size;
      room = std::min(chunk, capacity - result.Size);
    } else {
      // Full: look for more before growing, so a file read to its exact length is not copied.
      into = probe;
      room = std::min(chunk, sizeof probe);
    }
    std::size_t got = 0;
    if ((error = FileOps().Read(file, into, room, got)) != 0) return TReadEnd::End;
    if (got == 0) return TReadEnd::End;
    if (result.Size + got > limit) return TReadEnd::OverLimit;
    if (into == probe && expected > 0) return TReadEnd::Longer;
    if (into == probe) {
      // Never more room than the bound: a file past it ends the read at the next chunk.
      capacity = static_cast<std::size_t>(
          std::min<std::uint64_t>(std::max(capacity * 2, capacity + got + sizeof probe), limit));
      auto grown = std::make_unique_for_overwrite<char[]>(capacity);
      if (result.Size > 0) std::memcpy(grown.get(), result.Data.get(), result.Size);
      std::memcpy(grown.get() + result.Size, probe, got);
      result.Data = std::move(grown);
    }
    result.Size += got;
  }
}

[[noreturn]] void Throw(TIoFailure failure, int errorCode, const std::string& fileName) {
  throw EInOutError::FromSystemError(failure, errorCode, fileName);
}

[[noreturn]] void ThrowTooLarge(const std::string& fileName, std::uint64_t limit) {
  throw EInOutError(
      TIoFailure::TooLarge, fileName, SystemCodes().TooLarge,
      "Cannot read file " + fileName + ": it holds more than " + std::to_string(limit) + " bytes");
}

// Reads the file at path, named fileName in messages.
TTextBuffer ReadNative(const TNativePath& path, const std::string& fileName, int bufferSize,
                       std::uint64_t limit) {
  const std::size_t chunk = TextChunkSize(bufferSize);
  // Another program may rewrite the file meanwhile without a lock, or put another file in its
  // place: a read that saw the length, a time or the file's identity change is repeated, and
  // after a few tries refused, so that a mixture of two versions is never taken for the file.
  constexpr int kTries = 4;
  for (int attempt = 1;; ++attempt) {
    TFileHandle file{};
    if (const int code = FileOps().Open(path.c_str(), TOpenMode::Read, file))
      Throw(TIoFailure::OpenRead, code, fileName);
    const THandleGuard guard(file);

    sys::TFileState before;
    if (const int code = sys::StateOf(file, before)) Throw(TIoFailure::Read, code, fileName);
    // A device such as /dev/zero never ends, a pipe may never end or wait for ever, a socket is
    // no document either: only regular files are read.
    if (before.Kind == sys::TFileState::Folder)
      Throw(TIoFailure::OpenRead, SystemCodes().Folder, fileName);
    if (before.Kind != sys::TFileState::Regular) throw EInOutError::NotRegularFile(false, fileName);
    if (before.Size > limit) ThrowTooLarge(fileName, limit);
    if (const int code = TakeLock(file, TLockMode::Shared)) Throw(TIoFailure::Lock, code, fileName);
    // Looked at again under the lock: a rewrite may have ended while the lock was awaited.
    if (const int code = sys::StateOf(file, before)) Throw(TIoFailure::Read, code, fileName);
    if (before.Size > limit) ThrowTooLarge(fileName, limit);

    TTextBuffer result;
    int error = 0;
    // Sized from the file's length so the bytes are touched once.
    const TReadEnd end =
        ReadChunks(file, chunk, static_cast<std::size_t>(before.Size), limit, result, error);
    if (error != 0) Throw(TIoFailure::Read, error, fileName);
    if (end == TReadEnd::OverLimit) ThrowTooLarge(fileName, limit);
    sys::TFileState after;
    if (const int code = sys::StateOf(file, after)) Throw(TIoFailure::Read, code, fileName);
    sys::TFileState named;
    const bool stillNamed = !sys::StateOfPath(path, named) || named.SameFile(after);
    if (end == TReadEnd::End && after == before && stillNamed) return result;
    if (attempt == kTries)
      throw EInOutError(TIoFailure::ChangedWhileRead, fileName, SystemCodes().Changed,
                        "Cannot read file " + fileName + ": it changed while it was read (" +
                            std::to_string(kTries) + " tries)");
  }
}

}  // namespace

TTextBuffer ReadTextFile(const std::string& fileName, int bufferSize, std::uint64_t limit) {
  TNativePath path;
  if (const int code = sys::NativePath(fileName, path)) Throw(TIoFailure::OpenRead, code, fileName);
  return ReadNative(path, fileName, bufferSize, limit);
}

TSaveLock::TSaveLock(const std::string& fileName) {
  TNativePath target;
  if (sys::NativePath(fileName, target) != 0) return;  // the save itself says what is wrong
  path_ = sys::SaveLockPath(target);
  const auto until = std::chrono::steady_clock::now() + LockWait();
  for (;;) {
    TFileHandle file{};
    if (sys::OpenSaveLock(path_, file) != 0) return;
    const int code = TakeLock(file, TLockMode::Exclusive);
    if (code != 0) {
      FileOps().Close(file);
      Throw(TIoFailure::Lock, code, fileName);
    }
    // The save before may have removed the lock file while this one waited for it.
    sys::TFileState held;
    sys::TFileState named;
    if (sys::StateOf(file, held) == 0 && sys::StateOfPath(path_, named) && named.SameFile(held)) {
      file_ = file;
      held_ = true;
      return;
    }
    FileOps().Close(file);
    if (std::chrono::steady_clock::now() >= until)
      Throw(TIoFailure::Lock, SystemCodes().Changed, fileName);
  }
}

TSaveLock::~TSaveLock() {
  if (!held_) return;
  sys::DropSaveLock(path_);
  FileOps().Close(file_);
}

std::chrono::milliseconds SetLockWait(std::chrono::milliseconds wait) {
  return std::exchange(LockWait(), wait);
}

// The life cycle of a save: a new file beside the target that is renamed over it, or a rewrite of
// the target in place (see SavePlan.h) that puts the original bytes back if it fails midway.
class TTextFileWriter::TTarget {
 public:
  explicit TTarget(const std::string& fileName);
  ~TTarget();
  TTarget(const TTarget&) = delete;
  TTarget& operator=(const TTarget&) = delete;
  void Write(const char* data, std::size_t size);
  void Commit();

 private:
  // Creates the new file beside the target; false when the save must rewrite in place instead.
  bool OpenTemp();
  void OpenInPlace();
  void CommitInPlace();
  // Puts the target's original bytes and length back after a failed rewrite in place.
  void Restore() noexcept;
  void CloseQuietly() noexcept;
  void DropTemp() noexcept;
  // Undoes what was done so far, then throws error.
  [[noreturn]] void Fail(const EInOutError& error);
  [[noreturn]] void Fail(TIoFailure failure, int errorCode) {
    Fail(EInOutError::FromSystemError(failure, errorCode, fileName_));
  }

  std::string fileName_;  // as the caller named it, for messages
  sys::TSaveSite site_;
  TNativePath temp_;  // the new file; empty when rewriting in place
  TFileHandle file_{};
  bool open_ = false;
  bool inPlace_ = false;
  bool touched_ = false;  // the rewrite in place has changed the target
  std::string original_;  // the target's bytes before a rewrite in place
  std::size_t written_ = 0;
  bool committed_ = false;
};

TTextFileWriter::TTarget::TTarget(const std::string& fileName)
    : fileName_(fileName), site_(sys::Inspect(fileName)) {
  sys::RemoveStaleTemps(site_);
  if (ChooseSaveMethod(site_.Facts) == TSaveMethod::Replace && OpenTemp()) return;
  OpenInPlace();
}

TTextFileWriter::TTarget::~TTarget() {
  if (!committed_ && touched_) Restore();
  DropTemp();
}

bool TTextFileWriter::TTarget::OpenTemp() {
  static std::atomic<unsigned> counter{0};
  const bool exists = site_.Facts.Exists;
  const TNativePath stem =
      site_.TempStem + sys::NativeNumber(sys::ProcessId()) + static_cast<TPathChar>('-');
  int error = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    TNativePath name = stem + sys::NativeNumber(counter++);
    // A replacement is nobody else's to read until it has the target's permissions.
    error =
        FileOps().Open(name.c_str(), exists ? TOpenMode::CreatePrivate : TOpenMode::Create, file_);
    if (error == 0) {
      open_ = true;
      temp_ = std::move(name);
      break;
    }
    if (!sys::IsExisting(error)) break;
  }
  if (!open_) {
    // Where the folder takes no new file, a file that does not exist cannot be made either.
    if (exists && FallsBackToInPlace(TReplaceStep::CreateTemp, sys::PlanCode(error))) return false;
    Fail(TIoFailure::Create, error);
  }
  if (!exists) return true;
  bool fallBack = false;
  if (const int code = sys::KeepWhatTheTargetHas(file_, site_, fallBack))
    Fail(TIoFailure::Create, code);
  if (fallBack) {
    DropTemp();
    return false;
  }
  return true;
}

void TTextFileWriter::TTarget::OpenInPlace() {
  inPlace_ = true;
  written_ = 0;  // what went to a new file before does not count here
  if (const int code = FileOps().Open(site_.Target.c_str(), TOpenMode::Update, file_)) {
    // Only a target that does not exist yet is made here: the folder refused a new file, so
    // this reports why.
    if (!sys::IsMissing(code)) Fail(TIoFailure::Create, code);
    if (const int made = FileOps().Open(site_.Target.c_str(), TOpenMode::Create, file_))
      Fail(TIoFailure::Create, made);
  }
  open_ = true;
  // Held until the file is closed: another save of this program waits, so two rewrites never
  // interleave, and readers wait, so they never see half of one.
  if (const int code = TakeLock(file_, TLockMode::Exclusive)) Fail(TIoFailure::Lock, code);
  sys::TFileState state;
  if (const int code = sys::StateOf(file_, state)) Fail(TIoFailure::Create, code);
  if (state.Kind != sys::TFileState::Regular) Fail(EInOutError::NotRegularFile(true, fileName_));
  // The original bytes, to put back should the rewrite fail midway.
  original_.resize(static_cast<std::size_t>(state.Size));
  std::size_t have = 0;
  for (;;) {
    if (have == original_.size()) original_.resize(std::max<std::size_t>(4096, have * 2));
    std::size_t got = 0;
    if (const int code =
            FileOps().Read(file_, original_.data() + have, original_.size() - have, got))
      Fail(TIoFailure::Read, code);
    if (got == 0) break;
    have += got;
  }
  original_.resize(have);
  if (const int code = sys::Rewind(file_)) Fail(TIoFailure::Write, code);
}

void TTextFileWriter::TTarget::Write(const char* data, std::size_t size) {
  if (inPlace_) touched_ = true;
  while (size > 0) {
    std::size_t done = 0;
    if (const int code = FileOps().Write(file_, data, size, done)) Fail(TIoFailure::Write, code);
    if (done == 0) Fail(TIoFailure::Write, SystemCodes().NoSpace);
    data += done;
    size -= done;
    written_ += done;
  }
}

void TTextFileWriter::TTarget::Commit() {
  if (inPlace_) {
    CommitInPlace();
    return;
  }
  if (const int code = FileOps().Fsync(file_)) Fail(TIoFailure::Sync, code);
  open_ = false;
  if (const int code = FileOps().Close(file_)) Fail(TIoFailure::Write, code);
  sys::BeforeRename(temp_, site_);
  if (const int error = FileOps().Rename(temp_.c_str(), site_.Target.c_str())) {
    if (!FallsBackToInPlace(TReplaceStep::Rename, sys::PlanCode(error)))
      Fail(TIoFailure::Replace, error);
    // The folder lets us make files but not put one over this one: copy the synced new file
    // into the target instead.
    std::string bytes;
    try {
      const TTextBuffer content = ReadNative(temp_, fileName_, 1 << 16, kNoReadLimit);
      bytes.assign(content.Data.get(), content.Size);
    } catch (const EInOutError&) {
      Fail(TIoFailure::Replace, error);
    }
    DropTemp();
    OpenInPlace();
    Write(bytes.data(), bytes.size());
    CommitInPlace();
    return;
  }
  temp_.clear();
  committed_ = true;
  // The new content is in place; a save that cannot promise it stays so must not say it saved.
  if (const int code = sys::AfterRename(site_))
    throw EInOutError::FromSystemError(TIoFailure::SyncFolder, code, fileName_);
}

void TTextFileWriter::TTarget::CommitInPlace() {
  // Cut only now, so that a failure before this point never left less than there was. The cut
  // changes the file even where nothing was written.
  touched_ = true;
  if (written_ < original_.size())
    if (const int code = FileOps().Truncate(file_, written_)) Fail(TIoFailure::Write, code);
  if (const int code = FileOps().Fsync(file_)) Fail(TIoFailure::Sync, code);
  open_ = false;
  if (const int code = FileOps().Close(file_)) Fail(TIoFailure::Write, code);
  committed_ = true;
}

void TTextFileWriter::TTarget::Restore() noexcept {
  sys::PutBack(site_.Target, open_ ? &file_ : nullptr, original_);
  touched_ = false;
}

void TTextFileWriter::TTarget::CloseQuietly() noexcept {
  if (open_) FileOps().Close(file_);
  open_ = false;
}

void TTextFileWriter::TTarget::DropTemp() noexcept {
  CloseQuietly();
  if (!temp_.empty()) sys::Remove(temp_);
  temp_.clear();
}

void TTextFileWriter::TTarget::Fail(const EInOutError& error) {
  if (touched_) Restore();
  DropTemp();
  throw error;
}

TTextFileWriter::TTextFileWriter(const std::string& fileName, int bufferSize)
    : target_(std::make_unique<TTarget>(fileName)), capacity_(TextChunkSize(bufferSize)) {
  buffer_ = std::make_unique_for_overwrite<char[]>(capacity_);
}

TTextFileWriter::~TTextFileWriter() = default;

void TTextFileWriter::Write(std::string_view bytes) {
  if (bytes.empty()) return;  // an empty view may carry no address at all
  if (bytes.size() <= capacity_ - used_) {
    std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
    return;
  }
  Flush();
  if (bytes.size() < capacity_) {
    std::memcpy(buffer_.get(), bytes.data(), bytes.size());
    used_ = bytes.size();
    return;
  }
  // Longer than the buffer: straight to the file.
  target_->Write(bytes.data(), bytes.size());
}

void TTextFileWriter::Flush() {
  if (used_ == 0) return;
  target_->Write(buffer_.get(), used_);
  used_ = 0;
}

void TTextFileWriter::Commit() {
  Flush();
  target_->Commit();
}

}  // namespace rtl
