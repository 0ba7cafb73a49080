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

}  // namespace rtl
