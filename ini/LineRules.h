// What a line of an INI file is made of, for the engine and for everyone who inspects a file
// before it is loaded or saved: one place for the header rule and the bytes no line can hold.
#pragma once

#include <cstddef>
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
  // One comparison rules out nearly every byte; find_first_of asks each byte of the set in turn,
  // which a save of every channel's name pays twice.
  for (std::size_t i = 0; i < text.size(); ++i)
    if (static_cast<unsigned char>(text[i]) <= 0x1A &&
        kUnwritableBytes.find(text[i]) != std::string_view::npos)
      return i;
  return std::string_view::npos;
}

// A section header: "[", the name, "]", nothing around them.
inline bool IsSectionHeader(std::string_view line) {
  return line.size() >= 2 && line.front() == '[' && line.back() == ']';
}

}  // namespace ini
