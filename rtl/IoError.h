// The input/output error: a failure to open, read or write a file.
#pragma once

#include <new>
#include <stdexcept>
#include <string>

namespace rtl {

class EInOutError : public std::runtime_error {
 public:
  // message names the file and the reason; errorCode is the system's (errno on POSIX,
  // GetLastError() on Windows).
  EInOutError(int errorCode, const std::string& message)
      : std::runtime_error(message), ErrorCode(errorCode) {}

  // Builds the error from errno-style code: "<what> <file>: <system reason>".
  static EInOutError FromErrno(int errorCode, const std::string& action,
                               const std::string& fileName);
  // "<what> <file>: not a regular file" (a device, pipe or socket where a file was expected).
  static EInOutError NotRegularFile(const std::string& action, const std::string& fileName);

  // Builds the error from the system's code for a failed call (errno on POSIX, GetLastError()
  // on Windows): "<what> <file>: <system reason>".
  static EInOutError FromSystemError(int errorCode, const std::string& action,
                                     const std::string& fileName);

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

}  // namespace rtl
