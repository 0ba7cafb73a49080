#include "profile/LoadOnce.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "ini/BigIni.h"
#include "ini/LoadLimit.h"
#include "profile/Form.h"
#include "rtl/PathKind.h"

namespace profile {

TReadFile LoadProfileAndBytes(const std::string& path) {
  TReadFile read;
  // A folder has no bytes to read; the load says, in its words, that it is no channel file.
  if (rtl::PathKind(path) == rtl::TPathKind::Folder) {
    read.Profile = LoadProfile(path);
    return read;
  }
  read.Bytes = ini::ReadBounded(path, 0);
  read.Inspection = InspectBytes({read.Bytes.Data.get(), read.Bytes.Size});
  // The document packs its lines into the bytes it is given; the caller keeps the file's own.
  rtl::TTextBuffer copy;
  copy.Data = std::make_unique<char[]>(std::max<std::size_t>(read.Bytes.Size, 1));
  copy.Size = read.Bytes.Size;
  if (copy.Size > 0) std::memcpy(copy.Data.get(), read.Bytes.Data.get(), copy.Size);
  ini::TBigIniFile file("");
  file.LoadBytes(path, std::move(copy));
  read.Profile.Read(file);
  InspectValues(file, read.Inspection);
  return read;
}

}  // namespace profile
