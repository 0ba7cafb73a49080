/*
 * Checks TFileFind against real folders: which names a path, a wildcard mask and an attribute
 * filter yield, in what order, and what the search record says of them. A test fills a temporary
 * folder, builds a finder on it and walks the matches. The constructor already stands on the first
 * match, so the loops ask Found, read the record and only then call Next. Attributes have separate
 * tests per platform, because Windows stores them as bits while POSIX has them worked out from
 * leading dots, permissions and link targets. Expected lists are compared whole, so order counts
 * as much as content.
 */
#include "fs/FindUnit.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rtl/TextFile.h"
#include "tests/support/Files.h"

namespace {

namespace stdfs = std::filesystem;

// Every name the finder yields, in its order.
std::vector<std::string> Names(const std::string& path, int attr) {
  // A finder without a match never enters the loop, so the result is then an empty list, not an
  // error.
  std::vector<std::string> names;
  for (TFileFind find(path, attr); find.Found(); find.Next())
    names.push_back(find.SearchRec().Name);
  return names;
}

using Strings = std::vector<std::string>;

#ifdef _WIN32
// Adds attribute bits (FILE_ATTRIBUTE_HIDDEN and so on) to an entry.
void AddAttributes(const stdfs::path& path, DWORD attributes) {
  // SetFileAttributesW replaces the whole set, so the old bits are read first and kept by the OR.
  // A failed ASSERT leaves only this helper; the calling test goes on.
  const DWORD old = GetFileAttributesW(path.c_str());
  ASSERT_NE(old, INVALID_FILE_ATTRIBUTES);
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), old | attributes));
}

// The attributes the tests look at: Windows marks new files for backup (the archive bit), which
// says nothing about them.
int Attr(const TFileFind& find) {
  return find.SearchRec().Attr & ~faArchive;
}
#else
// Nothing is masked out here, so a test that expects 0 also shows that no archive bit is reported
// on this platform.
int Attr(const TFileFind& find) {
  return find.SearchRec().Attr;
}
#endif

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
  // With letter case ignored, "a.b.txt" and "a.txt" agree up to the first dot, and then b comes
  // before t. Plain byte order would put both capitals first: A.txt, C.Txt, a.b.txt, b.TXT.
  EXPECT_EQ(names, (Strings{"a.b.txt", "A.txt", "b.TXT", "C.Txt"}));
  EXPECT_EQ(paths.front(), dir.Slash() + "a.b.txt");
  EXPECT_EQ(paths.back(), dir.Slash() + "C.Txt");
}

TEST(FindUnitTest, OnlyTheLongNameMatchesNotTheShortNameWindowsMakesForIt) {
  // A name that is no 8.3 name gets a short one as well ("A.txt~" becomes something like
  // "ATXT~1.TXT"), and Windows matches masks against both.
  qstest::TTempDir dir;
  // Short names keep three characters of the extension, so x.txtold and servers.txt2 can get one
  // that ends in .TXT. The name with blanks must still match, by its long form.
  for (const char* name :
       {"A.txt", "A.txt~", "x.txtold", "servers.txt2", "Long catalogue name.TXT", "b.tx"})
    dir.Put(name);
  EXPECT_EQ(Names(dir.Slash() + "*.txt", faAnyFile), (Strings{"A.txt", "Long catalogue name.TXT"}));
  // A name without wildcards is compared in the same caseless way, and A.txt~ must not slip in
  // through its short name.
  EXPECT_EQ(Names(dir.Slash() + "a.txt", faAnyFile), Strings{"A.txt"});
}

#ifndef _WIN32  // Made sparse with truncate, so that it takes no room.
// A file past 4 GiB: a 32-bit program must still learn its whole size, not fail to ask.
TEST(FindUnitTest, ASizeBeyond4GiBComesWhole) {
  qstest::TTempDir dir;
  const std::string path = dir.Put("huge.bin");
  // The value is 4294967297. Cut to 32 bits it would come out as 1, so a lost upper half shows at
  // once.
  const std::int64_t size = (std::int64_t{1} << 32) + 1;
  ASSERT_EQ(::truncate(path.c_str(), size), 0) << std::strerror(errno);
  TFileFind find(dir.Slash() + "*.bin", faAnyFile);
  ASSERT_TRUE(find.Found());
  EXPECT_EQ(find.SearchRec().Size, size);
}

