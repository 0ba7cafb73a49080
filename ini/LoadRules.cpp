#include "ini/LoadRules.h"

#include <cstring>
#include <string_view>

#include "ini/KeyText.h"
#include "rtl/Cp932.h"

namespace ini::loadrules {

namespace {

bool IsBlankOrTab(char c) {
  return c == ' ' || c == '\t';
}

// The position of the first "=" of p[0, size) at or after from, where from is a character
// boundary; npos when there is none.
std::size_t FirstEquals(const char* p, std::size_t from, std::size_t size) {
  const std::size_t found = ini::FirstEquals(std::string_view(p + from, size - from));
  return found == rtl::npos ? rtl::npos : found + from;
}

}  // namespace

// Removes blanks and tabs around the first "=", shortening size. Blanks before it go first;
// where the byte before them is a lead byte, taking them out makes that "=" the trail byte of a
// character, and the next "=" becomes the first.
void TrimAroundEquals(char* p, std::size_t& size) {
  std::size_t from = 0;
  std::size_t equals = FirstEquals(p, 0, size);
  while (equals != rtl::npos && equals != 0) {
    std::size_t blanks = equals;
    while (blanks > from && IsBlankOrTab(p[blanks - 1])) --blanks;
    if (blanks == equals) break;
    std::memmove(p + blanks, p + equals, size - equals);
    size -= equals - blanks;
    if (FirstEquals(p, from, blanks + 1) == blanks) {
      equals = blanks;
      break;
    }
    from = blanks + 1;
    equals = FirstEquals(p, from, size);
  }
  if (equals == rtl::npos || equals == 0) return;
  std::size_t after = equals + 1;
  while (after < size && IsBlankOrTab(p[after])) ++after;
  std::memmove(p + equals + 1, p + after, size - after);
  size -= after - equals - 1;
}

void StripQuotes(char* p, std::size_t& size) {
  const std::size_t equals = FirstEquals(p, 0, size);
  if (equals != rtl::npos && equals != 0 && size - equals - 1 >= 2 &&
      p[size - 1] == p[equals + 1] && (p[size - 1] == '"' || p[size - 1] == '\'')) {
    std::memmove(p + equals + 1, p + equals + 2, size - equals - 3);
    size -= 2;
  }
}

void TrimTrailing(const char* p, std::size_t& size) {
  while (size > 0 && static_cast<unsigned char>(p[size - 1]) < 33) --size;
}

bool HasEquals(const char* p, std::size_t size) {
  return FirstEquals(p, 0, size) != rtl::npos;
}

}  // namespace ini::loadrules
