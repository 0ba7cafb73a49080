// Saving and reading under hostile conditions that only POSIX systems have: files of other
// users, sticky folders, extended attributes, a full file system, special files and stale
// temporary files. The conditions both platforms share are in SaveSafetyTest.cpp.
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

#include "rtl/HookOverride.h"
#include "rtl/IoError.h"
#include "rtl/TextFile.h"
#include "tests/rtl/FileFaults.h"
#include "tests/support/Files.h"
#include "tests/support/IoErrorCheck.h"

namespace {

using qstest::ReadBytes;
using qstest::TTempDir;
using qstest::WriteBytes;

using rtltest::Save;

struct stat Stat(const std::string& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info;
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
  // Reading: a device never ends, a symbolic link to it is no better; a pipe may never end, or
  // end at once with nothing, and is no document either, with or without a writer.
  std::filesystem::create_symlink("/dev/zero", dir.File("zero.qchannel"));
  ASSERT_EQ(::mkfifo(dir.File("pipe.ini").c_str(), 0644), 0);
  std::filesystem::create_symlink("pipe.ini", dir.File("topipe.ini"));
  for (const std::string& path : {std::string("/dev/zero"), dir.File("zero.qchannel"),
                                  dir.File("pipe.ini"), dir.File("topipe.ini")})
    EXPECT_EQ(refused([&] { rtl::ReadTextFile(path, 0); }, path), "not a regular file") << path;
  {
    const int writer = ::open(dir.File("pipe.ini").c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "[Dest]\n", 7), 7);
    EXPECT_EQ(refused([&] { rtl::ReadTextFile(dir.File("pipe.ini"), 0); }, dir.File("pipe.ini")),
              "not a regular file");
    ::close(writer);
  }
  int socket = -1;
  const bool socketMade = MakeSocket(dir.File("socket.ini"), socket);
  if (socketMade) {
    EXPECT_NE(
        refused([&] { rtl::ReadTextFile(dir.File("socket.ini"), 0); }, dir.File("socket.ini")),
        "no error");
  }
  ::close(socket);

  // Writing: a pipe, a device node and a link to a pipe stay what they are.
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

namespace {

// The folder's sync fails with failure; the file's own sync works.
int gFolderSyncError = 0;
rtl::TFileOps FailingFolderSync() {
  rtl::TFileOps ops = rtl::SystemFileOps();
  ops.Fsync = [](int file) {
    struct stat info {};
    if (::fstat(file, &info) == 0 && S_ISDIR(info.st_mode) && gFolderSyncError != 0)
      return gFolderSyncError;
    return ::fsync(file) == 0 ? 0 : errno;
  };
  return ops;
}

// The new name reaches the disk only with the folder's sync: a save whose folder sync fails may
// come back as the old file after a power loss, so it must not say it saved. A file system that
// cannot sync folders at all (EINVAL) has nothing more to give.
TEST(TextFileWriter, AFailedFolderSyncIsReported) {
  struct TCase {
    const char* name;
    int error;
    bool reported;
  } cases[] = {{"an input/output error", EIO, true}, {"no folder sync here", EINVAL, false}};
  const rtl::THookOverride<rtl::TFileOps> ops(rtl::SetFileOps, FailingFolderSync());
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTempDir dir;
    const std::string path = dir.Put("f.qchannel", "old");
    gFolderSyncError = c.error;
    if (c.reported)
      EXPECT_IO_ERROR(Save(path, "new"), EIO, path);
    else
      EXPECT_NO_THROW(Save(path, "new"));
    gFolderSyncError = 0;
    // Either way the new content is in place; only its durability is in doubt.
    EXPECT_EQ(ReadBytes(path), "new");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"f.qchannel"});
  }
}

}  // namespace
