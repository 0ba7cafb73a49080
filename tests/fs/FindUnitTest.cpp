#include "fs/FindUnit.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/Files.h"

namespace {

namespace stdfs = std::filesystem;

// Every name the finder yields, in its order.
std::vector<std::string> Names(const std::string& path, int attr) {
  std::vector<std::string> names;
  for (TFileFind find(path, attr); find.Found(); find.Next())
    names.push_back(find.SearchRec().Name);
  return names;
}

using Strings = std::vector<std::string>;

TEST(FindUnitTest, MaskAfterFolderYieldsMatchesInCaselessOrderWithFullPaths) {
  qstest::TTempDir dir;
  for (const char* name : {"b.TXT", "A.txt", "a.b.txt", "c.txt.bak", "notes", "C.Txt"})
    dir.Put(name);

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
  qstest::TTempDir dir;
  for (const char* name : {"x.txt", "X.txt", "W.txt", "y.txt"}) dir.Put(name);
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
  qstest::TTempDir dir;
  dir.Put("plain.txt", "12345");
  dir.Put(".hidden.txt");
  dir.Put("locked.txt");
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
  qstest::TTempDir dir;
  dir.Put("locked.txt");
  dir.Put("open.txt");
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
  EXPECT_EQ(qstest::RunAsNobody([&] { return attributes() ? 0 : 1; }), 0);
}

TEST(FindUnitTest, BareFolderYieldsAllItsEntriesTheFilterLetsThrough) {
  qstest::TTempDir dir;
  dir.Put("b");
  dir.Put("A.txt");
  dir.Put(".dot");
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
  qstest::TTempDir dir;
  dir.Folder("Sub");
  dir.Put("Sub/inside.txt");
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
  qstest::TTempDir dir;
  dir.Put("here.txt");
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
  qstest::TTempDir dir;
  dir.Put("a.txt");
  dir.Folder("locked");
  dir.Put("locked/inside.txt");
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
  qstest::TTempDir dir;
  dir.Put("only.txt");
  TFileFind find(dir.Slash() + "*.txt", 0);
  ASSERT_TRUE(find.Found());
  EXPECT_FALSE(find.Next());
  EXPECT_FALSE(find.Next());
  EXPECT_FALSE(find.Found());
}

}  // namespace