// A Windows folder cannot hold two names that differ only in letter case.
TEST(FindUnitTest, NamesThatDifferOnlyInCaseComeInByteOrder) {
  qstest::TTempDir dir;
  for (const char* name : {"x.txt", "X.txt", "W.txt", "y.txt"}) dir.Put(name);
  // x.txt and X.txt tie when case is ignored, so their bytes decide: X is 0x58, x is 0x78. Without
  // this second rule their order would depend on how the file system lists the folder.
  EXPECT_EQ(Names(dir.Slash() + "*.TXT", 0), (Strings{"W.txt", "X.txt", "x.txt", "y.txt"}));
}
#endif

TEST(FindUnitTest, WildcardsIgnoreLetterCaseAndCountCharactersNotBytes) {
  // A question mark takes exactly one character and a star any run, even an empty one, so ".txt"
  // fits "*.txt". "*.*" also takes a name without a dot, but "*." does not. The rows with several
  // stars make the matcher go back and try later positions; the long row of a's must fail without
  // trying every split. Bytes that are not UTF-8 count as one character each and stay distinct, so
  // \xFF does not match \xFE.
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
      {"\xFF\xFE", "??", true},  // not UTF-8
      {"\xFF", "\xFE", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TFileFind::MatchesMask(c.name, c.mask), c.matches) << c.name << " ~ " << c.mask;

  // Names beyond ASCII, in UTF-8 on every platform.
  const Case texts[] = {
      {"ÄÖ.txt", "äÖ.TXT", true},   {"ΣЖ", "σж", true},           {"Ⅻ", "ⅻ", true},
      {"Ａ", "ａ", true},           {"Ａ", "a", false},  // width is kept
      {"日本.txt", "??.txt", true}, {"日本.txt", "?.txt", false}, {"日本.txt", "??????.txt", false},
      {"한.txt", "?.TXT", true},
  };
  for (const Case& c : texts) {
    EXPECT_EQ(TFileFind::MatchesMask(c.name, c.mask), c.matches) << c.name << " ~ " << c.mask;
  }
}

