#include "profile/LoadOnce.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "ini/BigIni.h"
#include "ini/LoadLimit.h"
#include "profile/Form.h"
#include "rtl/PathKind.h"
#include "rtl/TextFile.h"

namespace profile {

TReadFile LoadProfileAndBytes(const std::string& path) {
  TReadFile read;
  // A folder has no bytes to read; the load says, in its words, that it is no channel file.
  if (rtl::PathKind(path) == rtl::TPathKind::Folder) {
    read.Profile = LoadProfile(path);
    return read;
  }
  read.Bytes = ini::ReadBounded(path, ini::kFileReadBuffer);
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

TSaveSession::TSaveSession(const std::string& path, bool inspect) : FPath(path), FLock(path) {
  // What the document's own load reads, and how: a folder or a missing file holds nothing.
  const rtl::TPathKind kind = rtl::PathKind(path);
  FExists = kind != rtl::TPathKind::Missing;
  if (kind == rtl::TPathKind::Missing || kind == rtl::TPathKind::Folder) {
    // Not looked at again: a file made meanwhile is replaced as the missing file it was.
    rtl::TTextBuffer nothing;
    nothing.Data = std::make_unique<char[]>(1);
    FFile.LoadBytes(path, std::move(nothing));
    return;
  }
  ini::CheckLoadSize(path, FFile.MaxFileBytes);
  rtl::TTextBuffer bytes = ini::ReadBounded(path, FFile.TextBufferSize, FFile.MaxFileBytes);
  // Before the load, which packs its lines into these bytes.
  if (inspect) FInspection = InspectBytes({bytes.Data.get(), bytes.Size});
  FFile.LoadBytes(path, std::move(bytes));
}

TSaveSession::~TSaveSession() {
  // Only a commit writes: the document is not written back on the way out of a failed save.
  FFile.Modified = false;
}

TChannelProfile TSaveSession::Load() {
  TChannelProfile profile;
  profile.Read(FFile);
  return profile;
}

std::optional<std::string> TSaveSession::Question() const {
  return SaveQuestion(FInspection, DisplayName(FPath));
}

void TSaveSession::Save(const TChannelProfile& profile, const TWrittenFields& fields) {
  profile.Write(FFile, fields);
  // Only a file that is really on disk is confirmed.
  FFile.Commit();
}

}  // namespace profile
