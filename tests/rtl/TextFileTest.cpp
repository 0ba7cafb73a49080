/*
 * Checks how text files are split into lines, read whole and saved. The save tests write through
 * TTextFileWriter or the Save helper, then compare the target's bytes and the folder's entries,
 * since a stray temporary file counts as a failure just as wrong bytes do. Failures and changes
 * during a read are brought about by swapping the file operations through a hook for the length of
 * a scope. The last test starts child processes of this same program, which take the Rewrite role
 * and save a file while the parent reads it.
 */
#include "rtl/TextFile.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <sys/stat.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "rtl/FileOps.h"
#include "rtl/HookOverride.h"
#include "rtl/IoError.h"
#include "tests/rtl/FileFaults.h"
#include "tests/support/Files.h"
#include "tests/support/IoErrorCheck.h"
#include "tests/support/Process.h"

namespace {

using qstest::ReadBytes;
using qstest::TTempDir;
using qstest::WriteBytes;

using rtltest::kFault;
using rtltest::kNoSpace;
using rtltest::TCall;
using rtltest::TRefuse;

#ifdef _WIN32
constexpr int kMissing = ERROR_FILE_NOT_FOUND;
#else
constexpr int kMissing = ENOENT;
#endif

// The splitter works on writable characters, so the text comes in by value and each line is copied
// out before Next is called again.
std::vector<std::string> Split(std::string bytes) {
  std::vector<std::string> lines;
  rtl::TLineSplitter splitter({bytes.data(), bytes.size()});
  std::span<char> line;
  while (splitter.Next(line)) lines.emplace_back(line.data(), line.size());
  return lines;
}

struct TSplitCase {
  const char* name;
  std::string input;
  std::vector<std::string> lines;
};

TEST(LineSplitter, FollowsTheLineEndAndByte26Rules) {
  // Unlike in the string list, a lone CR is no break here; it vanishes from the line. It still
  // counts as the start of one: in CR, byte 26, LF, "b" the byte 26 is no longer at a line start,
  // so it cuts that line to nothing and "b" still follows, where at a line start it would have
  // ended the input.
  const TSplitCase cases[] = {
      {"CR LF, LF and a last line without an end", "a\r\nb\nc", {"a", "b", "c"}},
      {"a final line end adds no line", "a\n", {"a"}},
      {"empty lines stay", "a\n\n\r\nb", {"a", "", "", "b"}},
      {"a lone CR is dropped", "a\rb\r\n\rc\r", {"ab", "c"}},
      {"CR CR LF is one empty line", "\r\r\n", {""}},
      {"byte 26 inside a line cuts it to its line end",
       "ab\x1a"
       "cd\r\nef",
       {"ab", "ef"}},
      {"byte 26 at a line start ends the input", "a\n\x1a\nb\n", {"a"}},
      {"byte 26 alone", "\x1a\x1a", {}},
      {"byte 26 after a lone CR is inside the line", "\r\x1a\nb", {"", "b"}},
      {"nothing", "", {}},
      {"NUL bytes are text",
       std::string("a\0b\n\0", 5),
       {std::string("a\0b", 3), std::string(1, '\0')}},
      {"a lead byte before the line end stays alone", "\x83\r\n\x83", {"\x83", "\x83"}},
      {"trail bytes 5B 5C 5D are text",
       "[\x83\x5D]\n\x83\x5C=\x83\x5B",
       {"[\x83\x5D]", "\x83\x5C=\x83\x5B"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Split(c.input), c.lines) << c.name;
}

TEST(ReadTextFile, ReadsTheSameBytesWhateverTheBufferSize) {
  TTempDir dir;
  std::string bytes;
  for (int i = 0; i < 5000; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  WriteBytes(dir.File("f"), bytes);
  // The text is 53,890 bytes long, so the sizes run from unusable ones (-1 and 0) through ones
  // that need several rounds to one that holds the whole file.
  for (const int size : {-1, 0, 1, 7, 4096, 28672, 1 << 20}) {
    const rtl::TTextBuffer got = rtl::ReadTextFile(dir.File("f"), size);
    EXPECT_EQ(std::string(got.Data.get(), got.Size), bytes) << size;
  }
}

#ifndef _WIN32  // Windows has no files that report a wrong size, as /proc's do.
TEST(ReadTextFile, ReadsAFileWhoseSizeIsNotKnownInAdvance) {
  // Files under /proc report a size of 0 and still have content.
  const rtl::TTextBuffer got = rtl::ReadTextFile("/proc/self/status", 16);
  const std::string text(got.Data.get(), got.Size);
  EXPECT_NE(text.find("Name:"), std::string::npos);
  EXPECT_EQ(text.back(), '\n');
}
#endif

TEST(ReadTextFile, NamesTheFileAndTheReasonWhenItCannotOpenOrRead) {
  TTempDir dir;
  EXPECT_IO_ERROR(rtl::ReadTextFile(dir.File("missing.ini"), 0), kMissing, dir.File("missing.ini"));

  const std::string path = dir.Put("f.ini", std::string(10000, 'x'));
  // The override lasts to the end of the test, so the file is put in place and the missing file is
  // tried before it.
  const rtl::THookOverride<rtl::TFileOps> failingRead(
      rtl::SetFileOps, rtltest::Faulty(TRefuse::Nothing, TCall::Read, kFault));
  EXPECT_IO_ERROR(rtl::ReadTextFile(path, 0), kFault, path);
}

#ifndef _WIN32  // The Windows counterparts are in TextFileWinTest.cpp.
TEST(ReadTextFile, AFolderIsRefused) {
  TTempDir dir;
  EXPECT_IO_ERROR(rtl::ReadTextFile(dir.Folder("folder.ini"), 0), EISDIR, dir.File("folder.ini"));
}
#endif

#ifndef _WIN32  // Permission bits, owners and symbolic links; the Windows counterparts (the
                // read-only and other attributes) are in TextFileWinTest.cpp.
mode_t Mode(const std::string& path) {
  // Zeroed first, so that a failed stat yields mode 0, which no test expects.
  struct stat info {};
  ::stat(path.c_str(), &info);
  // Drops the file type bits: 0100644 becomes 0644.
  return info.st_mode & 07777;
}

uid_t Owner(const std::string& path) {
  // After a failed stat this stays 0, which is not the 1234 the caller looks for.
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_uid;
}

TEST(TextFileWriter, CreatesANewFileWithTheUsualPermissions) {
  TTempDir dir;
  // The mask decides the mode of a new file: 0666 without 022 is 0644. It belongs to the whole
  // process, so it is put back right after the save.
  const mode_t mask = ::umask(022);
  rtltest::Save(dir.File("new.ini"), "[A]\r\n");
  ::umask(mask);
  EXPECT_EQ(ReadBytes(dir.File("new.ini")), "[A]\r\n");
  EXPECT_EQ(Mode(dir.File("new.ini")), 0644u);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"new.ini"});
}

TEST(TextFileWriter, ReplacesAFileKeepingItsPermissionBits) {
  TTempDir dir;
  const std::string path = dir.File("f.ini");
  // These 35 bytes are longer than the 28 written below, so a tail of the old text would show up
  // in the comparison.
  WriteBytes(path, "old old old old old old old old old");
  ::chmod(path.c_str(), 0640);
  // Only root can give the file to someone else, and only root keeps that owner on replacing.
  const bool asRoot = ::getuid() == 0 && ::chown(path.c_str(), 1234, 1234) == 0;
  // Pieces shorter and longer than the buffer.
  rtl::TTextFileWriter out(path, 8);
  // A default string_view has a null pointer and length 0, and must add nothing.
  out.Write(std::string_view());
  out.Write("abc");
  out.Write("0123456789abcdef0123");
  out.WriteLine("xyz");
  out.Commit();
  EXPECT_EQ(ReadBytes(path), "abc0123456789abcdef0123xyz\r\n");
  EXPECT_EQ(Mode(path), 0640u);
  if (asRoot) {
    EXPECT_EQ(Owner(path), 1234u);
  }
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"f.ini"});
}

