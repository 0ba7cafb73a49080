// The text file layer on Windows: what stands there in place of POSIX permission bits, owners and
// pipes. UTF-8 paths, the read-only and other attributes, share modes, the system's error codes.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "rtl/IoError.h"
#include "rtl/TextFile.h"
#include "tests/support/Files.h"
#include "tests/support/IoErrorCheck.h"

namespace {

using qstest::ReadBytes;
using qstest::TTempDir;
using qstest::WriteBytes;

void WriteWhole(const std::string& path, std::string_view bytes) {
  rtl::TTextFileWriter out(path, 16);
  out.Write(bytes);
  out.Commit();
}

std::string Read(const std::string& path) {
  const rtl::TTextBuffer got = rtl::ReadTextFile(path, 0);
  return std::string(got.Data.get(), got.Size);
}

DWORD Attributes(const std::filesystem::path& path) {
  return GetFileAttributesW(path.c_str());
}

// The attributes a test sets and looks at; the archive bit says nothing here.
constexpr DWORD kWatched = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                           FILE_ATTRIBUTE_DIRECTORY;

// Our paths are UTF-8: a Japanese name is written and read under that name.
TEST(TextFileWindows, PathsAreUtf8AndReachTheSystemAsUtf16) {
  TTempDir dir;
  const std::filesystem::path wide = dir.Path() / u"日本語の設定.qchannel";
  const std::string path = dir.Slash() + "日本語の設定.qchannel";
  WriteWhole(path, "[Dest]\r\n");
  EXPECT_TRUE(std::filesystem::exists(wide));
  EXPECT_EQ(Read(path), "[Dest]\r\n");
  WriteWhole(path, "[Start]\r\n");
  EXPECT_EQ(Read(path), "[Start]\r\n");
  EXPECT_EQ(dir.Entries().size(), 1u);

  // Bytes that are not UTF-8 name no file.
  const std::string bad = dir.Slash() + "\x93\xFA.ini";
  EXPECT_IO_ERROR(Read(bad), ERROR_NO_UNICODE_TRANSLATION, bad);
  EXPECT_IO_ERROR(WriteWhole(bad, "x"), ERROR_NO_UNICODE_TRANSLATION, bad);
}

TEST(TextFileWindows, ErrorsCarryTheSystemsCodeAndWords) {
  TTempDir dir;
  EXPECT_IO_ERROR(Read(dir.File("missing.ini")), ERROR_FILE_NOT_FOUND, dir.File("missing.ini"));
  EXPECT_IO_ERROR(Read(dir.File("no\\such\\folder.ini")), ERROR_PATH_NOT_FOUND,
                  dir.File("no\\such\\folder.ini"));
  // A folder is no document: the system refuses to open it as a file.
  EXPECT_IO_ERROR(Read(dir.Folder("folder.ini")), ERROR_ACCESS_DENIED, dir.File("folder.ini"));
  EXPECT_IO_ERROR(WriteWhole(dir.File("folder.ini"), "x"), ERROR_ACCESS_DENIED,
                  dir.File("folder.ini"));
  EXPECT_FALSE(rtl::SystemErrorText(ERROR_FILE_NOT_FOUND).empty());
  EXPECT_EQ(rtl::SystemErrorText(ERROR_FILE_NOT_FOUND).find('\n'), std::string::npos);
}

// The read-only attribute is what keeps a file from being written on Windows: the save is
// refused, although the folder would let a new file take its place.
TEST(TextFileWindows, AReadOnlyFileIsRefusedAndStaysAsItWas) {
  TTempDir dir;
  const std::string path = dir.Put("locked.ini", "old");
  ASSERT_TRUE(SetFileAttributesW(std::filesystem::path(path).c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_IO_ERROR(WriteWhole(path, "new"), ERROR_ACCESS_DENIED, path);
  EXPECT_EQ(ReadBytes(path), "old");
  EXPECT_EQ(Attributes(path) & kWatched, static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"locked.ini"});
  EXPECT_EQ(Read(path), "old");  // reading is allowed
  SetFileAttributesW(std::filesystem::path(path).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The replaced file keeps its attributes, as it keeps its permission bits on POSIX.
TEST(TextFileWindows, AReplacedFileKeepsItsAttributes) {
  TTempDir dir;
  const std::string hidden = dir.Put("hidden.ini", "old");
  ASSERT_TRUE(SetFileAttributesW(std::filesystem::path(hidden).c_str(),
                                 FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  WriteWhole(hidden, "new");
  EXPECT_EQ(ReadBytes(hidden), "new");
  EXPECT_EQ(Attributes(hidden) & kWatched,
            static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));

  WriteWhole(dir.File("new.ini"), "fresh");
  EXPECT_EQ(Attributes(dir.File("new.ini")) & kWatched, 0u);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"hidden.ini", "new.ini"}));
}

class THeldOpen {
 public:
  THeldOpen(const std::string& path, DWORD access, DWORD share)
      : file_(CreateFileW(std::filesystem::path(path).c_str(), access, share, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~THeldOpen() {
    if (ok()) CloseHandle(file_);
  }
  THeldOpen(const THeldOpen&) = delete;
  THeldOpen& operator=(const THeldOpen&) = delete;
  bool ok() const { return file_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE file_;
};

// Reading lets others read and write meanwhile; a file that another program holds open without
// letting others write (or replace it) is not saved into, and nothing is left behind.
TEST(TextFileWindows, AFileHeldOpenWithoutShareWriteIsNotReplaced) {
  TTempDir dir;
  const std::string path = dir.Put("busy.ini", "[Dest]\r\n");
  {
    THeldOpen writer(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(writer.ok());
    EXPECT_EQ(Read(path), "[Dest]\r\n");
  }
  {
    THeldOpen reader(path, GENERIC_READ, FILE_SHARE_READ);
    ASSERT_TRUE(reader.ok());
    EXPECT_EQ(Read(path), "[Dest]\r\n");  // reading beside a reader that shares reading
    EXPECT_IO_ERROR(WriteWhole(path, "[Start]\r\n"), ERROR_SHARING_VIOLATION, path);
  }
  EXPECT_EQ(ReadBytes(path), "[Dest]\r\n");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"busy.ini"});
}

}  // namespace
