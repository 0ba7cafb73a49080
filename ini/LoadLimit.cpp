#include "ini/LoadLimit.h"

#include "rtl/PathKind.h"

namespace ini {

rtl::EInOutError FileTooLarge(const std::string& fileName, std::uint64_t limit) {
  // In the words of the layer's other errors; the application core says it to the user. No
  // size: a file that claims less than it holds is refused once the bound is passed, before its
  // end is known.
  return rtl::EInOutError(
      rtl::TIoFailure::TooLarge, fileName, rtl::SystemCodes().TooLarge,
      fileName + ": larger than the bound of " + std::to_string(limit) + " bytes");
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
