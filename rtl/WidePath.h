// Windows: our paths are UTF-8 strings; the system's calls take UTF-16.
#pragma once

#ifdef _WIN32
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace rtl {

// The path for a system call, or nullopt when path is not valid UTF-8. An absolute path too long
// for the classic limit of 260 characters gets the "\\?\" form, which lifts the limit.
std::optional<std::wstring> WidePath(std::string_view path);
// A UTF-16 path by the same rule, where room more units are to follow it: an absolute one that
// would be too long for the classic limit in the "\\?\" form, any other as it is.
std::wstring LongForm(std::wstring path, std::size_t room);

}  // namespace rtl
#endif
