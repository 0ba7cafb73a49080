// The text file layer on Windows: what stands there in place of POSIX permission bits, owners and
// pipes. UTF-8 paths, the read-only and other attributes, share modes, the system's error codes.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/FileOps.h"
#include "rtl/IoError.h"
#include "rtl/TextFile.h"
#include "tests/rtl/ChangingFile.h"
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

// What tells one file from another whatever its names: the volume and the file's index on it.
struct TIdentity {
  DWORD volume = 0, high = 0, low = 0;
  bool operator==(const TIdentity&) const = default;
};

TIdentity IdentityOf(const std::string& path) {
  const HANDLE file = CreateFileW(std::filesystem::path(path).c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  BY_HANDLE_FILE_INFORMATION info{};
  if (file != INVALID_HANDLE_VALUE) {
    GetFileInformationByHandle(file, &info);
    CloseHandle(file);
  }
  return {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

constexpr DWORD kFault = ERROR_WRITE_FAULT;

// How a test keeps a save from replacing the target, and which call of the rewrite in place
// then fails.
enum class TRefuse { Nothing, NewFiles, Rename };
enum class TStep { None, Write, Truncate, Fsync, Close };

// The calls in force, except that the folder takes no new file or refuses to rename over the
// target (access denied, as a folder's permissions would answer), and that one step fails with
// kFault; a write fails only from its second call, so that the target has been partly
// overwritten by then.
rtl::TFileOps Refusing(TRefuse refuse, TStep failing) {
  static rtl::TFileOps real;
  static int writes;
  real = rtl::FileOps();
  writes = 0;
  rtl::TFileOps ops = real;
  if (refuse == TRefuse::NewFiles)
    ops.Open = [](const wchar_t* path, unsigned long access, unsigned long share,
                  unsigned long disposition, unsigned long attributes) -> rtl::TFileHandle {
      if (disposition == CREATE_NEW &&
          std::wstring_view(path).find(L".tmp-") != std::wstring::npos) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
      }
      return real.Open(path, access, share, disposition, attributes);
    };
  if (refuse == TRefuse::Rename)
    ops.Rename = [](const wchar_t*, const wchar_t*) {
      SetLastError(ERROR_ACCESS_DENIED);
      return false;
    };
  switch (failing) {
    case TStep::None:
      break;
    case TStep::Write:
      ops.Write = [](rtl::TFileHandle file, const void* data, unsigned long count,
                     unsigned long* done) {
        if (++writes == 1) return real.Write(file, data, std::min(count, 8ul), done);
        SetLastError(kFault);
        return false;
      };
      break;
    case TStep::Truncate:
      ops.Truncate = [](rtl::TFileHandle, long long) {
        SetLastError(kFault);
        return false;
      };
      break;
    case TStep::Fsync:
      ops.Fsync = [](rtl::TFileHandle) {
        SetLastError(kFault);
        return false;
      };
      break;
    case TStep::Close:
      // The handle is closed all the same.
      ops.Close = [](rtl::TFileHandle file) {
        real.Close(file);
        SetLastError(kFault);
        return false;
      };
      break;
  }
  return ops;
}

const std::string kOriginal = "[Dest]\r\nName=original content, longer than the new\r\n\r\n";

// Where a replacement is refused, the target is rewritten where it stands: it keeps its identity,
// and ends up exactly as long as the new content, shorter or longer than the old.
TEST(TextFileWindows, WhereReplacingIsRefusedTheTargetIsRewrittenInPlace) {
  struct TCase {
    const char* name;
    TRefuse refuse;
    std::string bytes;
  };
  const TCase cases[] = {
      {"a folder that takes no new file, shorter", TRefuse::NewFiles, "short"},
      {"a folder that takes no new file, longer", TRefuse::NewFiles, std::string(300, 'n')},
      {"a refused rename, shorter", TRefuse::Rename, "short"},
      {"a refused rename, longer", TRefuse::Rename, std::string(300, 'n')},
      {"a refused rename, empty", TRefuse::Rename, ""},
  };
  for (const auto& c : cases) {
    TTempDir dir;
    const std::string path = dir.Put("f.ini", kOriginal);
    ASSERT_TRUE(SetFileAttributesW(std::filesystem::path(path).c_str(), FILE_ATTRIBUTE_HIDDEN));
    const TIdentity before = IdentityOf(path);
    {
      rtl::TFileOpsOverride refusing(Refusing(c.refuse, TStep::None));
      WriteWhole(path, c.bytes);
    }
    EXPECT_EQ(ReadBytes(path), c.bytes) << c.name;
    EXPECT_EQ(IdentityOf(path), before) << c.name;
    EXPECT_EQ(Attributes(path) & kWatched, static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN)) << c.name;
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"f.ini"}) << c.name;
  }

  // A file that does not exist yet cannot be made where the folder takes no new file.
  TTempDir dir;
  rtl::TFileOpsOverride refusing(Refusing(TRefuse::NewFiles, TStep::None));
  EXPECT_IO_ERROR(WriteWhole(dir.File("new.ini"), "x"), ERROR_ACCESS_DENIED, dir.File("new.ini"));
  EXPECT_TRUE(dir.Entries().empty());
}

