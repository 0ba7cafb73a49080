// Saving under conditions both platforms have: a folder that takes no new file or refuses the
// rename over the target, a second name for the file, and a failure at any step of a rewrite in
// place. One table each, run natively and under Wine.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "rtl/FileOps.h"
#include "rtl/HookOverride.h"
#include "rtl/IoError.h"
#include "rtl/SavePlan.h"
#include "rtl/TextFile.h"
#include "tests/rtl/FileFaults.h"
#include "tests/support/Files.h"
#include "tests/support/IoErrorCheck.h"

namespace {

using qstest::ReadBytes;
using qstest::TTempDir;
using rtltest::kFault;
using rtltest::TCall;
using rtltest::TRefuse;

using TOpsOverride = rtl::THookOverride<rtl::TFileOps>;

using rtltest::Save;

const std::string kOriginal = "[Dest]\r\nName=original content, longer than the new\r\n\r\n";

TEST(SavePlan, ReplacesOnlyWhenNothingIsLost) {
  struct TCase {
    const char* name;
    rtl::TSaveFacts facts;
    rtl::TSaveMethod method;
  };
  using enum rtl::TSaveMethod;
  const TCase cases[] = {
      {"a new file", {false, true, true, false}, Replace},
      {"a plain file", {true, true, true, false}, Replace},
      {"a file with another name", {true, false, true, false}, InPlace},
      {"a path near the limit", {true, true, false, false}, InPlace},
      {"a sticky folder refusing the rename", {true, true, true, true}, InPlace},
  };
  for (const auto& c : cases) EXPECT_EQ(rtl::ChooseSaveMethod(c.facts), c.method) << c.name;

  using enum rtl::TReplaceStep;
  EXPECT_TRUE(rtl::FallsBackToInPlace(CreateTemp, EACCES));
  EXPECT_TRUE(rtl::FallsBackToInPlace(CreateTemp, EPERM));
  EXPECT_FALSE(rtl::FallsBackToInPlace(CreateTemp, ENOSPC));
  EXPECT_TRUE(rtl::FallsBackToInPlace(KeepOwner, EPERM));
  EXPECT_TRUE(rtl::FallsBackToInPlace(Rename, EPERM));
  EXPECT_FALSE(rtl::FallsBackToInPlace(Rename, EXDEV));
}

// Where a replacement is refused, or would leave a second name with the old content, the target
// is rewritten where it stands: it keeps its identity, and ends up exactly as long as the new
// content, shorter or longer than the old.
TEST(TextFileWriter, WhereReplacingWouldFailOrLoseTheTargetIsRewrittenInPlace) {
  struct TCase {
    const char* name;
    TRefuse refuse;
    bool linked;  // a second name, which must show the new content too
    std::string bytes;
  };
  const TCase cases[] = {
      {"a folder that takes no new file, shorter", TRefuse::NewFiles, false, "short"},
      {"a folder that takes no new file, longer", TRefuse::NewFiles, false, std::string(300, 'n')},
      {"a refused rename, shorter", TRefuse::Rename, false, "short"},
      {"a refused rename, longer", TRefuse::Rename, false, std::string(300, 'n')},
      {"a refused rename, empty", TRefuse::Rename, false, ""},
      {"a second name, shorter", TRefuse::Nothing, true, "short"},
      {"a second name, longer", TRefuse::Nothing, true, std::string(300, 'n')},
  };
  for (const auto& c : cases) {
    TTempDir dir;
    const std::string path = dir.Put("f.ini", kOriginal);
    if (c.linked) std::filesystem::create_hard_link(path, dir.File("link.ini"));
    const std::string before = qstest::Identity(path);
    {
      const TOpsOverride refusing(rtl::SetFileOps, rtltest::Faulty(c.refuse));
      Save(path, c.bytes);
    }
    EXPECT_EQ(ReadBytes(path), c.bytes) << c.name;
    EXPECT_EQ(qstest::Identity(path), before) << c.name;
    if (c.linked) {
      EXPECT_EQ(ReadBytes(dir.File("link.ini")), c.bytes) << c.name;
    }
    EXPECT_EQ(dir.Entries().size(), c.linked ? 2u : 1u) << c.name;
  }

  // A file that does not exist yet cannot be made where the folder takes no new file.
  TTempDir dir;
  const TOpsOverride refusing(rtl::SetFileOps, rtltest::Faulty(TRefuse::NewFiles));
  EXPECT_IO_ERROR(Save(dir.File("new.ini"), "x"), rtltest::kDenied, dir.File("new.ini"));
  EXPECT_TRUE(dir.Entries().empty());
}

TEST(TextFileWriter, AFailedRewriteInPlacePutsTheOriginalBack) {
  struct TCase {
    const char* name;
    TRefuse refuse;
    TCall call;
    std::string bytes;  // what the save writes
  };
  const TCase cases[] = {
      {"a write fails midway", TRefuse::Nothing, TCall::Write, std::string(200, 'n')},
      {"the cut to a shorter length fails", TRefuse::Nothing, TCall::Truncate, "short"},
      {"the sync fails", TRefuse::Nothing, TCall::Fsync, std::string(200, 'n')},
      {"the close fails", TRefuse::Nothing, TCall::Close, "short"},
      {"the sync fails after a cut to nothing", TRefuse::Nothing, TCall::Fsync, ""},
      {"a write fails where the folder takes no new file", TRefuse::NewFiles, TCall::Write,
       std::string(200, 'n')},
      {"the cut fails in the copy after a refused rename", TRefuse::Rename, TCall::Truncate,
       "short"},
  };
  for (const auto& c : cases) {
    TTempDir dir;
    const std::string path = dir.Put("f.ini", kOriginal);
    // A second name makes the save rewrite the file in place where nothing else does.
    std::filesystem::create_hard_link(path, dir.File("link.ini"));
    {
      const TOpsOverride failing(rtl::SetFileOps, rtltest::Faulty(c.refuse, c.call, kFault));
      EXPECT_IO_ERROR(Save(path, c.bytes), kFault, path) << c.name;
    }
    EXPECT_EQ(ReadBytes(path), kOriginal) << c.name;
    EXPECT_EQ(ReadBytes(dir.File("link.ini")), kOriginal) << c.name;
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"f.ini", "link.ini"})) << c.name;
  }
  // A writer dropped before its commit puts the original back too.
  TTempDir dir;
  const std::string path = dir.Put("f.ini", kOriginal);
  std::filesystem::create_hard_link(path, dir.File("link.ini"));
  {
    rtl::TTextFileWriter out(path, 4);
    out.Write(std::string(100, 'n'));
  }
  EXPECT_EQ(ReadBytes(path), kOriginal);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"f.ini", "link.ini"}));
}

