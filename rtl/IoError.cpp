/*
 * Turns a failed file operation into an exception whose message joins what was being done, the
 * file's name and the reason. ActionText supplies the first part and SystemErrorText the last. The
 * platform branches define SystemErrorText and SystemCodes with the same signatures, so the code
 * above them is shared.
 */
#include "rtl/IoError.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <windows.h>

#include "rtl/Utf8.h"
#endif

namespace rtl {

namespace {

// What messages say was being done; the words of the messages before failures had kinds.
const char* ActionText(TIoFailure failure) {
  // There is no default label, so a compiler that warns about unhandled enumerators reports a kind
  // added later. The kinds that break share the general words below.
  switch (failure) {
    case TIoFailure::OpenRead:
      return "Cannot open file";
    case TIoFailure::Read:
    case TIoFailure::ChangedWhileRead:
      return "Cannot read file";
    case TIoFailure::Replace:
      return "Cannot replace";
    case TIoFailure::Lock:
      return "Cannot lock file";
    case TIoFailure::SyncFolder:
      return "Cannot sync the folder of";
    case TIoFailure::Create:
    case TIoFailure::Write:
    case TIoFailure::Sync:
    case TIoFailure::NotRegularFile:
    case TIoFailure::TooLarge:
      break;
  }
  return "Cannot write";
}

}  // namespace

EInOutError EInOutError::FromSystemError(TIoFailure failure, int errorCode,
                                         const std::string& fileName) {
  return EInOutError(
      failure, fileName, errorCode,
      std::string(ActionText(failure)) + " " + fileName + ": " + SystemErrorText(errorCode));
}

EInOutError EInOutError::NotRegularFile(bool writing, const std::string& fileName) {
  // No system call has failed here, so the code comes from SystemCodes.
  return EInOutError(TIoFailure::NotRegularFile, fileName, SystemCodes().NotRegular,
                     std::string(writing ? "Cannot write " : "Cannot read file ") + fileName +
                         ": not a regular file");
}

EOutOfMemory::EOutOfMemory(TAction action, const std::string& fileName)
    : message_(fileName + (action == Loading ? " を読み込むためのメモリが足りません。"
                                             : " を保存するためのメモリが足りません。")) {}

#ifdef _WIN32
std::string SystemErrorText(int errorCode) {
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address through the cast
  // pointer, hence the LocalFree. On failure length is 0 and text stays null, which gives an empty
  // message and the numbered fallback below.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(errorCode), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::u16string message(text, text + length);
  LocalFree(text);
  // The system's texts end in a full stop and a line break; the line break would split the
  // error box's line.
  while (!message.empty() &&
         (message.back() == u'\n' || message.back() == u'\r' || message.back() == u' '))
    message.pop_back();
  if (message.empty()) return "Windows error " + std::to_string(errorCode);
  return Utf16ToUtf8(message);
}

const TSystemCodes& SystemCodes() {
  // The initializers are positional, and as all fields are int, a swapped pair would still
  // compile.
  static const TSystemCodes codes{ERROR_DISK_FULL, ERROR_FILE_TOO_LARGE, ERROR_RETRY,
                                  ERROR_NOT_SUPPORTED, ERROR_ACCESS_DENIED};
  return codes;
}
#else
std::string SystemErrorText(int errorCode) {
  return std::strerror(errorCode);
}

const TSystemCodes& SystemCodes() {
  static const TSystemCodes codes{ENOSPC, EFBIG, EAGAIN, EINVAL, EISDIR};
  return codes;
}
#endif

}  // namespace rtl
