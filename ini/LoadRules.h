// The optional reshaping of lines as a document loads them. Each works in place on the bytes of
// one line and shortens its size.
#pragma once

#include <cstddef>

namespace ini::loadrules {

// Removes blanks and tabs directly before and after the first "=".
void TrimAroundEquals(char* p, std::size_t& size);
// Removes a pair of equal quote characters (double or single) around a value.
void StripQuotes(char* p, std::size_t& size);
// Removes trailing bytes with codes below 33.
void TrimTrailing(const char* p, std::size_t& size);
// True when the line holds an "=".
bool HasEquals(const char* p, std::size_t size);

}  // namespace ini::loadrules
