/*
 * Tests the channel count first, which needs no file, and only then merges the profile into a
 * document in memory to measure the result.
 */
#include "profile/SaveBounds.h"

#include <cstdint>

#include "ini/BigIni.h"
#include "ini/LoadLimit.h"
#include "profile/Texts.h"

namespace profile {

std::string SaveRefusal(const TChannelProfile& profile, const std::string& path) {
  if (profile.Channels.size() > static_cast<std::size_t>(ChannelFile::MaxChannels))
    return TooManyChannelsText(static_cast<std::int64_t>(profile.Channels.size()));
  ini::TBigIniFile file(path);
  profile.Write(file);
  // A size equal to the bound still passes, as does a count equal to MaxChannels.
  const bool tooLarge = file.WrittenSize() > file.MaxFileBytes;
  // Only a question: the document ends without a write-back.
  file.Modified = false;
  if (tooLarge) return IoErrorMessage(ini::FileTooLarge(path, file.MaxFileBytes));
  return {};
}

}  // namespace profile
