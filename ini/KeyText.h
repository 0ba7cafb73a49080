// How the engine reads keys and values out of its verbatim lines, and how it compares names.
#pragma once

#include <cstddef>
#include <string_view>

namespace ini {

// rtl::SameName, with a shortcut for ASCII names.
bool SameKey(std::string_view a, std::string_view b);

// The position of the first "=" character of s, never a trail byte; rtl::npos when none.
std::size_t FirstEquals(std::string_view s);

// The key of a line: its text before the first "=". Lines without "=" have none.
bool LineKey(std::string_view line, std::string_view& key);

// The text after the first "=" of a line; empty when there is none.
std::string_view LineValue(std::string_view line);

}  // namespace ini
