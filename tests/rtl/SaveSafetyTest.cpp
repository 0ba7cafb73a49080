// Saving and reading under hostile conditions: files of other users, hard links, attributes,
// folders that refuse new files or renames, failures midway through a rewrite in place, special
// files, stale temporary files and files that change while they are read.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "rtl/FileOps.h"
#include "rtl/IoError.h"
#include "rtl/SavePlan.h"
#include "rtl/TextFile.h"
#include "tests/rtl/ChangingFile.h"
#include "tests/support/Files.h"
#include "tests/support/IoErrorCheck.h"

namespace {

using qstest::ReadBytes;
using qstest::TTempDir;
using qstest::WriteBytes;

void Save(const std::string& path, std::string_view bytes) {
  rtl::TTextFileWriter out(path, 16);
  out.Write(bytes);
  out.Commit();
}

struct stat Stat(const std::string& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info;
}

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

// Who saves in a row: the file's owner, a member of its group, or anybody.
struct TSaver {
  unsigned uid, gid;
  std::vector<unsigned> groups;
};

TEST(TextFileWriter, ASaveKeepsOwnerLinksAndAttributes) {
  if (!qstest::IsRoot()) GTEST_SKIP() << "needs root to give files to other users";
  struct TCase {
    const char* name;
    std::function<std::string(const TTempDir&)> setUp;  // gives the path to save
    TSaver saver;
    bool inPlace;
    const char* otherName;  // a hard link that must show the new content, or null
  };
  const TSaver member{qstest::kNobody, qstest::kNobody, {1234}};
  const TSaver nobody{qstest::kNobody, qstest::kNobody, {}};
  const auto file = [](const TTempDir& dir, mode_t folderMode, mode_t fileMode) {
    ::chown(dir.Path().c_str(), 0, 1234);
    ::chmod(dir.Path().c_str(), folderMode);
    const std::string path = dir.Put("f.ini", "old content\r\n");
    ::chown(path.c_str(), 1234, 1234);
    ::chmod(path.c_str(), fileMode);
    return path;
  };
  const TCase cases[] = {
      {"the owner's own file is replaced",
       [&](const TTempDir& dir) { return file(dir, 0775, 0644); },
       {1234, 1234, {}},
       false,
       nullptr},
      {"a group member keeps the owner", [&](const TTempDir& dir) { return file(dir, 0775, 0664); },
       member, true, nullptr},
      {"anybody in a 0777 folder keeps the owner",
       [&](const TTempDir& dir) { return file(dir, 0777, 0666); }, nobody, true, nullptr},
      {"a sticky folder that refuses the rename",
       [&](const TTempDir& dir) { return file(dir, 01777, 0666); }, nobody, true, nullptr},
      {"a folder that takes no new file",
       [&](const TTempDir& dir) { return file(dir, 0755, 0666); }, nobody, true, nullptr},
      {"a hard link keeps both names on one file",
       [&](const TTempDir& dir) {
         const std::string path = file(dir, 0775, 0644);
         ::link(path.c_str(), dir.File("other.ini").c_str());
         return path;
       },
       {1234, 1234, {}},
       true,
       "other.ini"},
  };
  for (const auto& c : cases) {
    TTempDir dir;
    const std::string path = c.setUp(dir);
    const struct stat before = Stat(path);
    const std::string bytes = "[Dest]\r\nName=new\r\n\r\n";
    const int result = qstest::RunAs(c.saver.uid, c.saver.gid, c.saver.groups, [&] {
      try {
        Save(path, bytes);
        return 0;
      } catch (const rtl::EInOutError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
      }
    });
    EXPECT_EQ(result, 0) << c.name;
    EXPECT_EQ(ReadBytes(path), bytes) << c.name;
    const struct stat after = Stat(path);
    EXPECT_EQ(after.st_ino == before.st_ino, c.inPlace) << c.name;
    EXPECT_EQ(after.st_uid, 1234u) << c.name;
    EXPECT_EQ(after.st_gid, 1234u) << c.name;
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777) << c.name;
    if (c.otherName) {
      EXPECT_EQ(ReadBytes(dir.File(c.otherName)), bytes) << c.name;
    }
    EXPECT_EQ(dir.Entries().size(), c.otherName ? 2u : 1u) << c.name;
  }
}

