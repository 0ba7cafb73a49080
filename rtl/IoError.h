// The input/output error: a failure to open, read or write a file.
#pragma once

#include <new>
#include <stdexcept>
#include <string>

namespace rtl {

// What the file layer was doing when it failed, so that a caller can say it in its own words.
enum class TIoFailure {
  OpenRead,          // opening a file to read it
  Read,              // reading it
  Create,            // making the file a save writes, or opening the target to rewrite it
  Write,             // writing, cutting or closing it
  Sync,              // making its bytes reach the disk
  Replace,           // putting the new file in the target's place
  SyncFolder,        // making the new name reach the disk: the new content is in place, but a
                     // power loss may still take it back
  Lock,              // another program kept the file locked too long
  NotRegularFile,    // a device, pipe or socket where a file was expected
  TooLarge,          // larger than the bound of a read, or a save would make it so
  ChangedWhileRead,  // another program kept rewriting it while it was read
};

// Every failure, for callers that give each one a sentence.
inline constexpr TIoFailure kIoFailures[] = {
    TIoFailure::OpenRead,
    TIoFailure::Read,
    TIoFailure::Create,
    TIoFailure::Write,
    TIoFailure::Sync,
    TIoFailure::Replace,
    TIoFailure::SyncFolder,
    TIoFailure::Lock,
    TIoFailure::NotRegularFile,
    TIoFailure::TooLarge,
    TIoFailure::ChangedWhileRead,
};

class EInOutError : public std::runtime_error {
 public:
  // message names the file and the reason; errorCode is the system's (errno on POSIX,
  // GetLastError() on Windows); fileName is the file as the caller named it (UTF-8).
  EInOutError(TIoFailure failure, std::string fileName, int errorCode, const std::string& message)
      : std::runtime_error(message),
        Failure(failure),
        FileName(std::move(fileName)),
        ErrorCode(errorCode) {}

  // "<what was done> <file>: <the system's reason>", from the system's code for a failed call
  // (errno on POSIX, GetLastError() on Windows).
  static EInOutError FromSystemError(TIoFailure failure, int errorCode,
                                     const std::string& fileName);
  // "<what was done> <file>: not a regular file" (a device, pipe or socket where a file was
  // expected), for a read or a write.
  static EInOutError NotRegularFile(bool writing, const std::string& fileName);

  TIoFailure Failure;
  std::string FileName;
  int ErrorCode;
};

// Memory ran out while a file was loaded or saved. The message is a sentence for the user that
// names the file (the error box shows it as it is); it is a std::bad_alloc for everyone else.
class EOutOfMemory : public std::bad_alloc {
 public:
  enum TAction { Loading, Saving };
  EOutOfMemory(TAction action, const std::string& fileName);
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// The system's own words for an error code of FromSystemError, in UTF-8.
std::string SystemErrorText(int errorCode);

// The system's codes for the failures the file layer finds out itself.
struct TSystemCodes {
  int NoSpace;     // a write that wrote nothing
  int TooLarge;    // past the bound of a read
  int Changed;     // changed while read, every try
  int NotRegular;  // not a regular file
  int Folder;      // a folder where a file was to be read
};
const TSystemCodes& SystemCodes();

}  // namespace rtl
