#include "ini/KeyText.h"

#include <cstring>

#include "rtl/Cp932.h"

namespace ini {

// rtl::SameName with a shortcut for ASCII names of one length. Before the first byte of 80 or
// more both names are single-byte characters at the same positions, so a difference there makes
// the names differ whatever follows.
bool SameKey(std::string_view a, std::string_view b) {
  if (a.size() == b.size()) {
    std::size_t i = 0;
    for (; i < a.size(); ++i) {
      const auto x = static_cast<unsigned char>(a[i]);
      const auto y = static_cast<unsigned char>(b[i]);
      if ((x | y) >= 0x80) break;
      if (x != y) {
        const unsigned lower = x | 0x20u;
        if (lower != (y | 0x20u) || lower - 'a' >= 26u) return false;
      }
    }
    if (i == a.size()) return true;
    // The rest starts on a character boundary in both: the same bytes are the same characters,
    // found without decoding what may be a very long name.
    if (std::memcmp(a.data() + i, b.data() + i, a.size() - i) == 0) return true;
  }
  return rtl::SameName(a, b);
}

// The position of the first "=" character of s, never a trail byte. Where no byte before the
// first "=" byte is 80 or more, that byte is it.
std::size_t FirstEquals(std::string_view s) {
  const void* found = std::memchr(s.data(), '=', s.size());
  if (!found) return rtl::npos;
  const auto at = static_cast<std::size_t>(static_cast<const char*>(found) - s.data());
  for (std::size_t i = 0; i < at; ++i)
    if (static_cast<unsigned char>(s[i]) >= 0x80) return rtl::FindFirstChar(s, '=');
  return at;
}

// The key of a line: its text before the first "=". Lines without "=" have none.
bool LineKey(std::string_view line, std::string_view& key) {
  const std::size_t equals = FirstEquals(line);
  if (equals == rtl::npos) return false;
  key = line.substr(0, equals);
  return true;
}

std::string_view LineValue(std::string_view line) {
  const std::size_t equals = FirstEquals(line);
  return equals == rtl::npos ? std::string_view() : line.substr(equals + 1);
}

}  // namespace ini
