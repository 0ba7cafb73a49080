// The system calls through which text files are read and written. Tests replace them to make any
// one of them fail at a chosen moment, the way a full disk or a flaky network share would.
//
// The calls have one shape on every platform, so that one save and one read are written over
// them and one table of failures tests both: each returns 0 or the system's error code (errno on
// POSIX, GetLastError() on Windows), and paths are the system's own (UTF-8 bytes on POSIX,
// UTF-16 on Windows).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace rtl {

#ifdef _WIN32
using TFileHandle = void*;  // the system's HANDLE
using TPathChar = wchar_t;
#else
using TFileHandle = int;
using TPathChar = char;
#endif
using TNativePath = std::basic_string<TPathChar>;

enum class TOpenMode {
  Read,           // an existing file, for reading; others may read, write and rename it
  Update,         // an existing file, for reading and writing; others may only read it
  Create,         // a file that must not exist yet, for writing, with the usual permissions
  CreatePrivate,  // the same, readable by its owner alone until a save gives it the target's
};

enum class TLockMode { Shared, Exclusive };

struct TFileOps {
  int (*Open)(const TPathChar* path, TOpenMode mode, TFileHandle& file);
  // done: the bytes moved; 0 from Read at the end of the file. An interrupted call is repeated
  // inside.
  int (*Read)(TFileHandle file, void* data, std::size_t count, std::size_t& done);
  int (*Write)(TFileHandle file, const void* data, std::size_t count, std::size_t& done);
  int (*Fsync)(TFileHandle file);  // fsync, FlushFileBuffers
  // The handle is closed even when the answer is an error (a late write error, say).
  int (*Close)(TFileHandle file);
  // Puts the file from in place of the file to. POSIX: rename. Windows: ReplaceFileW where to
  // exists (its attributes and identity stay), MoveFileExW writing through where it is new.
  int (*Rename)(const TPathChar* from, const TPathChar* to);
  // Cuts or extends the file to length bytes.
  int (*Truncate)(TFileHandle file, std::uint64_t length);
  // An advisory lock on the whole file, tried once without waiting (flock, LockFileEx); it ends
  // when the handle is closed. A lock that another holds answers LockBusy().
  int (*Lock)(TFileHandle file, TLockMode mode);
};

// The operating system's own calls.
TFileOps SystemFileOps();
// The calls in force.
const TFileOps& FileOps();
// Puts ops in force and returns the calls that were in force before (for rtl::THookOverride).
TFileOps SetFileOps(TFileOps ops);

// True for the answer of Lock when another holds a lock that stands in the way.
bool LockBusy(int errorCode);

}  // namespace rtl