TEST(TextFileWriter, AReplacementCarriesTheExtendedAttributes) {
  TTempDir dir;
  const std::string path = dir.Put("f.ini", "old");
  const char value[] = "kept";
  if (::setxattr(path.c_str(), "user.note", value, 4, 0) != 0)
    GTEST_SKIP() << "the file system takes no extended attributes: " << std::strerror(errno);
  const ino_t inode = Stat(path).st_ino;
  Save(path, "new");
  ASSERT_NE(Stat(path).st_ino, inode) << "replaced, not rewritten";
  char got[16] = {};
  EXPECT_EQ(::getxattr(path.c_str(), "user.note", got, sizeof got), 4);
  EXPECT_STREQ(got, "kept");
}

TEST(TextFileWriter, APathNearTheLimitIsRewrittenInPlace) {
  TTempDir dir;
  // Folders of 200 bytes until the path is 10 bytes short of the limit.
  std::string folder = dir.Path().string();
  while (folder.size() + 1 + 200 + 1 + 20 < PATH_MAX - 10) {
    folder += "/" + std::string(200, 'd');
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0) << std::strerror(errno);
  }
  const std::string path = folder + "/" + std::string(PATH_MAX - 10 - folder.size() - 2, 'f');
  ASSERT_EQ(path.size(), static_cast<std::size_t>(PATH_MAX - 11));
  WriteBytes(path, "old");
  Save(path, "new bytes");
  EXPECT_EQ(ReadBytes(path), "new bytes");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                          std::filesystem::directory_iterator()),
            1);
}

enum TCall { Write, Truncate, Fsync, Close };

// The calls in force, except that one fails with EIO; a write fails only from its second call,
// so that the target has been partly overwritten by then.
rtl::TFileOps FailingLate(TCall call) {
  static int writes;
  writes = 0;
  rtl::TFileOps ops = rtl::FileOps();
  switch (call) {
    case Write:
      ops.Write = [](int fd, const void* data, std::size_t count) -> std::ptrdiff_t {
        if (++writes == 1) return ::write(fd, data, std::min<std::size_t>(count, 8));
        return errno = EIO, -1;
      };
      break;
    case Truncate:
      ops.Truncate = [](int, long long) { return errno = EIO, -1; };
      break;
    case Fsync:
      ops.Fsync = [](int) { return errno = EIO, -1; };
      break;
    case Close:
      ops.Close = [](int fd) {
        ::close(fd);
        return errno = EIO, -1;
      };
      break;
  }
  return ops;
}

TEST(TextFileWriter, AFailedRewriteInPlacePutsTheOriginalBack) {
  struct TCase {
    const char* name;
    TCall call;
    std::string bytes;  // what the save writes
  };
  const std::string original = "[Dest]\r\nName=original content, longer than the new\r\n\r\n";
  const TCase cases[] = {
      {"a write fails midway", Write, std::string(200, 'n')},
      {"the cut to a shorter length fails", Truncate, "short"},
      {"the sync fails", Fsync, std::string(200, 'n')},
      {"the close fails", Close, "short"},
      {"the sync fails after a cut to nothing", Fsync, ""},
  };
  for (const auto& c : cases) {
    TTempDir dir;
    const std::string path = dir.Put("f.ini", original);
    // A second name makes the save rewrite the file in place.
    ASSERT_EQ(::link(path.c_str(), dir.File("link.ini").c_str()), 0);
    {
      rtl::TFileOpsOverride failing(FailingLate(c.call));
      EXPECT_IO_ERROR(Save(path, c.bytes), EIO, path) << c.name;
    }
    EXPECT_EQ(ReadBytes(path), original) << c.name;
    EXPECT_EQ(ReadBytes(dir.File("link.ini")), original) << c.name;
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"f.ini", "link.ini"})) << c.name;
  }
  // A writer dropped before its commit puts the original back too.
  TTempDir dir;
  const std::string path = dir.Put("f.ini", original);
  ASSERT_EQ(::link(path.c_str(), dir.File("link.ini").c_str()), 0);
  {
    rtl::TTextFileWriter out(path, 4);
    out.Write(std::string(100, 'n'));
  }
  EXPECT_EQ(ReadBytes(path), original);
}

