// What a line of an INI file is made of, for the engine and for everyone who inspects a file
// before it is loaded or saved: one place for the header rule and the bytes no line can hold.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "rtl/TextFile.h"

namespace ini {

// CR and LF end a line, byte 26 ends the whole file when it is read, and NUL ends a text for the
// programs that read these files: none of them can stand inside a written line. None of them can
// be the trail byte of a two-byte character, so a plain search is exact.
inline constexpr std::string_view kUnwritableBytes("\r\n\x1A\0", 4);
static_assert(kUnwritableBytes[2] == rtl::kEndOfFileMark);

// The first byte of text that a written line cannot hold, or npos.
inline std::size_t FirstUnwritable(std::string_view text) {
  // A save of every channel's name asks this of each name twice, so eight bytes at a time are
  // ruled out at once where none is below 0x1B, the largest of them: 0x1B taken from each byte
  // sets the top bit of a byte whose top bit was clear exactly when some byte is below 0x1B.
  constexpr std::uint64_t kOnes = 0x0101010101010101u, kTops = 0x8080808080808080u;
  std::size_t i = 0;
  while (i < text.size()) {
    if (i + 8 <= text.size()) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + i, 8);
      if (((word - kOnes * 0x1B) & ~word & kTops) == 0) {
        i += 8;
        continue;
      }
    }
    // One of these eight may be such a byte, or a tab: each is asked.
    for (const std::size_t end = std::min(i + 8, text.size()); i < end; ++i)
      if (static_cast<unsigned char>(text[i]) <= 0x1A &&
          kUnwritableBytes.find(text[i]) != std::string_view::npos)
        return i;
  }
  return std::string_view::npos;
}

// A section header: "[", the name, "]", nothing around them.
inline bool IsSectionHeader(std::string_view line) {
  return line.size() >= 2 && line.front() == '[' && line.back() == ']';
}

}  // namespace ini
