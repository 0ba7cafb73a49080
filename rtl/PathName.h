// A path's folder part and its file's name, split at the platform's separators: on Windows "\",
// "/" and the colon after a drive letter, elsewhere "/". Every caller splits alike, so a message
// names the file a save wrote and a search lists the folder it was given.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rtl {

template <class Char>
constexpr bool IsPathSeparator(Char c) {
#ifdef _WIN32
  return c == Char('\\') || c == Char('/') || c == Char(':');
#else
  return c == Char('/');
#endif
}

// Where the folder part of path ends: one past its last separator, 0 when it has none. In UTF-8
// and UTF-16 no unit of a character beyond ASCII is a separator.
template <class Char>
constexpr std::size_t FolderLength(std::basic_string_view<Char> path) {
  for (std::size_t at = path.size(); at > 0; --at)
    if (IsPathSeparator(path[at - 1])) return at;
  return 0;
}
constexpr std::size_t FolderLength(std::string_view path) {
  return FolderLength<char>(path);
}
constexpr std::size_t FolderLength(std::wstring_view path) {
  return FolderLength<wchar_t>(path);
}
constexpr std::size_t FolderLength(std::u16string_view path) {
  return FolderLength<char16_t>(path);
}

// The file's name without its folder.
constexpr std::string_view FileNameOf(std::string_view path) {
  return path.substr(FolderLength(path));
}
constexpr std::wstring_view FileNameOf(std::wstring_view path) {
  return path.substr(FolderLength(path));
}
constexpr std::u16string_view FileNameOf(std::u16string_view path) {
  return path.substr(FolderLength(path));
}

}  // namespace rtl