// Where the rename over the target is refused, the synced new file is copied into the target,
// which ends up exactly as long as the new content, shorter or longer than the old.
TEST(TextFileWriter, ARefusedRenameCopiesTheNewFileInPlace) {
  for (const std::string& bytes : {std::string("short"), std::string(300, 'n'), std::string()}) {
    TTempDir dir;
    const std::string path = dir.Put("f.ini", "[Dest]\r\nName=original content, longer\r\n\r\n");
    const ino_t inode = Stat(path).st_ino;
    rtl::TFileOps ops = rtl::FileOps();
    ops.Rename = [](const char*, const char*) { return errno = EPERM, -1; };
    {
      rtl::TFileOpsOverride refusing(ops);
      Save(path, bytes);
    }
    EXPECT_EQ(ReadBytes(path), bytes) << bytes.size();
    EXPECT_EQ(Stat(path).st_ino, inode) << bytes.size();
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"f.ini"}) << bytes.size();
  }
}

TEST(TextFileWriter, ARefusedRewriteInPlaceOnAFullFileSystemLeavesTheOriginal) {
  if (!qstest::IsRoot()) GTEST_SKIP() << "needs root to mount a small file system";
  TTempDir dir;
  const std::string mount = dir.Folder("small");
  // In a child with a mount namespace of its own, so the mount goes with it whatever happens.
  const pid_t child = ::fork();
  if (child == 0) {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr))
      ::_exit(77);
    if (::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=256k") != 0) ::_exit(77);
    const std::string path = mount + "/f.ini";
    const std::string original(20000, 'o');
    WriteBytes(path, original);
    if (::link(path.c_str(), (mount + "/link.ini").c_str()) != 0) ::_exit(2);
    // Fill what is left.
    const int filler = ::open((mount + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
    const std::string block(4096, 'x');
    while (::write(filler, block.data(), block.size()) > 0) {
    }
    ::close(filler);
    int code = 3;
    try {
      Save(path, std::string(100000, 'n'));
    } catch (const rtl::EInOutError& error) {
      code = error.ErrorCode == ENOSPC ? 0 : 4;
    }
    if (code == 0 && ReadBytes(path) != original) code = 5;
    ::_exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot mount a tmpfs here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "3: no error, 4: another error, 5: original changed";
}

// A socket at path; false where the system refuses one.
bool MakeSocket(const std::string& path, int& fd) {
  fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

TEST(TextFile, OnlyRegularFilesAreDocuments) {
  TTempDir dir;
  const auto refused = [](const std::function<void()>& action, const std::string& path) {
    try {
      action();
      return std::string("no error");
    } catch (const rtl::EInOutError& error) {
      const std::string message = error.what();
      return message.find(path) != std::string::npos ? message.substr(message.rfind(": ") + 2)
                                                     : "the message names another file";
    }
  };
  // Reading: a device never ends, a symbolic link to it is no better.
  std::filesystem::create_symlink("/dev/zero", dir.File("zero.qchannel"));
  for (const std::string& path : {std::string("/dev/zero"), dir.File("zero.qchannel")})
    EXPECT_EQ(refused([&] { rtl::ReadTextFile(path, 0); }, path), "not a regular file") << path;
  int socket = -1;
  const bool socketMade = MakeSocket(dir.File("socket.ini"), socket);
  if (socketMade) {
    EXPECT_NE(
        refused([&] { rtl::ReadTextFile(dir.File("socket.ini"), 0); }, dir.File("socket.ini")),
        "no error");
  }
  ::close(socket);

  // Writing: a pipe, a device node and a link to a pipe stay what they are.
  ASSERT_EQ(::mkfifo(dir.File("pipe.ini").c_str(), 0644), 0);
  std::filesystem::create_symlink("pipe.ini", dir.File("topipe.ini"));
  std::vector<std::string> targets = {dir.File("pipe.ini"), dir.File("topipe.ini")};
  if (::mknod(dir.File("null.ini").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0)
    targets.push_back(dir.File("null.ini"));
  else
    std::printf("no device node (%s): that row is skipped\n", std::strerror(errno));
  for (const std::string& path : targets) {
    EXPECT_EQ(refused([&] { Save(path, "bytes"); }, path), "not a regular file") << path;
    EXPECT_FALSE(std::filesystem::is_regular_file(path)) << path;
  }
  // Besides them only the link to the device and the socket.
  EXPECT_EQ(dir.Entries().size(), targets.size() + 1 + (socketMade ? 1u : 0u));
}

TEST(TextFileWriter, ASaveRemovesOnlyItsOwnStaleTemporaryFiles) {
  TTempDir dir;
  const std::string path = dir.Put("t.ini", "old");
  // A process that has ended: its id is free.
  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ::waitpid(dead, nullptr, 0);
  const std::string gone = std::to_string(dead);
  const std::string alive = std::to_string(::getppid());
  struct TCase {
    std::string name;
    bool removed;
  };
  std::vector<TCase> cases = {
      {".t.ini.tmp-" + gone + "-0", true},      {".t.ini.tmp-" + gone + "-17", true},
      {".t.ini.tmp-" + alive + "-0", false},     // a save that is still running
      {".t.ini.tmp-" + gone + "-x", false},      // not the pattern
      {".t.ini.tmp-" + gone + "-0.bak", false},  // not the pattern
      {".u.ini.tmp-" + gone + "-0", false},      // another file's
      {"t.ini.tmp-" + gone + "-0", false},       // not hidden
  };
  for (const auto& c : cases) dir.Put(c.name, "stale");
  dir.Folder(".t.ini.tmp-" + gone + "-5");  // a folder is never removed
  cases.push_back({".t.ini.tmp-" + gone + "-5", false});
  if (qstest::IsRoot()) {
    const std::string other = dir.Put(".t.ini.tmp-" + gone + "-9", "someone else's");
    ::chown(other.c_str(), 1234, 1234);
    cases.push_back({".t.ini.tmp-" + gone + "-9", false});
  }
  Save(path, "new");
  EXPECT_EQ(ReadBytes(path), "new");
  for (const auto& c : cases)
    EXPECT_EQ(std::filesystem::exists(dir.File(c.name)), !c.removed) << c.name;
}

}  // namespace

namespace rtltest {

rtl::TFileOps ChangingWhileRead(const std::string& path, int times, bool sameSize) {
  static std::string target;
  static int left;
  static bool keepSize;
  target = path;
  left = times;
  keepSize = sameSize;
  rtl::TFileOps ops = rtl::FileOps();
  ops.Read = [](int fd, void* data, std::size_t count) -> std::ptrdiff_t {
    if (left > 0) {
      --left;
      std::string now = ReadBytes(target);
      if (keepSize) {
        now[0] = now[0] == 'a' ? 'b' : 'a';
        WriteBytes(target, now);
        // A later time stamp, as a writer some moments later would leave.
        struct timespec stamps[2] = {{0, UTIME_OMIT}, {2000000000 + left, 0}};
        ::utimensat(AT_FDCWD, target.c_str(), stamps, 0);
      } else {
        WriteBytes(target, now + "x");
      }
    }
    return ::read(fd, data, count);
  };
  return ops;
}

int ChangedWhileReadCode() {
  return EAGAIN;
}

}  // namespace rtltest
