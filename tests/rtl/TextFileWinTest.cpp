// The text file layer on Windows: what stands there in place of POSIX permission bits, owners and
// pipes. UTF-8 paths, the read-only and other attributes, share modes, the system's error codes.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/IoError.h"
#include "rtl/TextFile.h"
#include "tests/rtl/FileFaults.h"
#include "tests/support/Files.h"
#include "tests/support/IoErrorCheck.h"

namespace {

using qstest::ReadBytes;
using qstest::TTempDir;
using qstest::WriteBytes;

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
  rtltest::Save(path, "[Dest]\r\n");
  EXPECT_TRUE(std::filesystem::exists(wide));
  EXPECT_EQ(Read(path), "[Dest]\r\n");
  rtltest::Save(path, "[Start]\r\n");
  EXPECT_EQ(Read(path), "[Start]\r\n");
  EXPECT_EQ(dir.Entries().size(), 1u);

  // Bytes that are not UTF-8 name no file.
  const std::string bad = dir.Slash() + "\x93\xFA.ini";
  EXPECT_IO_ERROR(Read(bad), ERROR_NO_UNICODE_TRANSLATION, bad);
  EXPECT_IO_ERROR(rtltest::Save(bad, "x"), ERROR_NO_UNICODE_TRANSLATION, bad);
}

TEST(TextFileWindows, ErrorsCarryTheSystemsCodeAndWords) {
  TTempDir dir;
  EXPECT_IO_ERROR(Read(dir.File("missing.ini")), ERROR_FILE_NOT_FOUND, dir.File("missing.ini"));
  EXPECT_IO_ERROR(Read(dir.File("no\\such\\folder.ini")), ERROR_PATH_NOT_FOUND,
                  dir.File("no\\such\\folder.ini"));
  // A folder is no document: the system refuses to open it as a file.
  EXPECT_IO_ERROR(Read(dir.Folder("folder.ini")), ERROR_ACCESS_DENIED, dir.File("folder.ini"));
  EXPECT_IO_ERROR(rtltest::Save(dir.File("folder.ini"), "x"), ERROR_ACCESS_DENIED,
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
  EXPECT_IO_ERROR(rtltest::Save(path, "new"), ERROR_ACCESS_DENIED, path);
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
  rtltest::Save(hidden, "new");
  EXPECT_EQ(ReadBytes(hidden), "new");
  EXPECT_EQ(Attributes(hidden) & kWatched,
            static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));

  rtltest::Save(dir.File("new.ini"), "fresh");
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
    EXPECT_IO_ERROR(rtltest::Save(path, "[Start]\r\n"), ERROR_SHARING_VIOLATION, path);
  }
  EXPECT_EQ(ReadBytes(path), "[Dest]\r\n");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"busy.ini"});
}

// Around the classic limit of 260 characters the new file's name is longer than the target's:
// it takes the long form, and the target is still replaced rather than rewritten.
TEST(TextFileWindows, APathAroundTheClassicLimitIsReplaced) {
  TTempDir dir;
  const std::string folder = std::filesystem::absolute(dir.Path()).string() + "\\";
  for (const std::size_t length : {230u, 240u, 247u, 250u, 259u}) {
    ASSERT_LT(folder.size() + 1, length);
    const std::string path = folder + std::string(length - folder.size(), 'n');
    WriteBytes(path, "old");
    const std::string before = qstest::Identity(path);
    rtltest::Save(path, "new bytes");
    EXPECT_EQ(Read(path), "new bytes") << length;
    EXPECT_NE(qstest::Identity(path), before) << length;
    EXPECT_EQ(dir.Entries().size(), 1u) << length;
    std::filesystem::remove(path);
  }
}