// A lock another program holds is waited for, then given up with an error naming the file: a
// read or a rewrite in place neither hangs nor goes ahead.
// A name without a folder is a file of the current folder, replaced as one with a folder is
// (Windows' ReplaceFileW refuses such a name as it stands).
TEST(TextFileWriter, ABareFileNameSavesInTheCurrentFolder) {
  TTempDir dir;
  const std::string path = dir.Put("bare.qchannel", "old");
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  EXPECT_NO_THROW(Save("bare.qchannel", "new"));
  std::filesystem::current_path(before);
  EXPECT_EQ(ReadBytes(path), "new");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"bare.qchannel"});
}

TEST(TextFile, ALockHeldTooLongEndsInAnErrorAndChangesNothing) {
  TTempDir dir;
  const std::string path = dir.Put("f.ini", kOriginal);
  std::filesystem::create_hard_link(path, dir.File("link.ini"));  // so a save rewrites in place
  rtl::TFileHandle held{};
  ASSERT_EQ(rtl::FileOps().Open(std::filesystem::path(path).c_str(), rtl::TOpenMode::Update, held),
            0);
  ASSERT_EQ(rtl::FileOps().Lock(held, rtl::TLockMode::Exclusive), 0);
  const rtl::THookOverride<std::chrono::milliseconds> shortWait(rtl::SetLockWait,
                                                                std::chrono::milliseconds(50));
  const struct {
    const char* name;
    std::function<void()> action;
  } cases[] = {
      {"a read", [&] { rtl::ReadTextFile(path, 0); }},
      {"a rewrite in place", [&] { Save(path, "new"); }},
  };
  for (const auto& c : cases) {
    try {
      c.action();
      ADD_FAILURE() << c.name << ": no error";
    } catch (const rtl::EInOutError& error) {
      EXPECT_EQ(error.Failure, rtl::TIoFailure::Lock) << c.name;
      EXPECT_TRUE(rtl::LockBusy(error.ErrorCode)) << c.name;
      EXPECT_EQ(error.FileName, path) << c.name;
    }
  }
  rtl::FileOps().Close(held);
  EXPECT_EQ(ReadBytes(path), kOriginal);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"f.ini", "link.ini"}));
  Save(path, "new");
  EXPECT_EQ(ReadBytes(dir.File("link.ini")), "new");
}

}  // namespace
