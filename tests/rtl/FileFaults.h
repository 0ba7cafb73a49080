// Failures injected into the file calls, the same way on every platform, for the tables of
// save and read failures that run on both.
#pragma once

#include <string>
#include <string_view>

#include "rtl/FileOps.h"

namespace rtltest {

// Saves bytes to path through a writer with a small buffer, so that a save makes several writes.
void Save(const std::string& path, std::string_view bytes, int bufferSize = 16);

// The system's codes for the failures the tests inject.
extern const int kDenied;  // what a folder's permissions answer
extern const int kFault;   // an input/output error
extern const int kNoSpace;
extern const int kQuota;
extern const int kOtherDevice;  // a rename across file systems

// What keeps a save from replacing the target: the folder takes no new file, or refuses to
// rename over the target (both kDenied, as permissions would answer).
enum class TRefuse { Nothing, NewFiles, Rename };
enum class TCall { None, Open, Read, Write, Fsync, Close, Rename, Truncate };

// The calls in force, except as refuse says, and that every call of the failing kind fails with
// error: a write only from its second call, the first writing at most 8 bytes, so that a target
// rewritten in place has been partly overwritten by then; a close after closing the handle.
rtl::TFileOps Faulty(TRefuse refuse, TCall failing = TCall::None, int error = 0);

// A file that another program rewrites while this one reads it, on a file system that takes no
// locks: the first `times` reads each rewrite the file first, growing it by one byte or, with
// sameSize, changing its first byte and giving it a later time stamp, as a writer some moments
// later would leave.
rtl::TFileOps ChangingWhileRead(const std::string& path, int times, bool sameSize);

}  // namespace rtltest
