#include "rtl/IoError.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <windows.h>

#include "rtl/Utf8.h"
#endif

namespace rtl {

EInOutError EInOutError::FromErrno(int errorCode, const std::string& action,
                                   const std::string& fileName) {
  return EInOutError(errorCode, action + " " + fileName + ": " + std::strerror(errorCode));
}

EInOutError EInOutError::NotRegularFile(const std::string& action, const std::string& fileName) {
  return EInOutError(EINVAL, action + " " + fileName + ": not a regular file");
}

EOutOfMemory::EOutOfMemory(TAction action, const std::string& fileName)
    : message_(fileName + (action == Loading ? " を読み込むためのメモリが足りません。"
                                             : " を保存するためのメモリが足りません。")) {}

EInOutError EInOutError::FromSystemError(int errorCode, const std::string& action,
                                         const std::string& fileName) {
  return EInOutError(errorCode, action + " " + fileName + ": " + SystemErrorText(errorCode));
}

#ifdef _WIN32
std::string SystemErrorText(int errorCode) {
  wchar_t* text = nullptr;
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
#else
std::string SystemErrorText(int errorCode) {
  return std::strerror(errorCode);
}
#endif

}  // namespace rtl
