// The server catalogue read from its folders, without a window.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "profile/Catalogue.h"
#include "rtl/Cp932.h"
#include "rtl/IoError.h"
#include "rtl/Utf8.h"
#include "tests/support/Files.h"

namespace {

using Lines = std::vector<std::u16string>;

// The tests append file names straight to the result, as in beside + "A.txt", so the separator has
// to be there already. The cast narrows preferred_separator where it is a wide character, as on
// Windows.
std::string Slash(const std::string& folder) {
  return folder + static_cast<char>(std::filesystem::path::preferred_separator);
}

TEST(CatalogueLines, LinesAreSplitAtEveryKindOfBreakAndKeptAsTheyStand) {
  struct Case {
    const char* what;
    // A std::string and not a char pointer, because the NUL case passes an explicit length of 9.
    // Built from the bare literal, its text would stop after b, and nothing behind the NUL would
    // reach the reader.
    std::string bytes;
    // The lines as bytes: the folder beside the program reads them as code page 932, always.
    std::vector<std::string> beside;
    Lines own;  // as the user's own folder reads them
  } cases[] = {
      {"CR LF and an empty line", "x\r\n\r\ny", {"x", "", "y"}, {u"x", u"", u"y"}},
      {"a break at the end", "x\r\n", {"x"}, {u"x"}},
      {"every kind of break", "x\ny\rz\n", {"x", "y", "z"}, {u"x", u"y", u"z"}},
      {"two CRs", "x\r\r", {"x", ""}, {u"x", u""}},
      {"nothing", "", {}, {}},
      {"a lone break", "\n", {""}, {u""}},
      {"a NUL ends the text", std::string("a\r\nb\0c\r\nd", 9), {"a", "b"}, {u"a", u"b"}},
      {"blanks and what looks like a comment",
       " irc \t\r\n#no comment",
       {" irc \t", "#no comment"},
       {u" irc \t", u"#no comment"}},
      {"code page 932",
       "\x93\xFA\x96\x7B.example",
       {"\x93\xFA\x96\x7B.example"},
       {u"日本.example"}},
      {"a byte that does not decode", "bad\x82\xFF", {"bad\x82\xFF"}, {u"bad\xDC82\xDCFF"}},
      {"UTF-8",
       "\xE6\x97\xA5\xE6\x9C\xAC.example",
       {"\xE6\x97\xA5\xE6\x9C\xAC.example"},
       {u"日本.example"}},
      {"UTF-8 with a byte-order mark",
       "\xEF\xBB\xBF\xE6\x97\xA5.example\r\nirc",
       {"\xEF\xBB\xBF\xE6\x97\xA5.example", "irc"},
       {u"日.example", u"irc"}},
      {"ASCII with a byte-order mark",
       "\xEF\xBB\xBFirc.example",
       {"\xEF\xBB\xBFirc.example"},
       {u"irc.example"}},
  };
  // A break ends a line but does not start another: "x\r\r" gives "x" and one empty line, not two,
  // and "\n" alone gives a single empty line. CR followed by LF counts as one break.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Lines beside;
    // The expected bytes go through the lossless decoder, so a byte that does not decode is
    // expected as a kept unit: 82 FF becomes U+DC82 U+DCFF. A byte-order mark stays part of the
    // first line here.
    for (const std::string& line : c.beside) beside.push_back(rtl::DecodeCp932Lossless(line));
    EXPECT_EQ(profile::CatalogueLines(c.bytes, false), beside);
    // With true, UTF-8 is recognised and a byte-order mark dropped, while bytes that are not UTF-8
    // fall back to code page 932, so 93 FA 96 7B still reads as 日本.
    EXPECT_EQ(profile::CatalogueLines(c.bytes, true), c.own);
  }
}

class CatalogueFolders : public testing::Test {
 protected:
  std::string Folder(const std::string& name) { return Slash(dir.Folder(name)); }

  qstest::TTempDir dir;
};

