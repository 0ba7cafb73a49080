// The size bound of a load and running out of memory while a file is loaded or saved.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <new>
#include <string>

#include "ini/BigIni.h"
#include "ini/LoadLimit.h"
#include "rtl/FileOps.h"
#include "rtl/IoError.h"
#include "tests/support/Files.h"

namespace {

TEST(LoadLimit, RefusesOnlyARegularFileAboveTheBoundNamingItAndItsSize) {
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
    try {
      ini::CheckLoadSize(c.path, 100);
      EXPECT_FALSE(c.refused) << c.name;
    } catch (const rtl::EInOutError& error) {
      EXPECT_TRUE(c.refused) << c.name;
      EXPECT_EQ(error.ErrorCode, EFBIG);
      EXPECT_STREQ(error.what(),
                   "big.ini: ファイルの大きさ 101 バイトは大きすぎます (上限 100 バイト)。");
    }
  }
  // The bound itself leaves room for a full channel file: 100,000 channels of 200-byte names.
  EXPECT_GT(ini::kMaxChannelFileBytes, 100000u * (200 + 40));
}

TEST(LoadLimit, RunningOutOfMemoryNamesTheFile) {
  qstest::TTempDir dir;
  const std::string path = dir.Put("f.ini", "[A]\r\nk=1\r\n");
  rtl::TFileOps ops = rtl::FileOps();
#ifdef _WIN32
  ops.Read = [](rtl::TFileHandle, void*, unsigned long, unsigned long*) -> bool {
    throw std::bad_alloc();
  };
  ops.Write = [](rtl::TFileHandle, const void*, unsigned long, unsigned long*) -> bool {
    throw std::bad_alloc();
  };
#else
  ops.Read = [](int, void*, std::size_t) -> std::ptrdiff_t { throw std::bad_alloc(); };
  ops.Write = [](int, const void*, std::size_t) -> std::ptrdiff_t { throw std::bad_alloc(); };
#endif
  rtl::TFileOpsOverride starving(ops);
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
