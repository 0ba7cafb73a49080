#include "fs/FindUnit.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace stdfs = std::filesystem;

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (stdfs::temp_directory_path() / "findunit-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    stdfs::permissions(path_, stdfs::perms::owner_all, stdfs::perm_options::add, ignored);
    stdfs::remove_all(path_, ignored);
  }
  // The folder with its trailing separator.
  std::string Slash() const { return path_.string() + "/"; }
  const stdfs::path& Path() const { return path_; }

  void File(const std::string& name, const std::string& bytes = "") const {
    std::ofstream(path_ / name, std::ios::binary) << bytes;
  }
  void Folder(const std::string& name) const { stdfs::create_directory(path_ / name); }

 private:
  stdfs::path path_;
};

// Every name the finder yields, in its order.
std::vector<std::string> Names(const std::string& path, int attr) {
  std::vector<std::string> names;
  for (TFileFind find(path, attr); find.Found(); find.Next())
    names.push_back(find.SearchRec().Name);
  return names;
}

using Strings = std::vector<std::string>;

TEST(FindUnitTest, MaskAfterFolderYieldsMatchesInCaselessOrderWithFullPaths) {
  TempFolder dir;
  for (const char* name : {"b.TXT", "A.txt", "a.b.txt", "c.txt.bak", "notes", "C.Txt"})
    dir.File(name);

  TFileFind find(dir.Slash() + "*.txt", faAnyFile);
  EXPECT_EQ(find.Folder(), dir.Slash());
  Strings names;
  Strings paths;
  for (; find.Found(); find.Next()) {
    names.push_back(find.SearchRec().Name);
    paths.push_back(find.FullPath());
  }
  EXPECT_EQ(names, (Strings{"a.b.txt", "A.txt", "b.TXT", "C.Txt"}));
  EXPECT_EQ(paths.front(), dir.Slash() + "a.b.txt");
  EXPECT_EQ(paths.back(), dir.Slash() + "C.Txt");
}

TEST(FindUnitTest, NamesThatDifferOnlyInCaseComeInByteOrder) {
  TempFolder dir;
  for (const char* name : {"x.txt", "X.txt", "W.txt", "y.txt"}) dir.File(name);
  EXPECT_EQ(Names(dir.Slash() + "*.TXT", 0), (Strings{"W.txt", "X.txt", "x.txt", "y.txt"}));
}

