#include "rtl/IoError.h"

#include <cstring>

namespace rtl {

EInOutError EInOutError::FromErrno(int errorCode, const std::string& action,
                                   const std::string& fileName) {
  return EInOutError(errorCode, action + " " + fileName + ": " + std::strerror(errorCode));
}

}  // namespace rtl