#endif

// A single name may usually have 255 characters at most, so a temporary name made by adding to the
// target's full name would be refused. The save has to manage without that.
TEST(TextFileWriter, ReplacesAFileWhoseNameIsAsLongAsAllowed) {
  TTempDir dir;
  const std::string path = dir.File(std::string(255, 'n'));
  WriteBytes(path, "old");
  rtltest::Save(path, "new");
  EXPECT_EQ(ReadBytes(path), "new");
  EXPECT_EQ(dir.Entries().size(), 1u);
}

#ifndef _WIN32  // Symbolic links and permission bits, as above.
TEST(TextFileWriter, FollowsSymbolicLinksAndKeepsThem) {
  TTempDir dir;
  std::filesystem::create_directory(dir.Path() / "real");
  WriteBytes(dir.File("real/target.ini"), "old");
  // A relative link to a relative link.
  std::filesystem::create_symlink("real/target.ini", dir.Path() / "hop");
  std::filesystem::create_symlink("hop", dir.Path() / "link.ini");
  // The save must go through link.ini and hop to real/target.ini. Renaming a new file onto
  // link.ini itself would turn the link into a plain file and leave the target old.
  rtltest::Save(dir.File("link.ini"), "new");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.Path() / "link.ini"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.Path() / "hop"));
  EXPECT_EQ(ReadBytes(dir.File("real/target.ini")), "new");
  // One entry in the target's own folder means that no temporary file stayed there either.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path() / "real"),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(TextFileWriter, RefusesAFileTheUserCannotWriteAndFallsBackWhereTheFolderRefuses) {
  TTempDir dir;
  // Gives every user write access to the folder, so that the first save below can only be refused
  // because of the file's own mode.
  std::filesystem::permissions(dir.Path(), std::filesystem::perms::all);
  const std::string readOnly = dir.File("readonly.ini");
  const std::string writable = dir.File("writable.ini");
  WriteBytes(readOnly, "keep");
  WriteBytes(writable, "old");
  ::chmod(readOnly.c_str(), 0444);
  ::chmod(writable.c_str(), 0666);

  // A read-only file in a writable folder: the folder would allow the replacement, the file's
  // own protection does not.
  EXPECT_EQ(qstest::RunAsNobody([&] {
              // The number returned tells the outcomes apart: 0 for the expected EACCES, 1 if the
              // save went through, 2 for another error.
              try {
                rtltest::Save(readOnly, "new");
                return 1;
              } catch (const rtl::EInOutError& error) {
                return error.ErrorCode == EACCES ? 0 : 2;
              }
            }),
            0);
  EXPECT_EQ(ReadBytes(readOnly), "keep");

  // A folder that takes no new file, with a writable file in it: rewritten in place.
  ::chmod(dir.Path().c_str(), 0755);
  // With 0755 only the owner may create or rename entries in the folder, so no new file can take
  // the target's place. The file's own mode 0666 still allows writing into it.
  EXPECT_EQ(qstest::RunAsNobody([&] {
              try {
                rtltest::Save(writable, "new bytes");
                return 0;
              } catch (const rtl::EInOutError&) {
                return 1;
              }
            }),
            0);
  EXPECT_EQ(ReadBytes(writable), "new bytes");
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"readonly.ini", "writable.ini"}));
}

