// The size bound of a channel settings file, for every read of one and for what a save writes.
#pragma once

#include <cstdint>
#include <string>

#include "rtl/IoError.h"
#include "rtl/TextFile.h"

namespace ini {

// 100,000 channels (the most a load accepts) with names of 200 bytes, four times the longest name
// an IRC server allows, make a file of about 24 MB; 64 MiB leaves room for lines of other programs
// and still stops a file that would fill the memory before a byte of it is read.
inline constexpr std::uint64_t kMaxChannelFileBytes = std::uint64_t{64} << 20;

// The buffer a channel file is read through, by the document's load and by every other whole
// read of the file, so that each costs what a load does.
inline constexpr int kFileReadBuffer = 28672;
// The most a save of a large file buffers before it writes.
inline constexpr int kLargeWriteBuffer = 1 << 20;

// The one error of a file past the bound, for a read and a save alike: rtl::EInOutError
// (TooLarge) naming the file and the bound.
rtl::EInOutError FileTooLarge(const std::string& fileName, std::uint64_t limit);

// Throws FileTooLarge when the regular file at fileName says it is larger than limit. Anything
// else passes; reading it says what is wrong with it.
void CheckLoadSize(const std::string& fileName, std::uint64_t limit = kMaxChannelFileBytes);

// rtl::ReadTextFile within limit, the bytes counted as they arrive; a file past it throws
// FileTooLarge.
rtl::TTextBuffer ReadBounded(const std::string& fileName, int bufferSize,
                             std::uint64_t limit = kMaxChannelFileBytes);

}  // namespace ini
