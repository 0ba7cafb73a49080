// Text files as the INI documents and catalogues use them: read whole into one buffer and split
// into lines in place; written through a fixed buffer into a new file that replaces the target
// in one step.
//
// Reading rules: a line ends at LF or CR LF (neither belongs to the line); a CR not followed by
// LF is dropped; a byte 26 at the start of a line ends the input; a byte 26 inside a line ends
// that line's text and the rest of the physical line is skipped. Lines have no length limit.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "rtl/FileOps.h"

namespace rtl {

// The byte that ends the text where it stands (a line that starts with it ends the file).
inline constexpr char kEndOfFileMark = 26;

// Buffer size used when a caller asks for none (0 or less).
inline constexpr int DefaultTextBufferSize = 128;
// The bytes moved per read or write for a buffer size as a caller gives it.
std::size_t TextChunkSize(int bufferSize);

// The bytes of a whole file in one heap block. Moving it keeps the block where it is, so views
// into it stay valid.
struct TTextBuffer {
  std::unique_ptr<char[]> Data;
  std::size_t Size = 0;
};

// No bound on a read.
inline constexpr std::uint64_t kNoReadLimit = UINT64_MAX;

// Reads the whole regular file through chunks of bufferSize bytes (0 or less:
// DefaultTextBufferSize), at most limit bytes, counted as they arrive (a file may claim less
// than it holds). A rewrite in place by this program cannot mix two versions into one read: the
// read holds a shared lock, which those rewrites respect, and a replacement by rename leaves the
// read the file it opened. Another program that rewrites in place without a lock is caught only
// where the read sees the file change (length, time stamps or identity): such a read is
// repeated, and after a few tries refused. A rewrite that keeps the length and finishes within
// the time stamps' resolution can still give a read that mixes two versions.
//
// Throws EInOutError naming the file when it cannot be opened or read (a folder included), when
// it is no regular file (a device, a pipe), when it holds more than limit bytes (TooLarge), or
// when it kept changing; the file is closed on every path.
TTextBuffer ReadTextFile(const std::string& fileName, int bufferSize,
                         std::uint64_t limit = kNoReadLimit);

// How long a read or a rewrite in place waits for a lock that another program holds before it
// gives up (TIoFailure::Lock). Returns the wait in force before (for rtl::THookOverride).
std::chrono::milliseconds SetLockWait(std::chrono::milliseconds wait);

// Splits a buffer into lines by the reading rules, in place: where a CR is taken out, the rest of
// its line moves forward, so every line is one contiguous span of the buffer and nothing is
// copied elsewhere. The spans stay valid as long as the buffer.
class TLineSplitter {
 public:
  explicit TLineSplitter(std::span<char> bytes) : bytes_(bytes) {}

  // The next line, or false at the end of the input.
  bool Next(std::span<char>& line);

 private:
  std::span<char> bytes_;
  std::size_t read_ = 0;  // first byte not yet looked at
  bool ended_ = false;    // a byte 26 at the start of a line was seen
};

// One save of a file at a time, among all the programs that save it this way: held from the
// read a save merges into until its commit, so that two saves land one after the other and none
// is lost. The lock is an exclusive lock on a lock file beside the file (".NAME.lock" on POSIX,
// "NAME.lock", hidden, on Windows), not on the file itself: a save replaces the file by a
// rename, which would take a lock on the file away with the old file, and the file's own lock
// is the readers' and the rewrite in place's. On POSIX the lock file is removed when the save
// ends; a save that waited for it checks that it still holds the file of that name, and starts
// over if not. On Windows it stays (a deleted file that is still open keeps its name from
// everyone). Where no lock file can be made (a folder the user may not write to), the save goes on
// as it did without one.
//
// Throws EInOutError (Lock) naming fileName when another save holds the file past the lock wait.
class TSaveLock {
 public:
  explicit TSaveLock(const std::string& fileName);
  ~TSaveLock();
  TSaveLock(const TSaveLock&) = delete;
  TSaveLock& operator=(const TSaveLock&) = delete;

 private:
  TNativePath path_;
  TFileHandle file_{};
  bool held_ = false;
};

// Writes a file so that the target is either the old file or the complete new one, never a
// mixture: the bytes go to a new file in the target's folder, which is flushed, synced and then
// renamed over the target. A symbolic link is followed (the link stays, its target is replaced);
// the permission bits of an existing target are kept. Where a replacement would lose something
// (see SavePlan.h), or the folder refuses a new file but the target itself is writable, the
// target is rewritten in place instead, under an exclusive lock that keeps other saves and reads
// of this program out until it is done, and a failure midway puts its original bytes back.
//
// Every failure throws EInOutError naming the target and the system's reason. A writer that is
// destroyed without a successful Commit removes its new file and leaves the target untouched.
class TTextFileWriter {
 public:
  TTextFileWriter(const std::string& fileName, int bufferSize);
  ~TTextFileWriter();
  TTextFileWriter(const TTextFileWriter&) = delete;
  TTextFileWriter& operator=(const TTextFileWriter&) = delete;

  void Write(std::string_view bytes);
  void WriteLine(std::string_view line) {
    Write(line);
    Write("\r\n");
  }
  // Puts the written bytes in place of the target.
  void Commit();

 private:
  class TTarget;  // where the bytes go and how they take the target's place
  void Flush();

  std::unique_ptr<TTarget> target_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
};

}  // namespace rtl
