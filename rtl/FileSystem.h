// The system side of reading and saving text files, one implementation per platform
// (TextFilePosix.cpp, TextFileWin.cpp). The life cycle of a save and the read loop are written
// once over it and over the replaceable calls of FileOps.h, in TextFile.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "rtl/FileOps.h"
#include "rtl/SavePlan.h"

namespace rtl::sys {

// The system's path for a UTF-8 path: 0, or the error code for a path no file can have.
int NativePath(const std::string& path, TNativePath& native);
TNativePath NativeNumber(unsigned long long number);

// What error codes mean to the save and the read.
bool IsMissing(int errorCode);    // nothing of that name
bool IsExisting(int errorCode);   // a new file's name is taken
bool NoLocksHere(int errorCode);  // the file system takes no locks: go on without
int PlanCode(int errorCode);      // in the errno terms of SavePlan.h

// What a read looks at before and after it reads: the kind of file, and what changes when its
// content does.
struct TFileState {
  enum TKind { Regular, Folder, Other };
  TKind Kind = Other;
  std::uint64_t Size = 0;
  std::int64_t Modified = 0;  // the modification time, in the system's ticks
  std::int64_t Changed = 0;   // the change time: a writer cannot set it back
  std::uint64_t Device = 0;   // the file's identity: device (volume) and index (inode)
  std::uint64_t Index = 0;
  bool operator==(const TFileState&) const = default;
  bool SameFile(const TFileState& other) const {
    return Device == other.Device && Index == other.Index;
  }
};
int StateOf(TFileHandle file, TFileState& state);
// The state of the file that path names now; false when it names none.
bool StateOfPath(const TNativePath& path, TFileState& state);
int Rewind(TFileHandle file);

// What the platform keeps of a target to give to the new file that replaces it.
#ifdef _WIN32
struct TTargetMeta {
  unsigned long Attributes = 0;
};
#else
struct TTargetMeta {
  unsigned Owner = 0, Group = 0, Mode = 0;
};
#endif

struct TSaveSite {
  TNativePath Target;    // the file that is written: symbolic links followed
  TNativePath TempStem;  // every new file's name: this, the process id, "-" and a counter
  TSaveFacts Facts;
  TTargetMeta Meta;
};

// Finds the file a save of fileName writes and what is known of it before anything is written.
// Throws EInOutError naming fileName where it must not or cannot be written: a folder, a file the
// user may not write, a device or pipe.
TSaveSite Inspect(const std::string& fileName);
// Removes the new files that earlier saves of the target left when they were killed midway.
void RemoveStaleTemps(const TSaveSite& site) noexcept;
unsigned long ProcessId();
// Gives a new file what the target has (owner, group, mode, extended attributes). 0, or the
// error of a step that fails the save; fallBack when it cannot keep the owner, so the save
// rewrites the target in place instead.
int KeepWhatTheTargetHas(TFileHandle file, const TSaveSite& site, bool& fallBack);
// Just before and just after the new file takes the target's place.
void BeforeRename(const TNativePath& temp, const TSaveSite& site) noexcept;
// 0, or the error of making the new name durable (the folder's sync): the new file is in place
// either way. A file system that cannot sync folders at all is no error.
int AfterRename(const TSaveSite& site) noexcept;
void Remove(const TNativePath& path) noexcept;
// The lock file of the saves of target: beside it, named after it.
TNativePath SaveLockPath(const TNativePath& target);
// Opens the lock file at path, making it where it is missing. 0, or the error code.
int OpenSaveLock(const TNativePath& path, TFileHandle& file);
// Called while the lock is still held, as the save ends.
void DropSaveLock(const TNativePath& path) noexcept;
// Writes bytes over the target from its start and cuts it there, with the system's own calls
// (the replaceable ones may be failing): through open where the target is still open.
void PutBack(const TNativePath& target, const TFileHandle* open, std::string_view bytes) noexcept;

}  // namespace rtl::sys
