// What stands at a path, for callers that must treat a missing file or a folder differently from
// a file before they open it.
#pragma once

#include <cstdint>
#include <string>

namespace rtl {

enum class TPathKind {
  Missing,  // nothing there, or a folder on the way is missing
  File,     // a regular file
  Folder,
  Special,  // a device, pipe or socket
  Unknown,  // the system would not say (no permission on a folder, say); opening will tell why
};

struct TPathInfo {
  TPathKind Kind;
  std::uint64_t Size;  // of a regular file; 0 for anything else
};

// Symbolic links are followed.
TPathInfo PathInfo(const std::string& path);
inline TPathKind PathKind(const std::string& path) {
  return PathInfo(path).Kind;
}

}  // namespace rtl
