// The channel profile on an INI document in memory: what it writes, what it reads back, and what
// it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ini/BigIni.h"
#include "profile/ChannelProfile.h"

namespace {

using profile::TChannelProfile;
using profile::TField;
using profile::TProblem;

// Copies the exported list into a vector, so that a test can compare a whole document in one
// EXPECT_EQ and see the lines on failure. The export ends each section with an empty line, hence
// the "" entries in the expected values.
std::vector<std::string> Lines(ini::TBigIniFile& document) {
  rtl::TStringList lines;
  document.ExportLines(lines);
  std::vector<std::string> out;
  for (int i = 0; i < lines.Count(); ++i) out.push_back(lines.Strings(i));
  return out;
}

// A document holding lines as if read from a file.
void Fill(ini::TBigIniFile& document, const std::vector<std::string>& lines) {
  rtl::TStringList source;
  for (const std::string& line : lines) source.Add(line);
  document.ImportLines(source);
}

// Starts from a default profile, so whatever the lines leave out shows up as a default. An error
// thrown by Read passes through to the caller.
TChannelProfile ReadFrom(const std::vector<std::string>& lines) {
  ini::TBigIniFile document("");
  Fill(document, lines);
  TChannelProfile profile;
  profile.Read(document);
  return profile;
}

// ようこそ in code page 932.
const std::string kWelcome = "\x82\xE6\x82\xA4\x82\xB1\x82\xBB";

// A profile without problems, which other tests spoil one field at a time and also use to see that
// a failed Read changes nothing. Port and Encoding are left at their defaults, which are written
// as 6667 and 0.
TChannelProfile Example() {
  TChannelProfile profile;
  profile.Name = "Sample Network";
  profile.Server = "server1";
  profile.Channels = {{"#lobby", true}, {"#help", false}};
  profile.StartChannel = "#lobby";
  profile.Message = kWelcome;
  return profile;
}

TEST(ChannelProfile, WritesEveryKeyInTheFileOrder) {
  ini::TBigIniFile document("");
  // Channels are numbered from 1 in the file, so the entry at index 0 becomes Name.1 and
  // AutoConnect.1.
  Example().Write(document);
  EXPECT_EQ(Lines(document),
            (std::vector<std::string>{
                "[Dest]", "Name=Sample Network", "Server=server1", "Port=6667", "UseUTF8=0", "",
                "[Channels]", "Count=2", "Name.1=#lobby", "AutoConnect.1=1", "Name.2=#help",
                "AutoConnect.2=0", "", "[Start]", "Channel=#lobby", "Message=" + kWelcome, ""}));
}

TEST(ChannelProfile, WritingOverADocumentKeepsWhatItDoesNotSet) {
  ini::TBigIniFile document("");
  Fill(document, {"[Other]", "x=1", "[dest]", "; note", "name=old", "Extra=keep", "[Channels]",
                  "Count=3", "Name.1=#1", "AutoConnect.1=1", "Name.2=#2", "AutoConnect.2=1",
                  "Name.3=#3", "AutoConnect.3=0"});
  TChannelProfile profile;
  profile.Name = "New";
  profile.Channels = {{"#a", true}};
  // Sections and keys are found without regard to letter case. [dest] keeps its spelling and
  // place, while name=old becomes Name=New on the same line. Keys that were missing go to the end
  // of their section, after Extra, and the missing [Start] goes to the end of the document. Empty
  // values are written too, as in "Server=".
  profile.Write(document);
  EXPECT_EQ(Lines(document), (std::vector<std::string>{"[Other]",
                                                       "x=1",
                                                       "",
                                                       "[dest]",
                                                       "; note",
                                                       "Name=New",
                                                       "Extra=keep",
                                                       "Server=",
                                                       "Port=6667",
                                                       "UseUTF8=0",
                                                       "",
                                                       "[Channels]",
                                                       "Count=1",
                                                       "Name.1=#a",
                                                       "AutoConnect.1=1",
                                                       "Name.2=#2",
                                                       "AutoConnect.2=1",
                                                       "Name.3=#3",
                                                       "AutoConnect.3=0",
                                                       "",
                                                       "[Start]",
                                                       "Channel=",
                                                       "Message=",
                                                       ""}));
  // The longer list's tail stays in the document but is not read back.
  EXPECT_EQ(ReadFrom(Lines(document)).Channels.size(), 1u);
}

TEST(ChannelProfile, RoundTrips) {
  std::vector<profile::TChannelEntry> many;
  // Twelve channels take the key numbers to two digits, so Name.1 and Name.10 must not be
  // confused. Numbers 3, 6, 9 and 12 have AutoConnect off.
  for (int i = 1; i <= 12; ++i) many.push_back({"#c" + std::to_string(i), i % 3 != 0});
  // Entry 0 stays the plain example; the others each change something that could get lost on the
  // way through text.
  std::vector<TChannelProfile> profiles(5, Example());
  profiles[1].Channels.clear();
  profiles[1].StartChannel.clear();
  profiles[2].Name = "  blanks  ";
  // Only the first = of a line separates key from value, and blanks at either end of a value
  // belong to it.
  profiles[2].Message = "  lead=ing = equals=";
  profiles[2].Port = 1;
  profiles[2].Encoding = irc::TEncoding::Utf8;
  profiles[3].Channels = many;
  profiles[3].Port = 65535;
  // The list is kept as it stands: repeated names, an empty name and a name without # all come
  // back, in the same order.
  profiles[4].Channels = {{"#same", true}, {"#same", false}, {"", true}, {"bare", false}};
  // Bytes that are not valid code page 932 go through untouched.
  profiles[4].Server = "s\x81";
  profiles[4].Message = "\xFF\x80";
  for (const TChannelProfile& profile : profiles) {
    ini::TBigIniFile document("");
    profile.Write(document);
    // Reads from the exported lines and not from the document just written, so the profile has to
    // survive as text.
    EXPECT_TRUE(ReadFrom(Lines(document)) == profile) << profile.Name;
  }
}

TEST(ChannelProfile, ReadsTheFileDefaults) {
  const TChannelProfile empty = ReadFrom({});
  EXPECT_TRUE(empty == TChannelProfile());
  EXPECT_EQ(empty.Port, 6667);

  const TChannelProfile sparse =
      ReadFrom({"[CHANNELS]", "count=3", "name.1=#a", "Name.2=#b", "AutoConnect.2=0",
                "AutoConnect.1=word", "[Dest]", "Port=$1A0B", "UseUTF8=word"});
  // Count alone decides how many channels there are. The third has no keys at all and still
  // appears, with an empty name and AutoConnect on. The order of the keys does not matter either:
  // AutoConnect.1 stands after AutoConnect.2 here.
  ASSERT_EQ(sparse.Channels.size(), 3u);
  EXPECT_EQ(sparse.Channels[0].Name, "#a");
  EXPECT_TRUE(sparse.Channels[0].AutoConnect) << "a word reads as the default";
  EXPECT_FALSE(sparse.Channels[1].AutoConnect);
  EXPECT_EQ(sparse.Channels[2].Name, "");
  EXPECT_TRUE(sparse.Channels[2].AutoConnect);
  EXPECT_EQ(sparse.Port, 6667);
  EXPECT_EQ(sparse.Encoding, irc::TEncoding::Iso2022Jp);

  // Out-of-range ports come back as the file has them; the window brings them into range.
  EXPECT_EQ(ReadFrom({"[Dest]", "Port=-80"}).Port, -80);
  // A negative count gives an empty list, even with Name.1 present.
  EXPECT_TRUE(ReadFrom({"[Channels]", "Count=-1", "Name.1=#a"}).Channels.empty());
  // The blank after the digit makes the value no number, so the count falls back to its default of
  // none.
  EXPECT_TRUE(ReadFrom({"[Channels]", "Count=1 ", "Name.1=#a"}).Channels.empty());
}

TEST(ChannelProfile, ACountAboveTheBoundIsRefusedBeforeAnythingIsTaken) {
  // The bound itself is still accepted, and the entries need no keys of their own; the document
  // below goes one above it.
  EXPECT_EQ(ReadFrom({"[Channels]", "Count=100000"}).Channels.size(), 100000u);
  ini::TBigIniFile document("");
  Fill(document, {"[Dest]", "Name=x", "[Channels]", "Count=100001"});
  // Starts from a filled profile so that a partial read would show: Name=x stands in the document
  // but must not be taken once the count is refused.
  TChannelProfile profile = Example();
  try {
    profile.Read(document);
    ADD_FAILURE() << "no error";
  } catch (const profile::EProfileError& error) {
    // The message has to state the bound. The refused count could not satisfy this search, as
    // 100001 does not contain 100000.
    EXPECT_NE(std::string(error.what()).find("100000"), std::string::npos) << error.what();
  }
  EXPECT_TRUE(profile == Example());
}

TEST(ChannelProfile, ADocumentWithoutAnyOfItsSectionsIsNoChannelFile) {
  // The second document shows that a section name has to match in full: [dest2] does not pass for
  // [Dest].
  for (const std::vector<std::string>& lines :
       {std::vector<std::string>{"[Other]", "x=1"}, {"[dest2]", "Name=x"}}) {
    ini::TBigIniFile document("");
    Fill(document, lines);
    TChannelProfile profile = Example();
    EXPECT_THROW(profile.Read(document), profile::EProfileError) << lines[0];
    EXPECT_TRUE(profile == Example());
  }
  // Any one of the three sections will do.
  EXPECT_EQ(ReadFrom({"[start]", "Message=m"}).Message, "m");
  // A document without any lines is the exception: it reads as the defaults instead of being
  // refused.
  EXPECT_TRUE(ReadFrom({}) == TChannelProfile());
}

TEST(ChannelProfile, StartIndexIgnoresLetterCase) {
  TChannelProfile profile;
  profile.Channels = {{"#a", true}, {"#Lobby", true}, {"#lobby", false}};
  // The first match wins, even over an exact one: "#lobby" gives 1, the index of "#Lobby", and not
  // 2. An empty start channel gives -1.
  const std::pair<std::string, int> cases[] = {
      {"", -1}, {"#LOBBY", 1}, {"#lobby", 1}, {"#b", -1}, {"#A", 0}};
  for (const auto& [start, index] : cases) {
    profile.StartChannel = start;
    EXPECT_EQ(profile.StartIndex(), index) << start;
  }
  // Full-width letters fold too; width does not.
  profile.Channels = {{"#\x82\x60", true}};  // #Ａ
  profile.StartChannel = "#\x82\x81";        // #ａ
  // The two names differ in their trail bytes, 60 and 81, so the folding has to work on decoded
  // characters and not on single ASCII bytes.
  EXPECT_EQ(profile.StartIndex(), 0);
  profile.StartChannel = "#A";
  EXPECT_EQ(profile.StartIndex(), -1);
}

TEST(ChannelProfile, TextThatWouldNotReadBackIsRefusedBeforeTheFirstWrite) {
  struct Case {
    const char* what;
    // A plain function pointer is enough, as the lambdas in the table capture nothing. Each one
    // breaks a single field of Example().
    void (*spoil)(TChannelProfile&);
    TField field;
    TProblem::TKind kind;
    const char* named;  // what the message names
  };
  const Case cases[] = {
      {"CR LF in the name", [](TChannelProfile& p) { p.Name = "net\r\nServer=evil"; }, TField::Name,
       TProblem::LineBreak, "つなぐ場所"},
      {"LF in the server", [](TChannelProfile& p) { p.Server = "a\nb"; }, TField::Server,
       TProblem::LineBreak, "サーバー"},
      {"CR in a channel", [](TChannelProfile& p) { p.Channels[1].Name = "#x\ry"; }, TField::Channel,
       TProblem::LineBreak, "入るチャンネル「#x␍y」"},
      {"byte 26 in the start channel", [](TChannelProfile& p) { p.StartChannel = "#\x1A"; },
       TField::StartChannel, TProblem::ControlChar, "U+001A"},
      {"NUL in the message", [](TChannelProfile& p) { p.Message = std::string("a\0b", 3); },
       TField::Message, TProblem::ControlChar, "U+0000"},
      {"port 0", [](TChannelProfile& p) { p.Port = 0; }, TField::Port, TProblem::PortRange,
       "「ポート」の「0」"},
      {"port 65536", [](TChannelProfile& p) { p.Port = 65536; }, TField::Port, TProblem::PortRange,
       "「65536」は使えません。1 から 65535 まで"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TChannelProfile profile = Example();
    c.spoil(profile);
    const std::vector<TProblem> problems = profile.Problems();
    // Exactly one, because the example has no problem of its own.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].Field, c.field);
    EXPECT_EQ(problems[0].Kind, c.kind);

    ini::TBigIniFile document("");
    // The document already has a name, so a refused Write that had begun with the first key would
    // replace "kept".
    Fill(document, {"[Dest]", "Name=kept"});
    try {
      profile.Write(document);
      ADD_FAILURE() << "written";
    } catch (const profile::EProfileError& error) {
      // The error text contains the field's label, the code of the control character or the
      // permitted range, depending on the case. A line break inside a channel name appears as its
      // picture, such as ␍.
      EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos) << error.what();
    }
    EXPECT_EQ(Lines(document), (std::vector<std::string>{"[Dest]", "Name=kept", ""}));
    // Comparing lines would miss a write that put the same text back. Importing lines does not set
    // the flag either.
    EXPECT_FALSE(document.Modified);
  }
  // A trail byte that looks like nothing special is not mistaken for one: ソ is 83 5C.
  TChannelProfile profile = Example();
  // The trail byte 5C is the backslash in ASCII.
  profile.Name = "\x83\x5C\x83\x5C";
  EXPECT_TRUE(profile.Problems().empty());
}

TEST(ChannelProfile, EveryProblemIsReportedAtOnce) {
  TChannelProfile profile = Example();
  profile.Name = "a\r";
  profile.Port = -1;
  profile.Channels[0].Name = "#1\n";
  profile.Channels[1].Name = "#2\n";
  // Three line feeds in one field still make one problem. With the name, the port and two channels
  // that gives five.
  profile.Message = "\n\n\n";
  const std::vector<TProblem> problems = profile.Problems();
  ASSERT_EQ(problems.size(), 5u) << "one per field and channel";
  EXPECT_EQ(problems[2].Channel, "#1␊") << "shown as the picture of its line feed";
  EXPECT_EQ(problems[3].Channel, "#2␊");
  const std::string text = profile::Describe(problems);
  // Four breaks separate five lines, with none at the end. The line breaks inside the values must
  // not add to them.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4) << text;
}

TEST(TextEncoder, FindsEveryCharacterTheCodePageCannotHold) {
  profile::TTextEncoder encoder;
  EXPECT_EQ(encoder.Encode(u"ようこそ", TField::Message), kWelcome);
  EXPECT_TRUE(encoder.Problems().empty());

  // The encoder leaves out what it cannot write and carries on, noting each such character. Its
  // problems add up over the calls: two from this one and one from the next make three, where
  // Problems() of a profile gives one per field.
  EXPECT_EQ(encoder.Encode(u"a😀b☃c", TField::Name), "abc");
  // The third argument is the channel's name as messages show it. 雪 can be encoded, as 90 E1, so
  // only ☃ is dropped.
  EXPECT_EQ(encoder.Encode(u"#雪☃", TField::Channel, u"#雪☃"), "#\x90\xE1");
  ASSERT_EQ(encoder.Problems().size(), 3u);
  EXPECT_EQ(encoder.Problems()[0].Character, U'😀') << "a pair of surrogates is one character";
  EXPECT_EQ(encoder.Problems()[1].Character, U'☃');
  EXPECT_EQ(encoder.Problems()[2].Field, TField::Channel);
  EXPECT_EQ(encoder.Problems()[2].Channel, "#雪☃");
  const std::string text = profile::Describe(encoder.Problems());
  EXPECT_NE(text.find("つなぐ場所: 「😀」(U+1F600) はシフトJISで保存できない文字です。"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("入るチャンネル「#雪☃」: 「☃」(U+2603)"), std::string::npos) << text;

  // The yen sign is never written as a backslash.
  profile::TTextEncoder yen;
  EXPECT_EQ(yen.Encode(u"¥", TField::Message), "");
  EXPECT_EQ(yen.Problems().size(), 1u);
}

}  // namespace
