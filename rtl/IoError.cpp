#include "rtl/IoError.h"

#include <cerrno>
#include <cstring>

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

}  // namespace rtl
