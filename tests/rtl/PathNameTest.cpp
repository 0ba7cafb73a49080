/*
 * Runs one table of paths through rtl::FileNameOf and rtl::FolderLength, with the expected column
 * picked by platform at compile time, then repeats the name split on wide and UTF-16 copies.
 */
#include "rtl/PathName.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

// Each path with the name it leaves on POSIX and on Windows.
struct Case {
  std::string_view path;
  std::string_view posix;
  std::string_view windows;
};

constexpr Case kCases[] = {
    {"", "", ""},
    {"a.qchannel", "a.qchannel", "a.qchannel"},
    {"/home/u/a.qchannel", "a.qchannel", "a.qchannel"},
    {"/", "", ""},
    {"dir/", "", ""},
    {"C:\\Users\\u\\a.qchannel", "C:\\Users\\u\\a.qchannel", "a.qchannel"},
    {"C:/Users/u/a.qchannel", "a.qchannel", "a.qchannel"},
    {"C:a.qchannel", "C:a.qchannel", "a.qchannel"},
    {"\\\\server\\share\\a.qchannel", "\\\\server\\share\\a.qchannel", "a.qchannel"},
    {"dir\\sub/a.qchannel", "a.qchannel", "a.qchannel"},
    {"dir/sub\\a.qchannel", "sub\\a.qchannel", "a.qchannel"},
};

TEST(PathName, FileNameOfSplitsAtThePlatformsSeparators) {
  for (const Case& c : kCases) {
#ifdef _WIN32
    const std::string_view name = c.windows;
#else
    const std::string_view name = c.posix;
#endif
    EXPECT_EQ(rtl::FileNameOf(c.path), name) << c.path;
    // The folder part keeps its last separator, so the two lengths add up to the path:
    // /home/u/a.qchannel is 8 + 10 = 18.
    EXPECT_EQ(rtl::FolderLength(c.path), c.path.size() - name.size()) << c.path;
    // The wide forms split alike.
    const std::wstring wide(c.path.begin(), c.path.end());
    // The rows are ASCII, one unit per char in each type, so lengths compare directly.
    EXPECT_EQ(rtl::FileNameOf(std::wstring_view(wide)).size(), name.size()) << c.path;
    const std::u16string utf16(c.path.begin(), c.path.end());
    EXPECT_EQ(rtl::FileNameOf(std::u16string_view(utf16)).size(), name.size()) << c.path;
  }
}

}  // namespace