#endif

TEST(TextFileWriter, AFailedStepLeavesTheTargetAsItWasAndNoTemporaryFile) {
  struct TCase {
    const char* name;
    TCall call;
    int error;
  };
  // One row for each step of a save, in the order they happen. The target must stay whole even
  // when the rename, the last step, fails. Lack of space on creating the new file is reported as
  // an error; it does not lead to rewriting in place, as a folder that refuses new files does.
  const TCase cases[] = {
      {"creating the new file", TCall::Open, kNoSpace},
      {"writing", TCall::Write, kNoSpace},
      {"syncing", TCall::Fsync, kFault},
      {"closing", TCall::Close, rtltest::kQuota},
      {"renaming", TCall::Rename, rtltest::kOtherDevice},
  };
  for (const auto& c : cases) {
    TTempDir dir;
    const std::string path = dir.File("target.ini");
    WriteBytes(path, "[Dest]\r\nPort=6667\r\n\r\n");
    {
      // The inner block ends the override before the bytes and the entries are checked.
      const rtl::THookOverride<rtl::TFileOps> failure(
          rtl::SetFileOps, rtltest::Faulty(TRefuse::Nothing, c.call, c.error));
      EXPECT_IO_ERROR(rtltest::Save(path, std::string(100, 'x')), c.error, path) << c.name;
    }
    EXPECT_EQ(ReadBytes(path), "[Dest]\r\nPort=6667\r\n\r\n") << c.name;
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"target.ini"}) << c.name;
  }
}

