// What a save would refuse for the file's bounds, asked before anything is written: a run that
// writes several files refuses them all, or writes them all.
#pragma once

#include <string>

#include "profile/ChannelProfile.h"

namespace profile {

// The sentence (without the file's name) of what the next load of path, after a save of profile
// into it, would refuse: more channels than a load takes, or a file past the channel file bound.
// "" when there is nothing. Builds the document in memory from the existing file, read within
// the bound, and writes nothing; throws rtl::EInOutError when that file cannot be read, and
// EProfileError for a field no file can hold (TChannelProfile::Problems).
std::string SaveRefusal(const TChannelProfile& profile, const std::string& path);

}  // namespace profile
