// Reading and changing values, listings and the two remembered positions.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ini/BigIni.h"
#include "tests/support/Dump.h"
#include "tests/support/Files.h"

namespace {

using ini::TBigIniFile;
using TLines = std::vector<std::string>;
using qstest::Dump;

TLines Texts(const rtl::TStringList& list) {
  TLines texts;
  for (int i = 0; i < list.Count(); ++i) texts.push_back(list.Strings(i));
  return texts;
}

// A document built in memory from lines, with no file behind it.
std::unique_ptr<TBigIniFile> Doc(std::initializer_list<const char*> lines) {
  auto file = std::make_unique<TBigIniFile>("");
  rtl::TStringList source;
  for (const char* line : lines) source.Add(line);
  file->ImportLines(source);
  return file;
}

// A key is whatever stands before the first equals sign, blanks included, so "Port = 1" is the key
// "Port " with the value " 1" and does not compete with PORT. The default comes back only when the
// section or key is missing: "Empty=" gives an empty string. Where a key stands twice, the first
// line wins.
TEST(BigIniValues, ReadStringFindsKeysWhateverTheirCase) {
  auto file = Doc({"[DEST]", "PORT=6667", "Empty=", "Dup=1", "dup=2", "Port = 1"});
  EXPECT_EQ(file->ReadString("Dest", "Port", "d"), "6667");
  EXPECT_EQ(file->ReadString("Dest", "Empty", "d"), "");
  EXPECT_EQ(file->ReadString("Dest", "Missing", "d"), "d");
  EXPECT_EQ(file->ReadString("Missing", "Port", "d"), "d");
  EXPECT_EQ(file->ReadString("Dest", "DUP", "d"), "1");
  EXPECT_EQ(file->ReadString("Dest", "Port ", "d"), " 1");
  EXPECT_EQ(file->ReadValue("Dest", "dup", "d"), "1");
  EXPECT_EQ(file->ReadValue("Dest", "Missing", "d"), "d");
}

// Names are compared as decoded characters, not bytes. The section name, a key and a value here
// have the trail bytes 5C, 5D and 5B, which in ASCII are a backslash and the two brackets, and
// none of them may be taken for one.
TEST(BigIniValues, ReadStringComparesCodePage932NamesByCharacter) {
  auto file = Doc({"[\x83\x5C\x83\x74\x83\x67]", "\x87\x54=one", "\x83\x41=a", "\x82\x60=A",
                   "\x83\x5D=\x83\x5C\x81\x5B"});
  const char* const section = "\x83\x5C\x83\x74\x83\x67";
  EXPECT_EQ(file->ReadString(section, "\xFA\x4A", ""), "one");
  // The stored key 83 41 and the sought 83 61 differ only in a trail byte that reads as "A" and
  // "a" in ASCII. Folding case byte by byte would wrongly return "a" here.
  EXPECT_EQ(file->ReadString(section, "\x83\x61", "none"), "none");
  EXPECT_EQ(file->ReadString(section, "\x82\x81", ""), "A");
  EXPECT_EQ(file->ReadString(section, "\x83\x5D", ""), "\x83\x5C\x81\x5B");
}

// A write replaces the first line that a read would find, so "Port=2" stays as it was, still
// hidden behind the new "Port=3". A new key goes after the last line of its own section, ahead of
// [Start], and a missing section is created at the end of the document.
TEST(BigIniValues, WriteStringChangesTheFirstLineOfAKeyOrAppends) {
  auto file = Doc({"[Dest]", "Port=1", "Port=2", "[Start]", "x=1"});
  EXPECT_EQ(file->ReadInteger("Dest", "Port", 0), 1);
  file->WriteInteger("Dest", "Port", 3);
  file->WriteString("Dest", "New", "v");
  file->WriteString("Channels", "Count", "0");
  EXPECT_EQ(Dump(*file), (TLines{"[Dest]", "Port=3", "Port=2", "New=v", "[Start]", "x=1",
                                 "[Channels]", "Count=0"}));
  EXPECT_TRUE(file->Modified);
}

// The line is written as "a=b=1", but look-ups split it at the first equals sign into the key "a"
// and the value "b=1". The second write therefore finds no key "a=b" to replace and appends again.
// Callers that write such a key grow the section each time.
TEST(BigIniValues, AKeyWithEqualsAppendsOnEveryWriteAndIsNeverFound) {
  auto file = Doc({"[S]"});
  file->WriteString("S", "a=b", "1");
  file->WriteString("S", "a=b", "1");
  EXPECT_EQ(Dump(*file), (TLines{"[S]", "a=b=1", "a=b=1"}));
  EXPECT_EQ(file->ReadString("S", "a=b", "d"), "d");
  EXPECT_EQ(file->ReadString("S", "a", "d"), "b=1");
}

TEST(BigIniValues, AnEmptyKeyRemovesTheSectionOrWritesBack) {
  qstest::TTempDir dir;
  TBigIniFile file(dir.File("f.ini"));
  file.WriteString("A", "k", "1");
  file.WriteString("B", "k", "2");
  // With an empty key the value is ignored and the whole section goes, found here as "a" though it
  // was written as "A".
  file.WriteString("a", "", "x");
  EXPECT_EQ(Dump(file), (TLines{"[B]", "k=2"}));
  EXPECT_TRUE(file.Modified);
  // With the section empty as well, the call saves the document, which clears Modified. The saved
  // form ends each line with CR LF and puts an empty line after the section.
  file.WriteString("", "", "");
  EXPECT_FALSE(file.Modified);
  EXPECT_EQ(qstest::ReadBytes(dir.File("f.ini")), "[B]\r\nk=2\r\n\r\n");
}

// Each case goes through both WriteString and WriteValue, since both must refuse before they touch
// anything: the lines, the Modified flag and the bytes on disk are all compared. A value such as
// "hi\r\n[Dest]" would otherwise read back as a second section heading on the next load.
TEST(BigIniValues, AWriteHoldingALineBreakIsRefusedAndChangesNothing) {
  using namespace std::string_literals;
  struct TCase {
    std::string section, key, value;
    const char* names;  // what the message must say
  };
  // The rows with a NUL need the s suffix, because a plain literal would end at that byte and the
  // case would test nothing. The last two rows with an empty value or key show that the names are
  // checked even when the call has no value to store or asks for a removal.
  const TCase cases[] = {
      {"Dest", "Name", "net\r\nServer=evil.example", "the value holds a carriage return"},
      {"Dest", "Name", "net\nServer=evil.example", "the value holds a line feed"},
      {"Start", "Message", "hi\r\n[Dest]", "the value holds a carriage return"},
      {"Dest", "Name", "cut\x1a", "the value holds an end-of-file mark (byte 26)"},
      {"Dest", "Name", "a\0b"s, "the value holds a NUL byte"},
      {"Dest", "Na\nme", "x", "the key holds a line feed"},
      {"Dest", "Name\r", "", "the key holds a carriage return"},
      {"Dest\n[X]", "Name", "x", "the section name holds a line feed"},
      {"New\x1a", "Name", "x", "the section name holds an end-of-file mark"},
      {"Dest\0"s, "", "", "the section name holds a NUL byte"},
  };
  qstest::TTempDir dir;
  const std::string bytes = "[Dest]\r\nName=old\r\n\r\n[Start]\r\nMessage=m\r\n\r\n";
  const std::string path = dir.Put("f.ini", bytes);
  for (const auto& c : cases) {
    for (const bool viaWriteValue : {false, true}) {
      {
        TBigIniFile file(path);
        const TLines before = Dump(file);
        try {
          if (viaWriteValue)
            file.WriteValue(c.section, c.key, c.value);
          else
            file.WriteString(c.section, c.key, c.value);
          ADD_FAILURE() << c.names << ": written";
        } catch (const ini::EUnwritableText& error) {
          EXPECT_NE(std::string(error.what()).find(c.names), std::string::npos) << error.what();
        }
        EXPECT_EQ(Dump(file), before) << c.names;
        EXPECT_FALSE(file.Modified) << c.names;
      }
      // Read after the inner block has destroyed the file object, so a save made on destruction
      // would show up here too.
      EXPECT_EQ(qstest::ReadBytes(path), bytes) << c.names;
    }
  }
  // The message shows the refused bytes by name, with the section and key.
  TBigIniFile file("");
  try {
    file.WriteString("Dest", "Name", "net\r\nServer=evil.example");
    ADD_FAILURE() << "written";
  } catch (const ini::EUnwritableText& error) {
    EXPECT_STREQ(error.what(),
                 "Cannot write key \"Name\" of section [Dest]: the value holds a carriage return "
                 "(byte 13), which the file cannot hold");
  }
}

// Hexadecimal text starts with "$", "0x" or "x" and may fill all 32 bits, so "$FFFFFFFF" is -1,
// while decimal text must fit a signed int and "2147483648" gives the default. Leading blanks are
// skipped, but a tab or a trailing blank makes the text invalid. The smallest int is spelled as a
// subtraction because 2147483648 itself does not fit an int.
TEST(BigIniValues, ReadIntegerTakesDecimalAndHexadecimalText) {
  struct TCase {
    const char* text;
    int expected;
  };
  const TCase cases[] = {
      {"255", 255},
      {"$FF", 255},
      {"0xff", 255},
      {"0XFF", 255},
      {"xFF", 255},
      {"  255", 255},
      {"+6667", 6667},
      {"$FFFFFFFF", -1},
      {"$80000000", -2147483647 - 1},
      {"-2147483648", -2147483647 - 1},
      {"0x0000000000FF", 255},
      {"", 7},
      {"255 ", 7},
      {"12a", 7},
      {"0x", 7},
      {"-", 7},
      {"2147483648", 7},
      {"$100000000", 7},
      {"0x100000000", 7},
      {"\t1", 7},
  };
  for (const auto& c : cases) {
    auto file = Doc({"[S]"});
    file->WriteString("S", "k", c.text);
    EXPECT_EQ(file->ReadInteger("S", "k", 7), c.expected) << '"' << c.text << '"';
  }
  auto file = Doc({"[S]"});
  file->WriteInteger("S", "k", -5);
  EXPECT_EQ(file->ReadString("S", "k", ""), "-5");
}

TEST(BigIniValues, ReadBoolIsAnIntegerOtherThanZero) {
  // The expected results when the default passed is false and when it is true. They differ just
  // for text that is no integer: "yes" and "true" give back whichever default was passed.
  struct TCase {
    const char* text;
    bool whenFalse;
    bool whenTrue;
  };
  const TCase cases[] = {
      {"1", true, true},    {"2", true, true},     {"-1", true, true},
      {"$10", true, true},  {"0", false, false},   {"$0", false, false},
      {"yes", false, true}, {"true", false, true}, {"", false, true},
  };
  for (const auto& c : cases) {
    auto file = Doc({"[S]"});
    file->WriteString("S", "k", c.text);
    EXPECT_EQ(file->ReadBool("S", "k", false), c.whenFalse) << c.text;
    EXPECT_EQ(file->ReadBool("S", "k", true), c.whenTrue) << c.text;
  }
  auto file = Doc({"[S]"});
  EXPECT_TRUE(file->ReadBool("S", "missing", true));
  file->WriteBool("S", "k", true);
  EXPECT_TRUE(file->Modified);
  // Cleared so that the second write has to set the flag by itself.
  file->Modified = false;
  file->WriteBool("S", "k", false);
  EXPECT_TRUE(file->Modified);
  EXPECT_EQ(Dump(*file), (TLines{"[S]", "k=0"}));
}

// Text is taken two characters at a time: a pair that is not hexadecimal becomes a zero byte and a
// single character left over is dropped. So "0A1bz" gives 0A 1B, and "-1FF" gives 00 FF, the sign
// not being read as part of a number. A missing key gives no bytes and a count of 0.
TEST(BigIniValues, HexBytesGoThroughStreams) {
  auto file = Doc({"[S]", "a=0A1bz", "b=zz41", "c=", "d=-1FF"});
  struct TCase {
    const char* key;
    std::string bytes;
  };
  // The lengths are passed explicitly because two of the expected strings start with a NUL, where
  // a plain literal would end.
  const TCase cases[] = {
      {"a", std::string("\x0A\x1B", 2)},
      {"b", std::string("\x00\x41", 2)},
      {"c", ""},
      {"d", std::string("\x00\xFF", 2)},
      {"missing", ""},
  };
  for (const auto& c : cases) {
    ini::TMemoryStream stream;
    EXPECT_EQ(file->ReadHexBytes("S", c.key, stream), static_cast<int>(c.bytes.size())) << c.key;
    EXPECT_EQ(stream.Bytes(), c.bytes) << c.key;
  }

  ini::TMemoryStream source(std::string("\x00\x7F\xFF", 3));
  file->WriteHexBytes("S", "w", source);
  EXPECT_EQ(file->ReadString("S", "w", ""), "007FFF");
  // 1500 bytes make a value of 3000 digits on one line. The cast wraps at 256, so every byte value
  // occurs several times.
  std::string big(1500, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i);
  ini::TMemoryStream longSource(big);
  file->WriteHexBytes("S", "long", longSource);
  ini::TMemoryStream back;
  EXPECT_EQ(file->ReadHexBytes("S", "long", back), 1500);
  EXPECT_EQ(back.Bytes(), big);
  // An empty stream still writes the key with an empty value, which is why the read gives "" and
  // not the default.
  ini::TMemoryStream empty;
  file->WriteHexBytes("S", "empty", empty);
  EXPECT_EQ(file->ReadString("S", "empty", "d"), "");
}

// The format settings are shared by the whole program, so they are saved first and put back at the
// end, or later tests would see the comma. The checks between are EXPECT, which carries on after a
// failure and so still reaches that last step.
TEST(BigIniValues, LocaleFormattedValuesRoundTripAndBadTextGivesTheDefault) {
  const rtl::TFormatSettings saved = rtl::FormatSettings();
  rtl::TFormatSettings settings;
  settings.DecimalSeparator = ',';
  rtl::SetFormatSettings(settings);
  auto file = Doc({"[S]", "bad=not a value"});
  file->WriteFloat("S", "f", 1.5);
  EXPECT_EQ(file->ReadString("S", "f", ""), "1,5");
  EXPECT_EQ(file->ReadFloat("S", "f", 0), 1.5);
  file->WriteDate("S", "d", 45000);
  EXPECT_EQ(file->ReadDate("S", "d", 0), 45000);
  // A day number with the time of day as its fraction: .5 is noon, and 0.75 below is 18:00. Both
  // are whole seconds and exact in binary, so the trip through text can be compared for equality.
  file->WriteDateTime("S", "dt", 45000.5);
  EXPECT_EQ(file->ReadDateTime("S", "dt", 0), 45000.5);
  file->WriteTime("S", "t", 0.75);
  EXPECT_EQ(file->ReadTime("S", "t", 0), 0.75);
  EXPECT_EQ(file->ReadDate("S", "bad", 3), 3);
  EXPECT_EQ(file->ReadTime("S", "bad", 3), 3);
  EXPECT_EQ(file->ReadDateTime("S", "bad", 3), 3);
  EXPECT_EQ(file->ReadFloat("S", "bad", 3), 3);
  EXPECT_EQ(file->ReadFloat("S", "missing", 3), 3);
  rtl::SetFormatSettings(saved);
}

// Listing key names adds to the target and keeps duplicates and file order. Lines without an
// equals sign ("comment") or with nothing before it ("=x") have no key and are left out, but
// ";c=1" counts as a key as long as DropComments is off.
TEST(BigIniValues, ListingsAndTests) {
  auto file = Doc({"[A]", "a=1", "comment", "=x", ";c=1", "b=2", "a=3", "[B]"});
  rtl::TStringList names;
  names.Add("kept");
  file->ReadKeyNames("a", names);
  EXPECT_EQ(Texts(names), (TLines{"kept", "a", ";c", "b", "a"}));
  file->ReadKeyNames("missing", names);
  EXPECT_EQ(names.Count(), 5);

  // The option works at the time of the query, not on the stored lines: ";c" disappears from the
  // listing and from HasKey, and is back as soon as the option is off.
  file->DropComments = true;
  rtl::TStringList noComments;
  file->ReadKeyNames("A", noComments);
  EXPECT_EQ(Texts(noComments), (TLines{"a", "b", "a"}));
  EXPECT_FALSE(file->HasKey("A", ";c"));
  file->DropComments = false;
  EXPECT_TRUE(file->HasKey("A", ";C"));
  EXPECT_TRUE(file->HasKey("a", "B"));
  EXPECT_FALSE(file->HasKey("A", ""));
  EXPECT_FALSE(file->HasKey("A", "comment"));
  EXPECT_FALSE(file->HasKey("B", "a"));
  EXPECT_TRUE(file->HasSection("b"));
  EXPECT_FALSE(file->HasSection("C"));

  rtl::TStringList lines;
  lines.Add("kept");
  file->ReadSectionLines("A", lines);
  // The six lines of [A], comments and keyless lines included, after the one already in the list.
  EXPECT_EQ(lines.Count(), 7);
  file->ClearTargetFirst = true;
  file->ReadSectionLines("A", lines);
  EXPECT_EQ(Texts(lines), (TLines{"a=1", "comment", "=x", ";c=1", "b=2", "a=3"}));

  // ClearTargetFirst is still on, so "old" goes. The objects listed are the document's own line
  // lists, not copies, and must not be used after their section is gone.
  ini::TSectionNames sections;
  sections.Add("old");
  file->ReadSectionNames(sections);
  ASSERT_EQ(sections.Count(), 2);
  EXPECT_EQ(sections.Strings(0), "A");
  EXPECT_EQ(sections.Objects(0), &file->Sections.LinesAt(0));
  EXPECT_EQ(sections.Objects(1)->Count(), 0);
}

TEST(BigIniValues, RemoveKeyAndRemoveSection) {
  qstest::TTempDir dir;
  const std::string path = dir.File("f.ini");
  qstest::WriteBytes(path, "[A]\r\nk=1\r\nk=2\r\n");
  qstest::AgeFile(path);
  const long long stamp = qstest::MTime(path);
  {
    TBigIniFile file(path);
    // Removing a key from a section that does not exist creates that section in memory but leaves
    // Modified off, so the file on disk keeps its time stamp after the object is destroyed.
    file.RemoveKey("New", "k");
    EXPECT_TRUE(file.HasSection("new"));
    EXPECT_FALSE(file.Modified);
  }
  EXPECT_EQ(qstest::MTime(path), stamp);

  TBigIniFile file(path);
  // Only the first line of the key goes, and the one it was hiding, "k=2", becomes the value that
  // reads find.
  file.RemoveKey("A", "K");
  EXPECT_EQ(Dump(file), (TLines{"[A]", "k=2"}));
  EXPECT_TRUE(file.Modified);
  file.Commit();
  EXPECT_EQ(qstest::ReadBytes(path), "[A]\r\nk=2\r\n\r\n");
}

// Key reads and writes search from CurrentSection and leave it where they stop. HasKey, though it
// takes a key, goes through Sections and moves LastFound instead. A failed search from 2 visits 2,
// 0, 1 and so ends at 1; from 0 it ends at 2.
TEST(BigIniValues, TheRememberedPositionsMoveAsLookUpsGo) {
  auto file = Doc({"[A]", "k=1", "[B]", "k=2", "[C]", "k=3"});
  EXPECT_EQ(file->CurrentSection, 0);
  EXPECT_EQ(file->ReadString("c", "k", ""), "3");
  EXPECT_EQ(file->CurrentSection, 2);
  // A failed search stops at the section before the one it started from.
  file->ReadString("X", "k", "");
  EXPECT_EQ(file->CurrentSection, 1);
  file->CurrentSection = 0;
  file->ReadString("X", "k", "");
  EXPECT_EQ(file->CurrentSection, 2);
  // Key operations never move LastFound; section operations never move CurrentSection.
  EXPECT_EQ(file->Sections.LastFound, 0);
  EXPECT_TRUE(file->HasKey("B", "k"));
  EXPECT_EQ(file->Sections.LastFound, 1);
  EXPECT_EQ(file->CurrentSection, 2);
  // A write that creates a section makes it the current one.
  file->WriteString("D", "k", "4");
  EXPECT_EQ(file->CurrentSection, 3);
  // Removing the current last section puts the position back at the start.
  file->RemoveSection("D");
  EXPECT_EQ(file->CurrentSection, 0);
  EXPECT_EQ(file->Sections.LastFound, 0);
  // The position is a plain number and does not follow its section: 1 meant [B] before the removal
  // and means [C] after it.
  file->CurrentSection = 1;
  file->RemoveSection("A");
  EXPECT_EQ(file->CurrentSection, 1);
  EXPECT_EQ(file->ReadString("C", "k", ""), "3");
}

TEST(BigIniValues, ManyKeysInOneSectionAreFoundFirstWins) {
  auto file = Doc({"[Channels]"});
  for (int n = 1; n <= 3000; ++n) {
    file->WriteString("Channels", "Name." + std::to_string(n), "#c" + std::to_string(n));
    file->WriteBool("Channels", "AutoConnect." + std::to_string(n), n % 2 == 0);
  }
  file->WriteString("Channels", "name.1", "#renamed");
  // Added straight to the line list, past the key look-up that WriteString does, so the key now
  // stands twice. Reads must still find the earlier line, also after thousands of look-ups have
  // been made.
  file->Sections.LinesAt(0).Add("NAME.2=#second");
  for (int n = 1; n <= 3000; ++n) {
    const std::string name = n == 1 ? "#renamed" : "#c" + std::to_string(n);
    ASSERT_EQ(file->ReadString("channels", "NAME." + std::to_string(n), ""), name);
    // The default is true, so a key that was not found would fail on every odd number.
    ASSERT_EQ(file->ReadBool("Channels", "autoconnect." + std::to_string(n), true), n % 2 == 0);
  }
  // 3000 names and 3000 flags, plus the line added directly. Writing "name.1" replaced a line and
  // added none.
  EXPECT_EQ(file->Sections.LinesAt(0).Count(), 6001);
}

TEST(BigIniValues, LongNamesAreFoundWhereverTheirSpellingsDiffer) {
  // Two spellings of one name that differ in one character: the two codes of Roman numeral one,
  // or a Greek capital and small alpha. Shifted by a half-width kana, that character lies before,
  // across and after the part of a long name that the look-up index hashes.
  struct TSpelling {
    const char* name;
    std::string first, second;
  };
  const TSpelling spellings[] = {
      {"two codes of one character", "\x87\x54", "\xFA\x4A"},
      {"letter case", "\x83\x9F", "\x83\xBF"},
  };
  for (const auto& spelling : spellings) {
    for (int shift = 0; shift < 70; ++shift) {
      std::string before;
      // The kana takes one byte and the other character two, so the offsets run 0, 1, 3, 4, 6 and
      // on to 103, both odd and even.
      for (int i = 0; i < shift; ++i) before += i % 2 ? "\x82\xA0" : "\xB1";
      const std::string tail(100, '\xB2');
      const std::string written = before + spelling.first + tail;
      const std::string read = before + spelling.second + tail;
      auto file = Doc({"[S]", "other=0"});
      file->WriteString("S", written, "v");
      // This name differs from the first only by its last byte, so a look-up that stopped
      // comparing early would return the wrong value.
      file->WriteString("S", written + "x", "w");
      ASSERT_EQ(file->ReadString("S", read, "missing"), "v") << spelling.name << " " << shift;
      ASSERT_EQ(file->ReadString("S", read + "x", "missing"), "w") << spelling.name << " " << shift;
      ASSERT_EQ(file->ReadString("S", read + "y", "missing"), "missing") << spelling.name;
    }
  }
}

}  // namespace