#ifndef _WIN32  // A file size limit for the process exists only on POSIX.
TEST(TextFileWriter, AFullFileSystemLeavesTheTargetAsItWas) {
  TTempDir dir;
  const std::string path = dir.File("target.ini");
  WriteBytes(path, "small");
  // The file size limit makes the kernel refuse writes past 4 KiB, as a full disk would.
  struct rlimit saved {};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  // By default SIGXFSZ ends the process. Once ignored, the write fails with EFBIG instead, so this
  // comes before the limit is set and is undone after the limit is lifted.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit is lowered. The hard limit stays, which lets an unprivileged process raise
  // the soft one again.
  struct rlimit small = saved;
  small.rlim_cur = 4096;
  ::setrlimit(RLIMIT_FSIZE, &small);
  // With 100,000 bytes and a buffer of 28,672, the first write already crosses the limit. The
  // kernel may accept its first 4096 bytes and refuse only the next write, so a short write must
  // not pass for success.
  EXPECT_IO_ERROR(rtltest::Save(path, std::string(100000, 'x'), 28672), EFBIG, path);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(ReadBytes(path), "small");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"target.ini"});
}
#endif

TEST(TextFileWriter, AWriterDroppedBeforeCommitLeavesNothingBehind) {
  TTempDir dir;
  const std::string path = dir.File("target.ini");
  WriteBytes(path, "old");
  {
    rtl::TTextFileWriter out(path, 4);
    // Eleven characters against a buffer of 4, so the text overflows the buffer before the writer
    // is dropped without a Commit.
    out.Write("new new new");
  }
  EXPECT_EQ(ReadBytes(path), "old");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"target.ini"});
}

TEST(ReadTextFile, AFileChangedWhileReadIsReadAgainOrRefused) {
  struct TCase {
    const char* name;
    int changes;
    // True overwrites a byte, "abc" to "bbc", so the size alone cannot reveal the change; false
    // appends an "x".
    bool sameSize;
    const char* result;  // null: refused
  };
  // Reading is tried 4 times. Three changes spoil three tries and the fourth returns "abcxxx"; 100
  // changes outlast all the tries, and the read is refused rather than returning a mixture.
  const TCase cases[] = {
      {"unchanged", 0, false, "abc"},
      {"grows once", 1, false, "abcx"},
      {"rewritten once at the same size", 1, true, "bbc"},
      {"grows three times", 3, false, "abcxxx"},
      {"never settles", 100, false, nullptr},
      {"never settles, same size", 100, true, nullptr},
  };
  for (const auto& c : cases) {
    TTempDir dir;
    const std::string path = dir.Put("f.ini", "abc");
    const rtl::THookOverride<rtl::TFileOps> changing(
        rtl::SetFileOps, rtltest::ChangingWhileRead(path, c.changes, c.sameSize));
    if (c.result) {
      const rtl::TTextBuffer got = rtl::ReadTextFile(path, 0);
      EXPECT_EQ(std::string(got.Data.get(), got.Size), c.result) << c.name;
      continue;
    }
    try {
      rtl::ReadTextFile(path, 0);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const rtl::EInOutError& error) {
      EXPECT_EQ(error.Failure, rtl::TIoFailure::ChangedWhileRead) << c.name;
      EXPECT_EQ(error.ErrorCode, rtl::SystemCodes().Changed) << c.name;
      EXPECT_EQ(std::string(error.what()),
                "Cannot read file " + path + ": it changed while it was read (4 tries)");
    }
  }
}

