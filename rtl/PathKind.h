// What stands at a path, for callers that must treat a missing file or a folder differently from
// a file before they open it.
#pragma once

#include <string>

namespace rtl {

enum class TPathKind {
  Missing,  // nothing there, or a folder on the way is missing
  File,     // a regular file
  Folder,
  Special,  // a device, pipe or socket
  Unknown,  // the system would not say (no permission on a folder, say); opening will tell why
};

// Symbolic links are followed.
TPathKind PathKind(const std::string& path);

}  // namespace rtl