TEST(FindUnitTest, WildcardsIgnoreLetterCaseAndCountCharactersNotBytes) {
  struct Case {
    const char* name;
    const char* mask;
    bool matches;
  } cases[] = {
      {"abc", "a?c", true},
      {"ac", "a?c", false},
      {"abcd", "a?c", false},
      {"ABC.TXT", "*.txt", true},
      {"x.txt.bak", "*.txt", false},
      {".txt", "*.txt", true},
      {"noext", "*.*", true},
      {"noext", "*.", false},
      {"", "*", true},
      {"abc", "*b*", true},
      {"aaa", "a*a*a", true},
      {"aa", "a*a*a", false},
      {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*c", false},
      {"\xC3\x84\xC3\xB6.txt", "\xC3\xA4\xC3\x96.TXT", true},  // ÄÖ, äÖ
      {"\xCE\xA3\xD0\x96", "\xCF\x83\xD0\xB6", true},          // ΣЖ, σж
      {"\xE2\x85\xAB", "\xE2\x85\xBB", true},                  // Ⅻ, ⅻ
      {"\xEF\xBC\xA1", "\xEF\xBD\x81", true},                  // Ａ, ａ
      {"\xEF\xBC\xA1", "a", false},                            // width is kept
      {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "??.txt", true},        // 日本
      {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "?.txt", false},
      {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "??????.txt", false},
      {"\xFF\xFE", "??", true},  // not UTF-8
      {"\xFF", "\xFE", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TFileFind::MatchesMask(c.name, c.mask), c.matches) << c.name << " ~ " << c.mask;
}

TEST(FindUnitTest, AttributeMaskLetsHiddenEntriesAndFoldersThrough) {
  TempFolder dir;
  dir.File("plain.txt", "12345");
  dir.File(".hidden.txt");
  dir.File("locked.txt");
  stdfs::permissions(dir.Path() / "locked.txt", stdfs::perms::owner_read);
  dir.Folder("sub.txt");
  dir.Folder(".hiddenfolder.txt");
  stdfs::create_directory_symlink(dir.Path() / "sub.txt", dir.Path() / "tofolder.txt");
  stdfs::create_symlink(dir.Path() / "missing", dir.Path() / "dangling.txt");
  const std::string mask = dir.Slash() + "*.txt";

  struct Case {
    int attr;
    Strings names;
  } cases[] = {
      {faAnyFile,
       {".hidden.txt", ".hiddenfolder.txt", "dangling.txt", "locked.txt", "plain.txt", "sub.txt",
        "tofolder.txt"}},
      {0, {"dangling.txt", "locked.txt", "plain.txt"}},
      {faReadOnly | faVolumeID | faArchive | faSysFile,
       {"dangling.txt", "locked.txt", "plain.txt"}},
      {faHidden, {".hidden.txt", "dangling.txt", "locked.txt", "plain.txt"}},
      {faDirectory, {"dangling.txt", "locked.txt", "plain.txt", "sub.txt", "tofolder.txt"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Names(mask, c.attr), c.names) << "attr " << c.attr;

  TFileFind find(dir.Slash() + "plain.txt", 0);
  ASSERT_TRUE(find.Found());
  EXPECT_EQ(find.SearchRec().Attr, 0);
  EXPECT_EQ(find.SearchRec().Size, 5);
  EXPECT_GT(find.SearchRec().Time, 0);
  EXPECT_FALSE(find.Next());

  TFileFind folder(dir.Slash() + "sub.txt", faDirectory);
  ASSERT_TRUE(folder.Found());
  EXPECT_EQ(folder.SearchRec().Attr, faDirectory);
  TFileFind hidden(dir.Slash() + ".HIDDEN.txt", faHidden);
  ASSERT_TRUE(hidden.Found());
  EXPECT_EQ(hidden.SearchRec().Attr, faHidden);
}

TEST(FindUnitTest, ReadOnlyMeansTheUserMayNotWrite) {
  TempFolder dir;
  dir.File("locked.txt");
  dir.File("open.txt");
  stdfs::permissions(dir.Path(), stdfs::perms::all);
  stdfs::permissions(dir.Path() / "locked.txt",
                     stdfs::perms::owner_read | stdfs::perms::others_read);
  stdfs::permissions(dir.Path() / "open.txt", stdfs::perms::all);
  const auto attributes = [&] {
    std::vector<int> attr;
    for (TFileFind find(dir.Slash() + "*.txt", 0); find.Found(); find.Next())
      attr.push_back(find.SearchRec().Attr);
    return attr == std::vector<int>{faReadOnly, 0};
  };
  if (geteuid() != 0) {
    EXPECT_TRUE(attributes());
    return;
  }
  // The superuser may write to every file, so look as an ordinary user would.
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    const bool ok = setgid(65534) == 0 && setuid(65534) == 0 && attributes();
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(FindUnitTest, BareFolderYieldsAllItsEntriesTheFilterLetsThrough) {
  TempFolder dir;
  dir.File("b");
  dir.File("A.txt");
  dir.File(".dot");
  dir.Folder("Sub");

  TFileFind find(dir.Slash(), faAnyFile);
  EXPECT_EQ(find.Folder(), dir.Slash());
  EXPECT_EQ(Names(dir.Slash(), faAnyFile), (Strings{".", "..", ".dot", "A.txt", "b", "Sub"}));
  EXPECT_EQ(Names(dir.Slash(), faDirectory), (Strings{".", "..", "A.txt", "b", "Sub"}));
  EXPECT_EQ(Names(dir.Slash(), 0), (Strings{"A.txt", "b"}));
  ASSERT_TRUE(find.Found());
  EXPECT_EQ(find.SearchRec().Attr, faDirectory);
  EXPECT_EQ(find.FullPath(), dir.Slash() + ".");
}

TEST(FindUnitTest, FolderWithoutSeparatorYieldsItsOwnEntryNotItsContent) {
  TempFolder dir;
  dir.Folder("Sub");
  dir.File("Sub/inside.txt");
  const std::string path = dir.Slash() + "Sub";

  TFileFind find(path, faDirectory);
  EXPECT_EQ(find.Folder(), dir.Slash());
  ASSERT_TRUE(find.Found());
  EXPECT_EQ(find.SearchRec().Name, "Sub");
  EXPECT_EQ(find.FullPath(), path);
  EXPECT_FALSE(find.Next());
  EXPECT_TRUE(Names(path, 0).empty());
}

TEST(FindUnitTest, EmptyPathListsTheCurrentFolderWithPathsRelativeToIt) {
  TempFolder dir;
  dir.File("here.txt");
  dir.Folder("there");
  const stdfs::path before = stdfs::current_path();
  stdfs::current_path(dir.Path());
  Strings names;
  Strings paths;
  for (TFileFind find("", 0); find.Found(); find.Next()) {
    names.push_back(find.SearchRec().Name);
    paths.push_back(find.FullPath());
  }
  stdfs::current_path(before);
  EXPECT_EQ(names, (Strings{"here.txt"}));
  EXPECT_EQ(paths, (Strings{"here.txt"}));
}

TEST(FindUnitTest, NothingFoundIsNoErrorAndStaysNotFound) {
  TempFolder dir;
  dir.File("a.txt");
  dir.Folder("locked");
  dir.File("locked/inside.txt");
  stdfs::permissions(dir.Path() / "locked", stdfs::perms::none);
  const bool rootReadsAnyway = geteuid() == 0;

  struct Case {
    std::string path;
    bool skip;
  } cases[] = {
      {dir.Slash() + "*.ini", false},
      {dir.Slash() + "missing/*.txt", false},
      {dir.Slash() + "missing/", false},
      {dir.Slash() + "a.txt/*", false},
      {dir.Slash() + "locked/*.txt", rootReadsAnyway},
      {dir.Slash() + std::string("a.txt\0zz", 8), false},
  };
  for (const Case& c : cases) {
    if (c.skip) continue;
    TFileFind find(c.path, faAnyFile);
    EXPECT_FALSE(find.Found()) << c.path;
    EXPECT_FALSE(find.Next()) << c.path;
    EXPECT_FALSE(find.Found()) << c.path;
  }
}

TEST(FindUnitTest, NextPastTheLastEntryKeepsFoundFalse) {
  TempFolder dir;
  dir.File("only.txt");
  TFileFind find(dir.Slash() + "*.txt", 0);
  ASSERT_TRUE(find.Found());
  EXPECT_FALSE(find.Next());
  EXPECT_FALSE(find.Next());
  EXPECT_FALSE(find.Found());
}

}  // namespace