TEST_F(CatalogueFolders, ALaterFolderComesAfterAndReplacesAGroupOfTheSameName) {
  const std::string beside = Folder("beside");
  const std::string own = Folder("own");
  qstest::WriteBytes(beside + "A.txt", "x\r\ny");
  qstest::WriteBytes(beside + "B.txt", "shipped.example");
  qstest::WriteBytes(beside + "C.txt", "z");
  qstest::WriteBytes(own + "B.txt", "mine.example\r\nshared.example");
  qstest::WriteBytes(own + "b2.txt", "shared.example");
  qstest::WriteBytes(own + "c.txt", "lower.example");
  profile::TServerCatalogue catalogue;
  const profile::TCatalogueFolder folders[] = {{beside, false}, {own, true}};
  catalogue.Read(folders);

  ASSERT_TRUE(catalogue.Complete());
  // A replaced group keeps its place; a name differing only in letter case is another group.
  std::vector<std::u16string> names;
  for (const profile::TServerGroup& group : catalogue.Groups()) names.push_back(group.Name);
  // B keeps index 1 although its servers now come from the second folder; b2 and c are new names
  // and go to the end.
  EXPECT_EQ(names, (Lines{u"A", u"B", u"C", u"b2", u"c"}));
  EXPECT_EQ(catalogue.Groups()[1].Servers, (Lines{u"mine.example", u"shared.example"}));
  // shared.example stands in both B (1) and b2 (3), and the first group wins. Letter case is
  // ignored, but a trailing blank is not. shipped.example is gone because its group was replaced,
  // not merged.
  struct Case {
    std::u16string server;
    int group;
  } cases[] = {{u"SHARED.example", 1},  {u"x", 0}, {u"shipped.example", -1}, {u"Lower.Example", 4},
               {u"lower.example ", -1}, {u"", -1}};
  for (const Case& c : cases)
    EXPECT_EQ(catalogue.GroupOf(c.server), c.group) << rtl::Utf16ToUtf8(c.server);
}

TEST_F(CatalogueFolders, AnEntryThatIsNotAReadableFileStopsTheReadingThere) {
  const std::string beside = Folder("beside");
  const std::string own = Folder("own");
  qstest::WriteBytes(beside + "A.txt", "x");
  qstest::WriteBytes(beside + "B.txt", "y");
  qstest::WriteBytes(own + "A.txt", "mine");
  // A folder with a matching name fails to read as a file for any user, whereas removed
  // permissions would not stop root.
  std::filesystem::create_directory(own + "B.txt");
  qstest::WriteBytes(own + "C.txt", "z");
  profile::TServerCatalogue catalogue;
  const profile::TCatalogueFolder folders[] = {
      {beside, false}, {own, true}, {Folder("missing"), true}};
  EXPECT_THROW(catalogue.Read(folders), rtl::EInOutError);

  EXPECT_FALSE(catalogue.Complete());
  // The failing file's group is there without servers, even where it replaces one.
  ASSERT_EQ(catalogue.Groups().size(), 2u);
  // The second folder's A had replaced the first before its B failed. C comes after the failure,
  // so there are two groups and not three.
  EXPECT_EQ(catalogue.Groups()[0].Servers, Lines{u"mine"});
  EXPECT_EQ(catalogue.Groups()[1].Name, u"B");
  EXPECT_TRUE(catalogue.Groups()[1].Servers.empty());
}

TEST_F(CatalogueFolders, MissingFoldersGiveNoGroups) {
  profile::TServerCatalogue catalogue;
  const profile::TCatalogueFolder folders[] = {{Slash(dir.File("none")), false}};
  catalogue.Read(folders);
  // A folder that does not exist is no error and leaves the catalogue complete, unlike an entry
  // that is there but cannot be read.
  EXPECT_TRUE(catalogue.Complete());
  EXPECT_TRUE(catalogue.Groups().empty());
  EXPECT_EQ(catalogue.GroupOf(u"irc"), -1);
}

}  // namespace