// The role of another process of this program that saves one file over and over: the value
// holds the path, the letters whose versions it saves in turn, their size and the rounds.
int Rewrite(const std::string& value) {
  std::istringstream in(value);
  std::string path, letters;
  std::size_t size = 0;
  int rounds = 0;
  // The path has a line to itself, so it may contain spaces; the other values are split at white
  // space.
  std::getline(in, path);
  in >> letters >> size >> rounds;
  try {
    // The remainder picks the letters in turn: "ab" saves a, b, a, b and so on, while "x" saves
    // the same bytes each round. The letters must not be empty, or the remainder would divide by
    // zero.
    for (int round = 0; round < rounds; ++round)
      rtltest::Save(
          path, std::string(size, letters[static_cast<std::size_t>(round) % letters.size()]), 4096);
  } catch (const rtl::EInOutError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}

// The comma expression makes the call an initializer, so the role is looked up while the program's
// static objects are set up, before a test runs.
[[maybe_unused]] const bool kRewriter = (qstest::RunRole("QS_TEST_REWRITE", Rewrite), true);

// Other processes of this program rewrite a file in place (it has a second name), 4 KiB at a
// time, while this one reads it: every read sees one whole version, never a mixture of two, and
// two saves at once leave one whole version, never a file torn between them.
TEST(TextFile, RewritesInPlaceByOtherProcessesAreNeverSeenOrLeftHalfDone) {
  struct TWriter {
    std::string letters;  // the versions it saves in turn: the letter, size bytes of it
    std::size_t size;
  };
  struct TCase {
    const char* name;
    std::vector<TWriter> writers;
  };
  const TCase cases[] = {
      {"a reader beside a rewrite of the same size", {{"ab", 512 << 10}}},
      {"two saves at once, beside a reader", {{"x", 512 << 10}, {"y", 512 << 10}}},
  };
  for (const auto& c : cases) {
    TTempDir dir;
    // Maps each letter to the size that a whole version of it must have.
    std::map<char, std::size_t> whole;
    for (const TWriter& writer : c.writers)
      for (const char letter : writer.letters) whole[letter] = writer.size;
    // The file starts as a whole version too, so a read that comes before the first save also
    // passes.
    const std::string path =
        dir.Put("f.ini", std::string(c.writers[0].size, c.writers[0].letters[0]));
    // The second name is what forces rewriting in place: a rename would leave link.ini on the old
    // content.
    std::filesystem::create_hard_link(path, dir.File("link.ini"));
    // A version is whole if its first byte is a known letter, its length is that letter's size and
    // no other byte occurs. 4096 times "b" followed by "a" up to 524,288 bytes has the right
    // length but fails the last condition. Empty content is never whole, and testing for it first
    // keeps bytes[0] valid.
    const auto isWhole = [&](std::string_view bytes) {
      const auto size = bytes.empty() ? whole.end() : whole.find(bytes[0]);
      return size != whole.end() && bytes.size() == size->second &&
             bytes.find_first_not_of(bytes[0]) == std::string_view::npos;
    };
    std::vector<std::unique_ptr<qstest::TChild>> children;
    for (const TWriter& writer : c.writers)
      children.push_back(std::make_unique<qstest::TChild>(
          "QS_TEST_REWRITE",
          path + "\n" + writer.letters + " " + std::to_string(writer.size) + " 100"));
    int reads = 0;
    int mixtures = 0;
    for (bool running = true; running;) {
      running = false;
      // Running() stands on the left so that it is called for each child, even once one is known
      // to run. The read below follows the check, so one more read happens after the last child
      // has ended.
      for (auto& child : children) running = child->Running() || running;
      const rtl::TTextBuffer got = rtl::ReadTextFile(path, 4096);
      ++reads;
      if (!isWhole({got.Data.get(), got.Size})) ++mixtures;
    }
    // Rewrite returns 1 when a save throws, so a refused save in a child fails the test here.
    for (auto& child : children) EXPECT_EQ(child->Wait(), 0) << c.name;
    EXPECT_EQ(mixtures, 0) << c.name << ": of " << reads << " reads";
    EXPECT_TRUE(isWhole(ReadBytes(path))) << c.name;
  }
}

}  // namespace