#ifdef _WIN32
// The same filter over the attributes Windows keeps itself: hidden, system, read-only, folder.
TEST(FindUnitTest, AttributeMaskLetsHiddenEntriesAndFoldersThrough) {
  qstest::TTempDir dir;
  dir.Put("plain.txt", "12345");
  AddAttributes(dir.Put("hidden.txt"), FILE_ATTRIBUTE_HIDDEN);
  AddAttributes(dir.Put("system.txt"), FILE_ATTRIBUTE_SYSTEM);
  AddAttributes(dir.Put("locked.txt"), FILE_ATTRIBUTE_READONLY);
  dir.Folder("sub.txt");
  AddAttributes(dir.Folder("hiddenfolder.txt"), FILE_ATTRIBUTE_HIDDEN);
  const std::string mask = dir.Slash() + "*.txt";

  // An entry is left out when it is hidden, system or a folder and the filter lacks that bit.
  // Read-only is no such ground, so locked.txt comes even with filter 0. hiddenfolder.txt needs
  // both of its bits: faHidden alone or faDirectory alone leaves it out.
  struct Case {
    int attr;
    Strings names;
  } cases[] = {
      {faAnyFile,
       {"hidden.txt", "hiddenfolder.txt", "locked.txt", "plain.txt", "sub.txt", "system.txt"}},
      {0, {"locked.txt", "plain.txt"}},
      {faReadOnly | faVolumeID | faArchive, {"locked.txt", "plain.txt"}},
      {faSysFile, {"locked.txt", "plain.txt", "system.txt"}},
      {faHidden, {"hidden.txt", "locked.txt", "plain.txt"}},
      {faDirectory, {"locked.txt", "plain.txt", "sub.txt"}},
      {faHidden | faDirectory,
       {"hidden.txt", "hiddenfolder.txt", "locked.txt", "plain.txt", "sub.txt"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Names(mask, c.attr), c.names) << "attr " << c.attr;

  TFileFind find(dir.Slash() + "plain.txt", 0);
  ASSERT_TRUE(find.Found());
  EXPECT_EQ(Attr(find), 0);
  EXPECT_EQ(find.SearchRec().Size, 5);
  EXPECT_GT(find.SearchRec().Time, 0);
  EXPECT_FALSE(find.Next());

  struct AttrCase {
    const char* name;
    int attr;
  } attrs[] = {{"sub.txt", faDirectory},
               {"HIDDENFOLDER.TXT", faHidden | faDirectory},
               {"hidden.txt", faHidden},
               {"system.txt", faSysFile},
               {"locked.txt", faReadOnly}};
  // Looked up one at a time under faAnyFile, so that the filter hides nothing and all the reported
  // bits can be compared. The capitals show that an exact name is found in any letter case.
  for (const AttrCase& c : attrs) {
    TFileFind one(dir.Slash() + c.name, faAnyFile);
    ASSERT_TRUE(one.Found()) << c.name;
    EXPECT_EQ(Attr(one), c.attr) << c.name;
  }
  // Taken away again, so the folder can be removed.
  SetFileAttributesW((dir.Path() / "locked.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The read-only attribute is what stops writing on Windows, for every user.
TEST(FindUnitTest, ReadOnlyMeansTheFileMayNotBeWritten) {
  qstest::TTempDir dir;
  AddAttributes(dir.Put("locked.txt"), FILE_ATTRIBUTE_READONLY);
  dir.Put("open.txt");
  std::vector<int> attr;
  for (TFileFind find(dir.Slash() + "*.txt", 0); find.Found(); find.Next())
    attr.push_back(Attr(find));
  // The values stand in name order, locked.txt before open.txt.
  EXPECT_EQ(attr, (std::vector<int>{faReadOnly, 0}));
  SetFileAttributesW((dir.Path() / "locked.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

#endif

// Names are UTF-8 on every platform: a name with Japanese characters and one with a character
// code page 932 cannot hold (한) are both found, and what the finder gives is a path that reads
// and writes the file.
TEST(FindUnitTest, NamesComeAsUtf8AndTheirPathsReadAndWrite) {
  qstest::TTempDir dir;
  // The names go in as UTF-16 paths, which the standard library turns into the platform's own
  // form. Creating the files thus does not lean on the UTF-8 handling being tested.
  std::ofstream(dir.Path() / u"日本.txt") << "x";
  std::ofstream(dir.Path() / u"\uD55C.txt") << "y";  // 한
  dir.Put("plain.txt");
  // Beyond ASCII the order follows the code points: 日 is U+65E5 and 한 is U+D55C.
  EXPECT_EQ(Names(dir.Slash() + "*.txt", 0), (Strings{"plain.txt", "日本.txt", "한.txt"}));

  const struct {
    const char* mask;
    const char* name;
    const char16_t* wide;  // the same name, to check the file without the layers under test
    const char* bytes;
  } cases[] = {{"日*", "日本.txt", u"日本.txt", "x"}, {"한.TXT", "한.txt", u"\uD55C.txt", "y"}};
  for (const auto& c : cases) {
    TFileFind find(dir.Slash() + c.mask, 0);
    ASSERT_TRUE(find.Found()) << c.name;
    EXPECT_EQ(find.SearchRec().Name, c.name);
    EXPECT_EQ(find.FullPath(), dir.Slash() + c.name);
    EXPECT_EQ(find.SearchRec().Size, 1);
    const rtl::TTextBuffer read = rtl::ReadTextFile(find.FullPath(), 0);
    EXPECT_EQ(std::string(read.Data.get(), read.Size), c.bytes) << c.name;
    // The writer opens the path exactly as the finder gave it. After Commit the new text has
    // replaced the single byte that was there.
    rtl::TTextFileWriter out(find.FullPath(), 0);
    out.Write("[Dest]\r\n");
    out.Commit();
    // Binary mode matters on Windows, where a text stream would turn CR LF into LF and the
    // comparison would fail.
    std::ifstream written(dir.Path() / c.wide, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "[Dest]\r\n") << c.name;
  }
  // Still three entries: writing hit the files that were found, made none under a garbled name and
  // left no temporary file behind.
  EXPECT_EQ(dir.Entries().size(), 3u);
}

#ifdef _WIN32
// A mask that is not UTF-8 names nothing.
TEST(FindUnitTest, AMaskThatIsNotUtf8FindsNothing) {
  qstest::TTempDir dir;
  dir.Put("a.txt");
  // 0x93 cannot begin a UTF-8 character. a.txt is there so that a mask cut down to its star would
  // find something and fail the test.
  EXPECT_FALSE(TFileFind(dir.Slash() + "\x93\xFA*", faAnyFile).Found());
}
#else
TEST(FindUnitTest, AttributeMaskLetsHiddenEntriesAndFoldersThrough) {
  qstest::TTempDir dir;
  dir.Put("plain.txt", "12345");
  dir.Put(".hidden.txt");
  dir.Put("locked.txt");
  stdfs::permissions(dir.Path() / "locked.txt", stdfs::perms::owner_read);
  dir.Folder("sub.txt");
  dir.Folder(".hiddenfolder.txt");
  // A link is judged by its target: this one counts as a folder and needs faDirectory to be
  // listed.
  stdfs::create_directory_symlink(dir.Path() / "sub.txt", dir.Path() / "tofolder.txt");
  // With no target to ask, the link counts as an ordinary file and comes even with filter 0.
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
  // The hidden bit comes from the leading dot alone, and the capitals in the mask do not keep the
  // entry from being found.
  TFileFind hidden(dir.Slash() + ".HIDDEN.txt", faHidden);
  ASSERT_TRUE(hidden.Found());
  EXPECT_EQ(hidden.SearchRec().Attr, faHidden);
}

TEST(FindUnitTest, ReadOnlyMeansTheUserMayNotWrite) {
  qstest::TTempDir dir;
  dir.Put("locked.txt");
  dir.Put("open.txt");
  // The folder is opened to everyone, since the check may run as a user who does not own it.
  stdfs::permissions(dir.Path(), stdfs::perms::all);
  // Read permission for both the owner and others covers the two ways the check can run; nobody
  // gets write permission.
  stdfs::permissions(dir.Path() / "locked.txt",
                     stdfs::perms::owner_read | stdfs::perms::others_read);
  stdfs::permissions(dir.Path() / "open.txt", stdfs::perms::all);
  // Gives a plain bool instead of using EXPECT, so that RunAsNobody can pass the outcome on as 0
  // or 1.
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

#endif

TEST(FindUnitTest, BareFolderYieldsAllItsEntriesTheFilterLetsThrough) {
  qstest::TTempDir dir;
  dir.Put("b");
  dir.Put("A.txt");
  dir.Put(".dot");
#ifdef _WIN32
  // A leading dot hides a file on POSIX (and under Wine), the attribute on Windows.
  AddAttributes(dir.File(".dot"), FILE_ATTRIBUTE_HIDDEN);
#endif
  dir.Folder("Sub");

  TFileFind find(dir.Slash(), faAnyFile);
  EXPECT_EQ(find.Folder(), dir.Slash());
  EXPECT_EQ(Names(dir.Slash(), faAnyFile), (Strings{".", "..", ".dot", "A.txt", "b", "Sub"}));
  // "." and ".." count as folders but not as hidden, although they begin with a dot; .dot is
  // missing because faHidden is not in the filter.
  EXPECT_EQ(Names(dir.Slash(), faDirectory), (Strings{".", "..", "A.txt", "b", "Sub"}));
  EXPECT_EQ(Names(dir.Slash(), 0), (Strings{"A.txt", "b"}));
  ASSERT_TRUE(find.Found());
  // Names builds finders of its own, so this one has not moved and still stands on ".".
  EXPECT_EQ(Attr(find), faDirectory);
  EXPECT_EQ(find.FullPath(), dir.Slash() + ".");
}

TEST(FindUnitTest, FolderWithoutSeparatorYieldsItsOwnEntryNotItsContent) {
  qstest::TTempDir dir;
  dir.Folder("Sub");
  dir.Put("Sub/inside.txt");
  const std::string path = dir.Slash() + "Sub";

  // The path is split at its last separator: what precedes it is the folder to search, and "Sub"
  // is the mask. Only a trailing separator would list the content.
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
  // The current folder belongs to the whole process. It is put back before the checks and before
  // the temporary folder is removed, which Windows refuses for a current folder.
  stdfs::current_path(dir.Path());
  Strings names;
  Strings paths;
  for (TFileFind find("", 0); find.Found(); find.Next()) {
    names.push_back(find.SearchRec().Name);
    paths.push_back(find.FullPath());
  }
  stdfs::current_path(before);
  EXPECT_EQ(names, (Strings{"here.txt"}));
  // An empty path gives an empty folder part, so the full path is the bare name, without "./"
  // before it.
  EXPECT_EQ(paths, (Strings{"here.txt"}));
}

TEST(FindUnitTest, NothingFoundIsNoErrorAndStaysNotFound) {
  qstest::TTempDir dir;
  dir.Put("a.txt");
  dir.Folder("locked");
  dir.Put("locked/inside.txt");
#ifdef _WIN32
  // No permission bits close a folder to its owner on Windows.
  const bool rootReadsAnyway = true;
#else
  stdfs::permissions(dir.Path() / "locked", stdfs::perms::none);
  const bool rootReadsAnyway = geteuid() == 0;
#endif

  // The last path keeps its NUL through the explicit length: five characters, the NUL and "zz"
  // make 8. Cut at the NUL it would name a.txt and wrongly be found. The case with the closed
  // folder is skipped where permissions do not stop the user.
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
  // Calling Next again at the end is allowed and changes nothing.
  EXPECT_FALSE(find.Next());
  EXPECT_FALSE(find.Found());
}

}  // namespace
