#include "ini/LoadLimit.h"

#include "rtl/PathKind.h"

namespace ini {

rtl::EInOutError FileTooLarge(const std::string& fileName, std::uint64_t limit) {
#ifdef _WIN32
  const std::size_t slash = fileName.find_last_of("\\/:");
#else
  const std::size_t slash = fileName.find_last_of('/');
#endif
  const std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  // The window's own words, as for a channel count above its bound. No size: a file that
  // claims less than it holds is refused once the bound is passed, before its end is known.
  return rtl::EInOutError(
      rtl::TIoFailure::TooLarge, fileName, rtl::SystemCodes().TooLarge,
      name + ": ファイルの大きさが上限の " + std::to_string(limit) + " バイトを超えています。");
}

void CheckLoadSize(const std::string& fileName, std::uint64_t limit) {
  const rtl::TPathInfo info = rtl::PathInfo(fileName);
  if (info.Kind == rtl::TPathKind::File && info.Size > limit) throw FileTooLarge(fileName, limit);
}

rtl::TTextBuffer ReadBounded(const std::string& fileName, int bufferSize, std::uint64_t limit) {
  try {
    return rtl::ReadTextFile(fileName, bufferSize, limit);
  } catch (const rtl::EInOutError& error) {
    if (error.Failure != rtl::TIoFailure::TooLarge) throw;
    throw FileTooLarge(fileName, limit);
  }
}

}  // namespace ini