// A path so long that the new file's name would pass the system's limit of 32,767 characters.
TEST(TextFileWindows, APathNearTheLimitIsRewrittenInPlace) {
  TTempDir dir;
  std::wstring folder = L"\\\\?\\" + std::filesystem::absolute(dir.Path()).wstring();
  for (wchar_t& c : folder)
    if (c == L'/') c = L'\\';
  while (folder.size() + 1 + 200 + 1 + 20 < 32767 - 10) {
    folder += L"\\" + std::wstring(200, L'd');
    if (!CreateDirectoryW(folder.c_str(), nullptr))
      GTEST_SKIP() << "no folder at a depth of " << folder.size()
                   << " characters: " << rtl::SystemErrorText(GetLastError());
  }
  const std::wstring wide = folder + L"\\" + std::wstring(32767 - 10 - folder.size() - 2, L'f');
  const std::string path(wide.begin(), wide.end());  // plain ASCII
  const auto put = [&](std::string_view bytes) {
    const HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD done = 0;
    const bool ok = file != INVALID_HANDLE_VALUE &&
                    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return ok;
  };
  if (!put("old")) GTEST_SKIP() << "no file at that depth";
  rtltest::Save(path, "new bytes");
  EXPECT_EQ(Read(path), "new bytes");
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  int entries = 0;
  do {
    if (found.cFileName[0] != L'.') ++entries;
  } while (FindNextFileW(search, &found));
  FindClose(search);
  EXPECT_EQ(entries, 1);
}

// A process started from this program's own file, running no test.
PROCESS_INFORMATION StartIdle(bool suspended) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring line = L"\"" + std::wstring(self) + L"\" --gtest_filter=NoSuchTest";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;  // nothing to show
  PROCESS_INFORMATION process{};
  CreateProcessW(self, line.data(), nullptr, nullptr, FALSE, suspended ? CREATE_SUSPENDED : 0,
                 nullptr, nullptr, &startup, &process);
  CloseHandle(process.hThread);
  return process;
}

TEST(TextFileWindows, ASaveRemovesOnlyItsOwnStaleTemporaryFiles) {
  TTempDir dir;
  const std::string path = dir.Put("t.ini", "old");
  // Two processes that have ended: the handle to one is kept, the other is let go (the system
  // may then forget it, as it forgets the highest process id, which no process has).
  const PROCESS_INFORMATION ended = StartIdle(false);
  const PROCESS_INFORMATION gone = StartIdle(false);
  const PROCESS_INFORMATION running = StartIdle(true);
  ASSERT_TRUE(ended.hProcess && gone.hProcess && running.hProcess);
  WaitForSingleObject(ended.hProcess, INFINITE);
  WaitForSingleObject(gone.hProcess, INFINITE);
  CloseHandle(gone.hProcess);
  const std::string endedId = std::to_string(ended.dwProcessId);
  const std::string goneId = std::to_string(gone.dwProcessId);
  const std::string runningId = std::to_string(running.dwProcessId);
  const std::string selfId = std::to_string(GetCurrentProcessId());
  struct TCase {
    std::string name;
    bool removed;
  };
  std::vector<TCase> cases = {
      {"~t.ini.tmp-" + endedId + "-0", true},
      {"~t.ini.tmp-" + goneId + "-17", true},
      {"~T.INI.tmp-" + goneId + "-3", true},
      {"~t.ini.tmp-4294967292-1",
       true},  // an id that no process has       // the same name to the file system
      {"~t.ini.tmp-" + runningId + "-0", false},   // a save that is still running
      {"~t.ini.tmp-" + selfId + "-99", false},     // this program's own
      {"~t.ini.tmp-" + goneId + "-x", false},      // not the pattern
      {"~t.ini.tmp-" + goneId + "-0.bak", false},  // not the pattern
      {"~t.ini.tmp-" + goneId, false},             // not the pattern
      {"~t.ini.tmp--" + goneId + "-0", false},     // not the pattern
      {"~u.ini.tmp-" + goneId + "-0", false},      // another file's
      {"t.ini.tmp-" + goneId + "-0", false},       // not the pattern
      {"~t.ini.tmp-" + goneId + "-0 (2)", false},  // a copy
  };
  for (const auto& c : cases) dir.Put(c.name, "stale");
  dir.Folder("~t.ini.tmp-" + goneId + "-5");  // a folder is never removed
  cases.push_back({"~t.ini.tmp-" + goneId + "-5", false});
  rtltest::Save(path, "new");
  TerminateProcess(running.hProcess, 0);
  CloseHandle(running.hProcess);
  CloseHandle(ended.hProcess);
  EXPECT_EQ(ReadBytes(path), "new");
  for (const auto& c : cases)
    EXPECT_EQ(std::filesystem::exists(dir.File(c.name)), !c.removed) << c.name;
}

}  // namespace
