// The size bound of a channel settings file that the window loads.
#pragma once

#include <cstdint>
#include <string>

namespace ini {

// 100,000 channels (the most a load accepts) with names of 200 bytes, four times the longest name
// an IRC server allows, make a file of about 24 MB; 64 MiB leaves room for lines of other programs
// and still stops a file that would fill the memory before a byte of it is read.
inline constexpr std::uint64_t kMaxChannelFileBytes = std::uint64_t{64} << 20;

// Throws rtl::EInOutError (EFBIG) naming the file and its size when the regular file at fileName
// is larger than limit. Anything else passes; reading it says what is wrong with it.
void CheckLoadSize(const std::string& fileName, std::uint64_t limit = kMaxChannelFileBytes);

}  // namespace ini
