// The size bound of every read and save of a channel file, and running out of memory while a
// file is loaded or saved.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "ini/BigIni.h"
#include "ini/LoadLimit.h"
#include "rtl/FileOps.h"
#include "rtl/HookOverride.h"
#include "rtl/IoError.h"
#include "tests/support/Files.h"

namespace {

// The one error of a file past the bound, whichever read or save finds it.
void ExpectTooLarge(const std::function<void()>& action, const std::string& path,
                    const char* what) {
  try {
    action();
    ADD_FAILURE() << what << ": no error";
  } catch (const rtl::EInOutError& error) {
    EXPECT_EQ(error.Failure, rtl::TIoFailure::TooLarge) << what;
    EXPECT_EQ(error.ErrorCode, rtl::SystemCodes().TooLarge) << what;
    EXPECT_EQ(error.FileName, path) << what;
    EXPECT_EQ(std::string(error.what()), path + ": larger than the bound of 100 bytes") << what;
  }
}

TEST(LoadLimit, RefusesOnlyARegularFileAboveTheBoundNamingIt) {
  qstest::TTempDir dir;
  struct TCase {
    const char* name;
    std::string path;
    bool refused;
  };
  const TCase cases[] = {
      {"below", dir.Put("small.ini", std::string(99, 'x')), false},
      {"at the bound", dir.Put("exact.ini", std::string(100, 'x')), false},
      {"above", dir.Put("big.ini", std::string(101, 'x')), true},
      {"missing", dir.File("missing.ini"), false},
      {"a folder", dir.Folder("folder.ini"), false},
  };
  for (const auto& c : cases) {
    if (c.refused) {
      ExpectTooLarge([&] { ini::CheckLoadSize(c.path, 100); }, c.path, c.name);
      ExpectTooLarge([&] { ini::TBigIniFile file(c.path, 100); }, c.path, c.name);
    } else {
      EXPECT_NO_THROW(ini::CheckLoadSize(c.path, 100)) << c.name;
    }
  }
  EXPECT_NO_THROW(ini::TBigIniFile(dir.File("exact.ini"), 100));
  // The bound itself leaves room for a full channel file: 100,000 channels of 200-byte names.
  EXPECT_GT(ini::kMaxChannelFileBytes, 100000u * (200 + 40));
}

#ifndef _WIN32  // Made sparse with truncate, so that it takes no room.
// A file past 4 GiB is refused by its size like any other, also by a 32-bit program.
TEST(LoadLimit, AFileBeyond4GiBIsRefusedByItsSize) {
  qstest::TTempDir dir;
  const std::string path = dir.Put("huge.ini");
  ASSERT_EQ(::truncate(path.c_str(), (off_t{1} << 32) + 1), 0) << std::strerror(errno);
  ExpectTooLarge([&] { ini::CheckLoadSize(path, 100); }, path, "check");
  ExpectTooLarge([&] { ini::TBigIniFile file(path, 100); }, path, "load");
}
#endif

#ifndef _WIN32  // Windows has no files that claim less than they hold.
// A file that says it is empty and is not (/proc/self/pagemap holds gigabytes) is counted as it
// arrives: refused at the bound, not read until the memory runs out.
TEST(LoadLimit, AFileThatClaimsLessThanItHoldsIsStoppedAtTheBound) {
  qstest::TTempDir dir;
  const std::string link = dir.File("x.qchannel");
  std::filesystem::create_symlink("/proc/self/pagemap", link);
  ExpectTooLarge([&] { ini::TBigIniFile file(link, 100); }, link, "a link to pagemap");
  ExpectTooLarge([&] { ini::ReadBounded("/proc/self/pagemap", 0, 100); }, "/proc/self/pagemap",
                 "pagemap");
  // Such a file within the bound is read whole, as before.
  EXPECT_GT(ini::ReadBounded("/proc/self/status", 0, 1 << 20).Size, 0u);
}
#endif

// A save writes CR LF after every line and an empty line after every section, so a file loaded
// within the bound can grow past it: that save writes nothing, and the next load can read what a
// save made.
TEST(LoadLimit, ASaveThatWouldPassTheBoundWritesNothing) {
  qstest::TTempDir dir;
  struct TCase {
    const char* name;
    std::string file;
    std::string value;  // written to [A] k
  };
  const TCase cases[] = {
      {"new text past the bound", "[A]\r\nk=1\r\n", std::string(100, 'v')},
      {"line ends that grow", "[A]\nk=1\n" + std::string(44, 'x') + "\n" + std::string(44, 'y'),
       "2"},
  };
  for (const auto& c : cases) {
    const std::string path = dir.Put("big.ini", c.file);
    ini::TBigIniFile file(path, 100);
    file.WriteString("A", "k", c.value);
    ExpectTooLarge([&] { file.Commit(); }, path, c.name);
    EXPECT_TRUE(file.Modified) << c.name;
    EXPECT_EQ(qstest::ReadBytes(path), c.file) << c.name;
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"big.ini"}) << c.name;
    file.Modified = false;
  }
  // At the bound exactly it is written.
  const std::string path = dir.Put("big.ini", "");
  ini::TBigIniFile file(path, 100);
  file.WriteString("A", "k", std::string(100 - 11, 'v'));
  file.Commit();
  EXPECT_EQ(qstest::ReadBytes(path).size(), 100u);
}

TEST(LoadLimit, RunningOutOfMemoryNamesTheFile) {
  qstest::TTempDir dir;
  const std::string path = dir.Put("f.ini", "[A]\r\nk=1\r\n");
  rtl::TFileOps ops = rtl::FileOps();
  ops.Read = [](rtl::TFileHandle, void*, std::size_t, std::size_t&) -> int {
    throw std::bad_alloc();
  };
  ops.Write = [](rtl::TFileHandle, const void*, std::size_t, std::size_t&) -> int {
    throw std::bad_alloc();
  };
  const rtl::THookOverride<rtl::TFileOps> starving(rtl::SetFileOps, ops);
  try {
    ini::TBigIniFile file(path);
    ADD_FAILURE() << "loaded";
  } catch (const rtl::EOutOfMemory& error) {
    EXPECT_EQ(std::string(error.what()), path + " を読み込むためのメモリが足りません。");
  }
  ini::TBigIniFile file("");
  file.WriteString("A", "k", "2");
  file.SetFileName(dir.File("new.ini"));
  file.WriteString("A", "k", "2");
  try {
    file.Commit();
    ADD_FAILURE() << "saved";
  } catch (const std::bad_alloc& error) {
    EXPECT_EQ(std::string(error.what()),
              dir.File("new.ini") + " を保存するためのメモリが足りません。");
  }
  EXPECT_TRUE(file.Modified);
}

}  // namespace
