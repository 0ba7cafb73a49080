// How the chat client reads a document, next to how this engine reads it. The client reads these
// files through the Windows profile API, which trims blanks at both ends of a line, before "="
// and after it; takes a line whose trimmed text starts with "[" and holds a "]" after it as a
// section header; and looks a key up in the first section of its name only. Where the two
// readers take different lines for one key, a write that changes only the engine's line is a
// save the client never sees.
#pragma once

#include <functional>
#include <span>
#include <string_view>

namespace ini {

class TBigIniFile;

// The blanks the client trims (those a line of this engine can hold).
constexpr bool IsClientBlank(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// The text with the client's blanks taken off both ends.
std::string_view TrimClientBlanks(std::string_view text);

// The keys a save is about to write into one section.
struct TWrittenKeys {
  std::string_view Section;
  // True for a key (as the client spells it: trimmed) that the save writes, letter case ignored.
  // Empty where the save writes no key of the section: its lines are then not looked at.
  std::function<bool(std::string_view key)> Writes;
};

// Makes the lines the client reads for those keys the lines this engine reads, before the save
// writes them, so that the writes reach both readers. A header the client reads as one of these
// sections before this engine's own (blanks around it, text after its "]", or a second spelling
// after another section) becomes a header of the engine's, in place; the lines of the engine's
// later section of that name follow the client's lines. Then, in each section, the first line
// the client reads for a written key (blanks around the key or "=", or the key alone without
// "=") is spelled as the engine spells it, in place, keeping its value. Everything else stays.
// Sets Modified when it changes a line.
void MatchClientReading(TBigIniFile& file, std::span<const TWrittenKeys> keys);

}  // namespace ini
