// A channel file read once for two uses: the profile it holds and its bytes as they stand, both
// of one version of the file even while another program saves it.
#pragma once

#include <string>

#include "profile/ChannelProfile.h"
#include "profile/SaveFindings.h"
#include "rtl/TextFile.h"

namespace profile {

struct TReadFile {
  TChannelProfile Profile;
  rtl::TTextBuffer Bytes;
  // What a load of those bytes leaves out and a save into the file would change.
  TInspection Inspection;
};

// Reads path within the channel file bound, loads the profile from those bytes and inspects them.
// Throws as LoadProfile does.
TReadFile LoadProfileAndBytes(const std::string& path);

}  // namespace profile
