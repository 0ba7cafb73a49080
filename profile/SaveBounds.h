// What a save would refuse for the file's bounds, asked before anything is written: a run that
// writes several files refuses them all, or writes them all.
#pragma once

#include <string>

#include "profile/ChannelProfile.h"

namespace profile {

// Builds in memory the document SaveProfile would write to path (an existing file read within the
// channel file bound) and throws what that save would throw for it: EProfileError for more
// channels than a load takes or a field a file cannot hold, ini::FileTooLarge for a file past the
// bound, rtl::EInOutError when the existing file cannot be read. Writes nothing.
void CheckSave(const TChannelProfile& profile, const std::string& path);

}  // namespace profile
