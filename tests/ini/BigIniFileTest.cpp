// Loading, writing back and the life of a document bound to a file.
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "ini/BigIni.h"
#include "rtl/FileOps.h"
#include "rtl/HookOverride.h"
#include "rtl/IoError.h"
#include "tests/support/Dump.h"
#include "tests/support/Files.h"

namespace {

using ini::TBigIniFile;
using qstest::ReadBytes;
using qstest::TTempDir;
using qstest::WriteBytes;

using TLines = std::vector<std::string>;
using qstest::Dump;

// GoogleTest builds a new fixture for every test, so each starts with an empty folder of its own.
// The folder outlives the documents made in the test body, which may still write to it when they
// are destroyed.
class BigIniFile : public ::testing::Test {
 protected:
  std::string Path() const { return dir_.File("test.ini"); }
  // Returns a pointer so that a test can choose with reset when the destructor, and with it the
  // write-back, runs.
  std::unique_ptr<TBigIniFile> Load(std::string_view bytes) {
    WriteBytes(Path(), bytes);
    return std::make_unique<TBigIniFile>(Path());
  }
  TTempDir dir_;
};

TEST_F(BigIniFile, ANewFileHoldsExactlyTheWrittenSection) {
  {
    // The file does not exist yet, which counts as an empty document. Nothing calls Commit here:
    // the destructor at the closing brace writes the file.
    TBigIniFile file(Path());
    EXPECT_EQ(file.Sections.Count(), 0);
    file.WriteInteger("Dest", "Port", 6667);
  }
  EXPECT_EQ(ReadBytes(Path()), "[Dest]\r\nPort=6667\r\n\r\n");
}

TEST_F(BigIniFile, WritesTheChannelFileInItsFixedLayout) {
  {
    TBigIniFile file(Path());
    file.WriteString("Dest", "Name", "Sample Network");
    file.WriteString("Dest", "Server", "server1");
    file.WriteInteger("Dest", "Port", 6667);
    file.WriteBool("Dest", "UseUTF8", false);
    file.WriteInteger("Channels", "Count", 2);
    file.WriteString("Channels", "Name.1", "#lobby");
    file.WriteBool("Channels", "AutoConnect.1", true);
    file.WriteString("Channels", "Name.2", "#help");
    file.WriteBool("Channels", "AutoConnect.2", false);
    file.WriteString("Start", "Channel", "#lobby");
    file.WriteString("Start", "Message", "\x82\xE6\x82\xA4\x82\xB1\x82\xBB");
    // Commit writes at once and clears Modified, so the destructor finds nothing left to write.
    file.Commit();
    EXPECT_FALSE(file.Modified);
  }
  const std::string expected =
      "[Dest]\r\nName=Sample Network\r\nServer=server1\r\nPort=6667\r\nUseUTF8=0\r\n\r\n"
      "[Channels]\r\nCount=2\r\nName.1=#lobby\r\nAutoConnect.1=1\r\nName.2=#help\r\n"
      "AutoConnect.2=0\r\n\r\n"
      "[Start]\r\nChannel=#lobby\r\nMessage=\x82\xE6\x82\xA4\x82\xB1\x82\xBB\r\n\r\n";
  // Guards the expected text itself: a slip in the escapes above would change its length.
  EXPECT_EQ(expected.size(), 200u);
  EXPECT_EQ(ReadBytes(Path()), expected);
}

TEST_F(BigIniFile, LeavesTheFileUntouchedUnlessALineChanges) {
  const std::string bytes = "[Dest]\r\nPort=6667\r\nName=x\r\n\r\n";
  WriteBytes(Path(), bytes);
  // Gives the file an older time, so that a rewrite shows as a changed stamp. The last check of
  // this test relies on the second AgeFile call setting the same time as this one.
  qstest::AgeFile(Path());
  const long long stamp = qstest::MTime(Path());
  {
    TBigIniFile file(Path());
    EXPECT_EQ(file.ReadString("dest", "PORT", ""), "6667");
  }
  {
    TBigIniFile file(Path());
    file.WriteInteger("Dest", "Port", 6667);
    // The section is found in any letter case and its header keeps its spelling, but the key takes
    // the new one: "Name=x" becomes "name=x".
    file.WriteString("DEST", "name", "x");  // same key in another case: a change
    EXPECT_TRUE(file.Modified);
    file.WriteString("Dest", "name", "x");
  }
  EXPECT_EQ(ReadBytes(Path()), "[Dest]\r\nPort=6667\r\nname=x\r\n\r\n");
  EXPECT_NE(qstest::MTime(Path()), stamp);

  qstest::AgeFile(Path());
  {
    TBigIniFile file(Path());
    // Both lines already read exactly like this, so Modified stays false and the destructor leaves
    // the file alone.
    file.WriteInteger("Dest", "Port", 6667);
    file.WriteString("Dest", "name", "x");
    EXPECT_FALSE(file.Modified);
  }
  EXPECT_EQ(qstest::MTime(Path()), stamp);
}

TEST_F(BigIniFile, LoadingDropsWhatPrecedesTheFirstHeaderEmptyLinesAndLaterDuplicates) {
  // "x=1" stands before any header and is dropped. [a] is the same section as [A], so it goes
  // together with its k=2, and [B] counts although no line end follows it.
  auto file = Load("x=1\r\n\r\n[A]\r\nk=1\r\n[a]\r\nk=2\r\n[B]");
  EXPECT_EQ(Dump(*file), (TLines{"[A]", "k=1", "[B]"}));
  EXPECT_FALSE(file->Modified);
  file->WriteString("A", "k", "9");
  file.reset();
  // [B] has no lines, so it is in the document but not in the written file.
  EXPECT_EQ(ReadBytes(Path()), "[A]\r\nk=9\r\n\r\n");
}

// One input and the document expected from it, headers and lines in order. Cases that only compare
// two ways of reading leave the document empty.
struct TLoadCase {
  const char* name;
  std::string bytes;
  TLines document;
};

std::vector<TLoadCase> LoadCases() {
  // A header must begin with [ and end with ] as its very last byte, so "[Dest] " is an ordinary
  // line. A lone CR vanishes: "k=a\rb" is read as "k=ab". Byte 26 stops the whole input only at
  // the start of a line; further in, it drops the rest of that line, and "j=2" on the next is
  // still read. The NUL case needs its explicit lengths, or the strings would end at the first
  // NUL.
  return {
      {"a header with a blank after or before it is an ordinary line",
       "[S]\r\n[Dest] \r\n [Dest]\r\n",
       {"[S]", "[Dest] ", " [Dest]"}},
      {"blanks inside the brackets belong to the name; [] is a name too",
       "[ a b ]\r\nk=1\r\n[]\r\nx\r\n",
       {"[ a b ]", "k=1", "[]", "x"}},
      {"a last line without a line end", "[S]\r\nk=v", {"[S]", "k=v"}},
      {"lines keep blanks, comments and lines without =",
       "[S]\r\n  k = v  \r\n;c=1\r\nword\r\n",
       {"[S]", "  k = v  ", ";c=1", "word"}},
      {"LF and lone CR", "[S]\nk=a\rb\n", {"[S]", "k=ab"}},
      {"byte 26 ends the input at a line start", "[S]\r\nk=1\r\n\x1a\r\n[T]\r\n", {"[S]", "k=1"}},
      {"byte 26 inside a line cuts the line",
       "[S]\r\nk=1\x1a[T]\r\nj=2\r\n",
       {"[S]", "k=1", "j=2"}},
      {"trail bytes 5B 5C 5D in names, keys and values",
       "[\x83\x5C\x83\x5D]\r\n\x81\x5B=\x83\x5D\x83\x5C\r\n[\x83\x5D]\r\n",
       {"[\x83\x5C\x83\x5D]", "\x81\x5B=\x83\x5D\x83\x5C", "[\x83\x5D]"}},
      {"the last byte decides a header, even as a trail byte",
       "[S]\r\n[\x83\x5D\r\n",
       {"[S]", "[\x83]"}},
      {"a lone lead byte before the line end and at the end of the file",
       "[S]\r\nk=\x83\r\nj=\x83",
       {"[S]", "k=\x83", "j=\x83"}},
      {"NUL bytes",
       std::string("[S\0]\r\nk=\0\r\n", 11),
       {std::string("[S\0]", 4), std::string("k=\0", 3)}},
  };
}

TEST_F(BigIniFile, ReadsHeadersAndLinesByteForByte) {
  for (const auto& c : LoadCases()) {
    // Each round overwrites test.ini. The previous document is gone by then and, being unmodified,
    // has written nothing.
    auto file = Load(c.bytes);
    EXPECT_EQ(Dump(*file), c.document) << c.name;
  }
}

// What every reader of a document answers: the exported lines, then per section its lines, its
// key names and, for each of those keys spelled as listed and in capitals and for a missing
// key, ReadString, ReadValue and HasKey.
TLines Readings(TBigIniFile& file) {
  rtl::TStringList exported;
  file.ExportLines(exported);
  TLines out;
  for (int i = 0; i < exported.Count(); ++i) out.push_back(exported.Strings(i));
  file.ClearTargetFirst = true;
  for (int s = 0; s < file.Sections.Count(); ++s) {
    const std::string section(file.Sections.Strings(s));
    rtl::TStringList lines, keys;
    file.ReadSectionLines(section, lines);
    file.ReadKeyNames(section, keys);
    out.push_back("section " + section + ": " + std::to_string(lines.Count()) + " lines");
    for (int i = 0; i < lines.Count(); ++i) out.push_back(lines.Strings(i));
    // Goes one step past the last key on purpose: the extra round asks for "missing", so the
    // defaults are compared as well.
    for (int i = 0; i <= keys.Count(); ++i) {
      std::string key = i < keys.Count() ? keys.Strings(i) : "missing";
      std::string capitals = key;
      for (char& c : capitals)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      for (const std::string& spelling : {key, capitals}) {
        // The default "(none)" tells a key that is not found from one with an empty value.
        out.push_back(spelling + " -> " + file.ReadString(section, spelling, "(none)") + " / " +
                      file.ReadValue(section, spelling, "(none)") + " / " +
                      (file.HasKey(section, spelling) ? "has" : "lacks"));
      }
    }
  }
  return out;
}

TEST_F(BigIniFile, ASectionReadsTheSameBeforeAndAfterItsLineListIsMade) {
  // A loaded section is read from the file's packed bytes until something asks for its line
  // list; the readers must not tell the two apart.
  std::vector<TLoadCase> cases = LoadCases();
  std::string big = "[Big]\r\n";
  for (int i = 0; i < 60; ++i)
    big += "Name." + std::to_string(i) + "=#c" + std::to_string(i) + "\r\n";
  cases.push_back({"a section longer than a line-by-line search takes", big + "[S]\r\nk=1", {}});
  // k stands twice with different values, so both ways of searching must settle on the same line.
  // "x" has no key at all, and "=e" has an empty one.
  cases.push_back({"keys twice and in two cases",
                   "[S]\r\nk=1\r\nK=2\r\n\x83\x60=a\r\n\x83\x81=b\r\nx\r\n=e\r\n",
                   {}});
  cases.push_back({"sections without lines between others", "[A]\r\n[B]\r\nk=1\r\n[C]", {}});
  for (const auto& c : cases) {
    for (const bool trim : {false, true}) {
      WriteBytes(Path(), c.bytes);
      // A document bound to no file lets the options be set before AppendFromFile reads the bytes.
      // With a path, the constructor would load before they took effect.
      TBigIniFile packed(""), made("");
      for (TBigIniFile* file : {&packed, &made}) {
        file->TrimAroundEquals = file->StripQuotes = file->TrimTrailing = trim;
        file->AppendFromFile(Path());
      }
      // Called only for its effect: it makes the line list of every section in this document,
      // while the other is still packed when its readings begin.
      for (int s = 0; s < made.Sections.Count(); ++s) made.Sections.LinesAt(s);
      EXPECT_EQ(Readings(packed), Readings(made)) << c.name << (trim ? ", trimmed" : "");
    }
  }
}

TEST_F(BigIniFile, WritesBackWhatItReadInTheNormalisedLayout) {
  // Every line kept as read, each section closed by an empty line, CR LF throughout.
  const std::string bytes =
      "[\x83\x5C\x83\x74\x83\x67]\n\x83\x5C=\x81\x5B\n;comment\nword\n"
      "[\x83\x5D]\r\n k = v \r\n[Empty]\r\n";
  // Sizes below the length of a line force the text to be split between buffers; the bytes on disk
  // must not depend on it.
  for (const int bufferSize : {0, 1, 5, 28672}) {
    WriteBytes(Path(), bytes);
    {
      TBigIniFile file(Path());
      file.TextBufferSize = bufferSize;
      // Set by hand, since nothing was changed and the destructor would otherwise not write. The
      // buffer size only has to be in place before that.
      file.Modified = true;
    }
    EXPECT_EQ(ReadBytes(Path()),
              "[\x83\x5C\x83\x74\x83\x67]\r\n\x83\x5C=\x81\x5B\r\n;comment\r\nword\r\n\r\n"
              "[\x83\x5D]\r\n k = v \r\n\r\n")
        << bufferSize;
  }
}

TEST_F(BigIniFile, ADocumentWithoutLinesWritesAnEmptyFile) {
  auto file = Load("[A]\r\nk=1\r\n[B]\r\n");
  // This takes the last line of [A], and [B] never had one. With no section to write, Commit must
  // empty the file, not leave the old text.
  file->RemoveKey("A", "k");
  file->Commit();
  EXPECT_EQ(ReadBytes(Path()), "");
}

// The option is a pointer to a member, so each row can name the one flag it switches on. The
// result is a list because some options remove the line altogether.
struct TOptionCase {
  const char* name;
  bool TBigIniFile::*option;
  std::string line;
  TLines lines;
};

TEST_F(BigIniFile, LoadingOptionsReshapeLines) {
  // Trimming removes blanks and tabs on both sides of the first = only: "a = b = c" becomes "a=b =
  // c". In "  = x" the blanks before the sign go, but with no key in front of it those after it
  // stay. Quotes come off only as a matching pair around the value of a line that has a key.
  const TOptionCase cases[] = {
      {"trim: blanks and tabs around =", &TBigIniFile::TrimAroundEquals, "a \t= \tb", {"a=b"}},
      {"trim: blanks after an = that ends up first stay",
       &TBigIniFile::TrimAroundEquals,
       "  = x",
       {"= x"}},
      {"trim: only the first =", &TBigIniFile::TrimAroundEquals, "a = b = c", {"a=b = c"}},
      {"trim: a line without =", &TBigIniFile::TrimAroundEquals, " a b ", {" a b "}},
      {"trim: lead byte before the blanks", &TBigIniFile::TrimAroundEquals, "\x83 = x", {"\x83=x"}},
      {"quotes: double", &TBigIniFile::StripQuotes, "k=\"abc\"", {"k=abc"}},
      {"quotes: single", &TBigIniFile::StripQuotes, "k='x'", {"k=x"}},
      {"quotes: a quote alone stays", &TBigIniFile::StripQuotes, "k=\"", {"k=\""}},
      {"quotes: mixed pair stays", &TBigIniFile::StripQuotes, "k=\"x'", {"k=\"x'"}},
      {"quotes: empty pair", &TBigIniFile::StripQuotes, "k=\"\"", {"k="}},
      {"quotes: no key", &TBigIniFile::StripQuotes, "=\"x\"", {"=\"x\""}},
      {"trailing: control bytes and blanks go",
       &TBigIniFile::TrimTrailing,
       std::string("k=v \t\x01\0", 8),
       {"k=v"}},
      {"trailing: a line of blanks stays, empty", &TBigIniFile::TrimTrailing, "  ", {""}},
      {"key lines only: a word goes", &TBigIniFile::KeyLinesOnly, "word", {}},
      {"key lines only: a key line stays", &TBigIniFile::KeyLinesOnly, "k=v", {"k=v"}},
      {"drop comments", &TBigIniFile::DropComments, ";k=v", {}},
  };
  for (const auto& c : cases) {
    WriteBytes(Path(), "[S]\r\n" + c.line + "\r\n");
    TBigIniFile file("");
    file.*c.option = true;
    file.AppendFromFile(Path());
    TLines expected{"[S]"};
    // A line emptied by trimming still adds an empty string here, while a dropped line adds
    // nothing, which leaves just the header.
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(Dump(file), expected) << c.name;
  }
}

TEST_F(BigIniFile, TrimTrailingDoesNotMakeAHeaderOfALineWithATrailingBlank) {
  WriteBytes(Path(), "[S]\r\n[T] \r\n");
  TBigIniFile file("");
  file.TrimTrailing = true;
  file.AppendFromFile(Path());
  EXPECT_EQ(Dump(file), (TLines{"[S]", "[T]"}));
  // The dump looks the same for a header and for a line reading "[T]", so only this check tells
  // them apart. Headers are recognised before trimming; the blank made this an ordinary line of
  // [S].
  EXPECT_FALSE(file.HasSection("T"));
}

TEST_F(BigIniFile, ModifiedFollowsItsTable) {
  auto file = Load("[A]\r\nk=1\r\n[a]\r\n");
  EXPECT_FALSE(file->Modified) << "a load through the constructor discards duplicates silently";
  // The document already holds [A], so both headers in the file are now duplicates. Unlike the
  // constructor's load, dropping them counts as a change.
  file->AppendFromFile(Path());
  EXPECT_TRUE(file->Modified) << "appending discarded the duplicates";
  file->Modified = false;
  file->ReadString("A", "k", "");
  file->RemoveKey("A", "missing");
  // Clear empties the document without marking it, so the destructor would not empty the file on
  // disk because of it.
  file->Clear();
  EXPECT_FALSE(file->Modified);

  rtl::TStringList source;
  for (const char* line : {"[X]", "k=1"}) source.Add(line);
  file->ImportLines(source);
  EXPECT_FALSE(file->Modified);
  // [x] repeats [X] in another case. Dropping it is what marks the document; the import before,
  // without duplicates, did not.
  source.Add("[x]");
  file->ImportLines(source);
  EXPECT_TRUE(file->Modified);

  file->Modified = false;
  file->RemoveSection("missing");
  EXPECT_FALSE(file->Modified);
  file->RemoveSection("X");
  EXPECT_TRUE(file->Modified);
}

TEST_F(BigIniFile, SetFileNameWritesTheOldFileBeforeLoadingTheNew) {
  const std::string second = dir_.File("second.ini");
  WriteBytes(second, "[B]\r\nj=2\r\n");
  TBigIniFile file(Path());
  file.WriteString("A", "k", "1");
  // The pending change goes to the old name first, then the content is replaced by that of the new
  // file. In the other order k=1 would be lost or end up in second.ini.
  file.SetFileName(second);
  EXPECT_EQ(ReadBytes(Path()), "[A]\r\nk=1\r\n\r\n");
  EXPECT_EQ(Dump(file), (TLines{"[B]", "j=2"}));
  EXPECT_FALSE(file.Modified);
  EXPECT_EQ(file.FileName(), second);
}

TEST_F(BigIniFile, AnEmptyNameOrAFolderLoadsNothingAndWritesNothing) {
  TBigIniFile file("");
  file.WriteString("A", "k", "1");
  // With no name there is nowhere to write, yet the change counts as dealt with and Modified is
  // cleared.
  file.WriteBack();
  EXPECT_FALSE(file.Modified);
  file.SetFileName(dir_.Path().string());
  // Also shows that the section written above is gone: taking a new name starts from an empty
  // document even when nothing can be loaded.
  EXPECT_EQ(file.Sections.Count(), 0);
}

#ifdef _WIN32
// A file that another program holds open without letting others read.
TEST_F(BigIniFile, AFileThatCannotBeReadIsAnError) {
  WriteBytes(Path(), "[A]\r\n");
  // Share mode 0 makes every other attempt to open the file fail until this handle is closed.
  const HANDLE held = CreateFileW(std::filesystem::path(Path()).c_str(), GENERIC_READ, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  try {
    TBigIniFile file(Path());
    ADD_FAILURE() << "read a file held open without share-read";
  } catch (const rtl::EInOutError& error) {
    // Does not stop the test on a mismatch, so CloseHandle below is still reached; Windows could
    // not remove the folder while the handle is open.
    EXPECT_EQ(error.ErrorCode, ERROR_SHARING_VIOLATION);
  }
  CloseHandle(held);
}
#else
TEST_F(BigIniFile, AFileThatCannotBeReadIsAnError) {
  WriteBytes(Path(), "[A]\r\n");
  // Opens the way to the file. Otherwise the other user could be refused at the folder, with the
  // same error, and the file's own permissions would go untested.
  std::filesystem::permissions(dir_.Path(), std::filesystem::perms::all);
  ::chmod(Path().c_str(), 0);
  // Root reads files whatever their permissions, hence the ordinary user. The result is 0 for the
  // expected error, 1 if the file was read and 2 for any other error code.
  const int result = qstest::RunAsNobody([&] {
    try {
      TBigIniFile file(Path());
      return 1;
    } catch (const rtl::EInOutError& error) {
      return error.ErrorCode == EACCES ? 0 : 2;
    }
  });
  EXPECT_EQ(result, 0);
}
#endif

TEST_F(BigIniFile, ExportAndImportLinesRoundTrip) {
  auto file = Load("[A]\r\nk=1\r\n;c\r\n[Empty]\r\n[B]\r\nj=2\r\n");
  rtl::TStringList lines;
  lines.Add("kept");
  file->ExportLines(lines);
  TLines texts;
  for (int i = 0; i < lines.Count(); ++i) texts.push_back(lines.Strings(i));
  // Exporting adds to the list, so "kept" stays in front. An empty line closes each section, and
  // [Empty], having no lines, is left out just as in a written file.
  EXPECT_EQ(texts, (TLines{"kept", "[A]", "k=1", ";c", "", "[B]", "j=2", ""}));

  TBigIniFile copy("");
  copy.ImportLines(lines);
  // "kept" precedes the first header and is dropped like the same kind of line in a file; so are
  // the empty lines.
  EXPECT_EQ(Dump(copy), (TLines{"[A]", "k=1", ";c", "[B]", "j=2"}));
}

// The calls in force, except that the rename of a write-back fails (as a rename across file
// systems does: EXDEV, ERROR_NOT_SAME_DEVICE), which no save answers by rewriting in place.
rtl::TFileOps RefusingRename() {
  static rtl::TFileOps real;
  real = rtl::FileOps();
  // Only Rename is replaced in the copy, so the rest of a save runs for real up to that step. The
  // replacement reports failure by returning the error code.
  rtl::TFileOps ops = real;
#ifdef _WIN32
  ops.Rename = [](const wchar_t*, const wchar_t*) {
    return static_cast<int>(ERROR_NOT_SAME_DEVICE);
  };
#else
  ops.Rename = [](const char*, const char*) { return EXDEV; };
#endif
  return ops;
}

using TOpsOverride = rtl::THookOverride<rtl::TFileOps>;

TEST_F(BigIniFile, AFailedCommitKeepsTheFileAndModifiedAndTheDestructorDoesNotRetry) {
  const std::string bytes = "[Dest]\r\nPort=1\r\n\r\n";
  {
    auto file = Load(bytes);
    file->WriteInteger("Dest", "Port", 2);
    {
      // The refusal lasts only to the closing brace, where the calls in force before are put back.
      const TOpsOverride refuse(rtl::SetFileOps, RefusingRename());
      EXPECT_THROW(file->Commit(), rtl::EInOutError);
    }
    EXPECT_TRUE(file->Modified);
    EXPECT_EQ(ReadBytes(Path()), bytes);
    // The failed save must also clear away its temporary file, so test.ini is the only entry.
    EXPECT_EQ(dir_.Entries(), TLines{"test.ini"});
  }
  // The destructor ran at the brace above with Modified still true and renaming possible again,
  // and still wrote nothing.
  EXPECT_EQ(ReadBytes(Path()), bytes) << "the caller already had the error";

  {
    auto file = Load(bytes);
    file->WriteInteger("Dest", "Port", 3);
    {
      const TOpsOverride refuse(rtl::SetFileOps, RefusingRename());
      EXPECT_THROW(file->Commit(), rtl::EInOutError);
    }
    // The same change now goes through, and this success lets the destructor write again: Port=4
    // is never committed by hand and still reaches the file.
    file->Commit();
    file->WriteInteger("Dest", "Port", 4);
  }
  EXPECT_EQ(ReadBytes(Path()), "[Dest]\r\nPort=4\r\n\r\n") << "a later success re-arms";
}

TEST_F(BigIniFile, AFailureInTheDestructorIsReportedNotThrown) {
  std::string reported;
  {
    auto file = Load("[Dest]\r\nPort=1\r\n");
    file->WriteInteger("Dest", "Port", 2);
    file->OnDestroyError = [&](const std::exception& error) { reported = error.what(); };
    const TOpsOverride refuse(rtl::SetFileOps, RefusingRename());
    // Destroyed by hand while renaming is still refused. Left to the closing brace, the override
    // would go first, as it was made last, and the save would succeed.
    file.reset();
  }
  // The message must name the file, since whoever gets the report has no other hint of which
  // document was lost.
  EXPECT_NE(reported.find(Path()), std::string::npos);
  EXPECT_EQ(ReadBytes(Path()), "[Dest]\r\nPort=1\r\n");

  // Unset, the report goes to standard error.
  ::testing::internal::CaptureStderr();
  {
    auto file = Load("[Dest]\r\nPort=1\r\n");
    file->WriteInteger("Dest", "Port", 2);
    const TOpsOverride refuse(rtl::SetFileOps, RefusingRename());
    file.reset();
  }
  EXPECT_NE(::testing::internal::GetCapturedStderr().find(Path()), std::string::npos);
}

TEST_F(BigIniFile, HostileBytesLoadWithoutHarm) {
  struct TCase {
    const char* name;
    std::string bytes;
    int sections;
  };
  // Each round repeats [S] with another value. Only the first may stay, so the document ends up
  // with the single line k=0.
  std::string duplicates;
  for (int i = 0; i < 5000; ++i) duplicates += "[S]\r\nk=" + std::to_string(i) + "\r\n";
  std::string emptyLines(2 * 1000000, '\n');
  emptyLines += "[S]\nk=v\n";
  // These inputs are about size and odd bytes, so only the number of sections is checked. The row
  // of [ has no closing bracket, byte 26 ends the input at once, and the NUL bytes stand before
  // any header, so all three give no section.
  const TCase cases[] = {
      {"one long line", "[S]\r\nk=" + std::string(8 << 20, 'x'), 1},
      {"no line ends at all", std::string(1 << 20, '['), 0},
      {"only byte 26", std::string(1000, '\x1a'), 0},
      {"a million empty lines", emptyLines, 1},
      {"thousands of duplicate sections", duplicates, 1},
      {"lead bytes before CR and LF and at the end", "[\x83]\r\n\x83\r\x83\n\x83", 1},
      {"NUL bytes only", std::string(4096, '\0'), 0},
  };
  for (const auto& c : cases) {
    auto file = Load(c.bytes);
    EXPECT_EQ(file->Sections.Count(), c.sections) << c.name;
  }
  auto file = Load(duplicates);
  // Section and key are asked for in the other letter case, and the first of the duplicates
  // answers.
  EXPECT_EQ(file->ReadString("s", "K", ""), "0");
  EXPECT_EQ(file->Sections.LinesAt(0).Count(), 1);
}

}  // namespace