TEST(TextFileWindows, AFailedRewriteInPlacePutsTheOriginalBack) {
  struct TCase {
    const char* name;
    TRefuse refuse;
    TStep step;
    std::string bytes;  // what the save writes
  };
  const TCase cases[] = {
      {"a write fails midway", TRefuse::NewFiles, TStep::Write, std::string(200, 'n')},
      {"the cut to a shorter length fails", TRefuse::NewFiles, TStep::Truncate, "short"},
      {"the flush fails", TRefuse::NewFiles, TStep::Fsync, std::string(200, 'n')},
      {"the close fails", TRefuse::NewFiles, TStep::Close, "short"},
      {"the flush fails after a cut to nothing", TRefuse::NewFiles, TStep::Fsync, ""},
      {"the cut fails in the copy after a refused rename", TRefuse::Rename, TStep::Truncate,
       "short"},
  };
  for (const auto& c : cases) {
    TTempDir dir;
    const std::string path = dir.Put("f.ini", kOriginal);
    {
      rtl::TFileOpsOverride failing(Refusing(c.refuse, c.step));
      EXPECT_IO_ERROR(WriteWhole(path, c.bytes), kFault, path) << c.name;
    }
    EXPECT_EQ(ReadBytes(path), kOriginal) << c.name;
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"f.ini"}) << c.name;
  }
  // A writer dropped before its commit puts the original back too.
  TTempDir dir;
  const std::string path = dir.Put("f.ini", kOriginal);
  {
    rtl::TFileOpsOverride refusing(Refusing(TRefuse::NewFiles, TStep::None));
    rtl::TTextFileWriter out(path, 4);
    out.Write(std::string(100, 'n'));
  }
  EXPECT_EQ(ReadBytes(path), kOriginal);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"f.ini"});
}

// Replacing a file with another name would leave that name with the old content.
TEST(TextFileWindows, AHardLinkedFileIsRewrittenInPlace) {
  TTempDir dir;
  const std::string path = dir.Put("f.ini", kOriginal);
  const std::string other = dir.File("other.ini");
  if (!CreateHardLinkW(std::filesystem::path(other).c_str(), std::filesystem::path(path).c_str(),
                       nullptr))
    GTEST_SKIP() << "the file system takes no hard link: " << rtl::SystemErrorText(GetLastError());
  const TIdentity before = IdentityOf(path);
  for (const std::string& bytes : {std::string("short"), std::string(300, 'n')}) {
    WriteWhole(path, bytes);
    EXPECT_EQ(ReadBytes(path), bytes);
    EXPECT_EQ(ReadBytes(other), bytes);
    EXPECT_EQ(IdentityOf(path), before);
  }
  // And a failure midway leaves both names with what they had.
  {
    rtl::TFileOpsOverride failing(Refusing(TRefuse::Nothing, TStep::Write));
    EXPECT_IO_ERROR(WriteWhole(path, std::string(200, 'x')), kFault, path);
  }
  EXPECT_EQ(ReadBytes(other), std::string(300, 'n'));
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"f.ini", "other.ini"}));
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
    const TIdentity before = IdentityOf(path);
    WriteWhole(path, "new bytes");
    EXPECT_EQ(Read(path), "new bytes") << length;
    EXPECT_NE(IdentityOf(path), before) << length;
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
  WriteWhole(path, "new bytes");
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
  WriteWhole(path, "new");
  TerminateProcess(running.hProcess, 0);
  CloseHandle(running.hProcess);
  CloseHandle(ended.hProcess);
  EXPECT_EQ(ReadBytes(path), "new");
  for (const auto& c : cases)
    EXPECT_EQ(std::filesystem::exists(dir.File(c.name)), !c.removed) << c.name;
}

}  // namespace

namespace rtltest {

rtl::TFileOps ChangingWhileRead(const std::string& path, int times, bool sameSize) {
  static rtl::TFileOps real;
  static std::string target;
  static int left;
  static bool keepSize;
  real = rtl::FileOps();
  target = path;
  left = times;
  keepSize = sameSize;
  rtl::TFileOps ops = real;
  ops.Read = [](rtl::TFileHandle file, void* data, unsigned long count, unsigned long* done) {
    if (left > 0) {
      --left;
      std::string now = ReadBytes(target);
      if (keepSize) {
        now[0] = now[0] == 'a' ? 'b' : 'a';
        WriteBytes(target, now);
        // A later time stamp, as a writer some moments later would leave.
        const HANDLE other = CreateFileW(std::filesystem::path(target).c_str(),
                                         FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        FILETIME time;
        GetSystemTimeAsFileTime(&time);
        ULARGE_INTEGER later{{time.dwLowDateTime, time.dwHighDateTime}};
        later.QuadPart += 10000000ull * (3600 + left);
        time = {later.LowPart, later.HighPart};
        SetFileTime(other, nullptr, nullptr, &time);
        CloseHandle(other);
      } else {
        WriteBytes(target, now + "x");
      }
    }
    return real.Read(file, data, count, done);
  };
  return ops;
}

int ChangedWhileReadCode() {
  return ERROR_RETRY;
}

}  // namespace rtltest
