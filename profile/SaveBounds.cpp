#include "profile/SaveBounds.h"

#include "ini/BigIni.h"
#include "ini/LoadLimit.h"

namespace profile {

void CheckSave(const TChannelProfile& profile, const std::string& path) {
  ini::TBigIniFile file(path);
  profile.Write(file);
  const bool tooLarge = file.WrittenSize() > file.MaxFileBytes;
  // Only a question: the document ends without a write-back.
  file.Modified = false;
  if (tooLarge) throw ini::FileTooLarge(path, file.MaxFileBytes);
}

}  // namespace profile
