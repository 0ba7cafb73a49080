#include "ini/LoadLimit.h"

#include <cerrno>

#include "rtl/IoError.h"
#include "rtl/PathKind.h"

namespace ini {

void CheckLoadSize(const std::string& fileName, std::uint64_t limit) {
  const rtl::TPathInfo info = rtl::PathInfo(fileName);
  if (info.Kind != rtl::TPathKind::File || info.Size <= limit) return;
#ifdef _WIN32
  const std::size_t slash = fileName.find_last_of("\\/:");
#else
  const std::size_t slash = fileName.find_last_of('/');
#endif
  const std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  // The window's own words, as for a channel count above its bound.
  throw rtl::EInOutError(EFBIG, name + ": ファイルの大きさ " + std::to_string(info.Size) +
                                    " バイトは大きすぎます (上限 " + std::to_string(limit) +
                                    " バイト)。");
}

}  // namespace ini
