// The form's rules without a window: its text into a profile and back, the channel list, the
// start list, the save button, pasted text and the error box's sentence.
#include <gtest/gtest.h>

#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "profile/Form.h"
#include "profile/Marks.h"
#include "profile/Texts.h"
#include "rtl/Cp932.h"
#include "rtl/IoError.h"
#include "rtl/Utf8.h"
#include "tests/support/Files.h"

namespace {

using profile::TFormChannel;
using profile::TFormText;

// Ends the last line with CR LF too. A line stops at its first NUL, since the parts are C strings.
std::string Crlf(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\r\n";
  return text;
}

// Builds a form from its fields in order. The start argument is an entry of the start list, so 0
// means no start channel and 1 the first channel.
TFormText Form(std::u16string name, std::u16string server, std::u16string port, bool utf8,
               std::vector<TFormChannel> channels, int start, std::u16string message) {
  return {std::move(name),     std::move(server),
          std::move(port),     utf8 ? irc::TEncoding::Utf8 : irc::TEncoding::Iso2022Jp,
          std::move(channels), start,
          std::move(message)};
}

// Loading forgives what it cannot use. A value that is no plain number falls back to its default,
// so "$1A0B" and " 80" give port 6667. A number outside the range goes to the nearer limit: -80
// gives 1 and 70000 gives 65535.
TEST(FormFromFile, EveryKeyWithItsDefaultAndTheFieldsShowIt) {
  struct Case {
    const char* what;
    // The raw bytes of the file, in code page 932 as the client reads them, not UTF-8.
    std::string file;
    // Count decides how many channels there are. A count of 3 with two names gives a third channel
    // with an empty name, checked by default, and a count of 2 hides a third name. "1 " is not a
    // number, so the count is 0.
    TFormText expected;
  } cases[] = {
      {"only a name", Crlf({"[Dest]", "Name=n"}), Form(u"n", u"", u"6667", false, {}, 0, u"")},
      {"count above the names present",
       Crlf({"[Channels]", "Count=3", "Name.1=#a", "Name.2=#b", "AutoConnect.2=0"}),
       Form(u"", u"", u"6667", false, {{u"#a", true}, {u"#b", false}, {u"", true}}, 0, u"")},
      {"entries beyond count are ignored",
       Crlf({"[Channels]", "Count=2", "Name.1=#a", "Name.2=#b", "Name.3=#c", "AutoConnect.3=0"}),
       Form(u"", u"", u"6667", false, {{u"#a", true}, {u"#b", true}}, 0, u"")},
      {"count with a trailing blank", Crlf({"[Channels]", "Count=1 ", "Name.1=#a"}),
       Form(u"", u"", u"6667", false, {}, 0, u"")},
      {"negative count", Crlf({"[Channels]", "Count=-1", "Name.1=#a"}),
       Form(u"", u"", u"6667", false, {}, 0, u"")},
      {"hexadecimal port", Crlf({"[Dest]", "Port=$1A0B"}),
       Form(u"", u"", u"6667", false, {}, 0, u"")},
      {"port 0 shows the lower limit", Crlf({"[Dest]", "Port=0"}),
       Form(u"", u"", u"1", false, {}, 0, u"")},
      {"negative port", Crlf({"[Dest]", "Port=-80"}), Form(u"", u"", u"1", false, {}, 0, u"")},
      {"port above the range shows the upper limit", Crlf({"[Dest]", "Port=70000"}),
       Form(u"", u"", u"65535", false, {}, 0, u"")},
      {"port with blanks around =", Crlf({"[Dest]", "Port = 80"}),
       Form(u"", u"", u"6667", false, {}, 0, u"")},
      {"AutoConnect 2 and a word",
       Crlf({"[Channels]", "Count=2", "Name.1=#a", "AutoConnect.1=2", "Name.2=#b",
             "AutoConnect.2=no"}),
       Form(u"", u"", u"6667", false, {{u"#a", true}, {u"#b", true}}, 0, u"")},
      {"UseUTF8 as a word", Crlf({"[Dest]", "UseUTF8=yes"}),
       Form(u"", u"", u"6667", false, {}, 0, u"")},
      // The client takes any number but 0 as a yes.
      {"UseUTF8 2", Crlf({"[Dest]", "UseUTF8=2"}), Form(u"", u"", u"6667", true, {}, 0, u"")},
      {"UseUTF8 -1", Crlf({"[Dest]", "UseUTF8=-1"}), Form(u"", u"", u"6667", true, {}, 0, u"")},
      {"keys and sections in other letter case",
       Crlf({"[DEST]", "NAME=n", "useutf8=1", "[channels]", "COUNT=1", "name.1=x"}),
       Form(u"n", u"", u"6667", true, {{u"x", true}}, 0, u"")},
      {"start channel not among the channels",
       Crlf({"[Channels]", "Count=1", "Name.1=#a", "[Start]", "Channel=#b"}),
       Form(u"", u"", u"6667", false, {{u"#a", true}}, 0, u"")},
      {"start channel in other letter case",
       Crlf({"[Channels]", "Count=1", "Name.1=#Lobby", "[Start]", "Channel=#LOBBY"}),
       Form(u"", u"", u"6667", false, {{u"#Lobby", true}}, 1, u"")},
      {"a channel named as the no-start entry is not the start channel",
       Crlf({"[Channels]", "Count=1", "Name.1=\x90\xDD\x92\xE8\x82\xC8\x82\xB5", "[Start]",
             "Channel=\x90\xDD\x92\xE8\x82\xC8\x82\xB5"}),
       Form(u"", u"", u"6667", false, {{u"設定なし", true}}, 0, u"")},
      {"message with = and leading blanks", Crlf({"[Start]", "Message=  a=b = c"}),
       Form(u"", u"", u"6667", false, {}, 0, u"  a=b = c")},
      {"first of two equal keys and sections",
       Crlf({"[Dest]", "Name=first", "Name=second", "[dest]", "Name=third"}),
       Form(u"first", u"", u"6667", false, {}, 0, u"")},
      {"a byte that does not decode is kept as its stand-in", Crlf({"[Dest]", "Name=a\x80"}),
       Form(u"a\xDC80", u"", u"6667", false, {}, 0, u"")},
  };
  const qstest::TTempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row writes over the same file, which is why the folder holds a single entry at the end.
    const std::string path = dir.Put("case.qchannel", c.file);
    // The whole way from bytes to fields: the profile keeps the file's bytes, and the form holds
    // text with the defaults and limits applied.
    EXPECT_EQ(profile::FormFromProfile(profile::LoadProfile(path)), c.expected);
    EXPECT_EQ(qstest::ReadBytes(path), c.file) << "a load writes nothing";
  }
  // A file that is not there loads as the defaults, and is not made.
  EXPECT_EQ(profile::FormFromProfile(profile::LoadProfile(dir.File("missing.qchannel"))),
            profile::DefaultForm());
  // Loading the missing file must not have created it.
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"case.qchannel"});
}

// A person should see what to change in one go, so the conversion gathers the problems of the
// fields before it throws, instead of stopping at the first.
TEST(FormToProfile, EveryProblemOfEveryFieldIsNamedAtOnce) {
  TFormText form =
      Form(u"net😀", u"srv", u"6667", false, {{u"#ok", true}, {u"#雪☃", true}}, 0, u"𠮷 and ☃");
  try {
    profile::ProfileFromForm(form);
    FAIL() << "refused";
  } catch (const profile::EProfileError& e) {
    // One line per problem, by field and then by place in the text. 😀 takes two UTF-16 units but
    // is reported once, with its full code point. The channel #ok has no problem and is not
    // mentioned.
    EXPECT_EQ(std::string(e.what()),
              "つなぐ場所: 「😀」(U+1F600) はシフトJISで保存できない文字です。\n"
              "入るチャンネル「#雪☃」: 「☃」(U+2603) はシフトJISで保存できない文字です。\n"
              "メッセージ: 「𠮷」(U+20BB7) はシフトJISで保存できない文字です。\n"
              "メッセージ: 「☃」(U+2603) はシフトJISで保存できない文字です。");
  }
  // The start channel is taken from the entry chosen; the variants of input methods are written
  // as the code page's own characters; the yen sign never becomes a backslash.
  form = Form(u"n", u"s", u"80", true, {{u"#a", false}, {u"#b", true}}, 2, u"〜−—‖¢£¬");
  const profile::TChannelProfile profile = profile::ProfileFromForm(form);
  // Entry 2 is the second channel, since entry 0 stands for no start channel. The profile stores
  // the name, not the entry.
  EXPECT_EQ(profile.StartChannel, "#b");
  EXPECT_EQ(profile.Port, 80);
  EXPECT_EQ(profile.Encoding, irc::TEncoding::Utf8);
  // Seven characters become seven pairs of bytes. The first, 〜, is written as 81 60, the code it
  // shares with its look-alike ～.
  EXPECT_EQ(profile.Message, "\x81\x60\x81\x7C\x81\x5C\x81\x61\x81\x91\x81\x92\x81\xCA");
  // The yen sign is reported as a problem, because replacing it silently would change the message.
  form.Message = u"¥100";
  EXPECT_EQ(profile::EncodeForm(form).Problems.size(), 1u);
}

// A typed port is judged more strictly than one read from a file: 70000 is refused here, while a
// load brings it down to 65535. Leading zeros and a plus sign are accepted, so "007" is 7.
TEST(FormToProfile, ThePortIsTheNumberTheFieldShowsWithinItsRange) {
  struct Case {
    const char* what;
    std::u16string text;
    std::int64_t port;    // 0: refused
    const char* refusal;  // the message, naming what the field shows
  } cases[] = {
      {"a number", u"6697", 6697, ""},
      {"leading zeros", u"007", 7, ""},
      {"a plus sign", u"+80", 80, ""},
      {"the lower limit", u"1", 1, ""},
      {"the upper limit", u"65535", 65535, ""},
      {"empty", u"", 0, "「ポート」が空です。1 から 65535 までの数を入力してください。"},
      {"zero", u"0", 0, "「ポート」の「0」は使えません。1 から 65535 までの数を入力してください。"},
      {"above", u"70000", 0,
       "「ポート」の「70000」は使えません。1 から 65535 までの数を入力してください。"},
      {"above, with leading zeros", u"0070000", 0,
       "「ポート」の「0070000」は使えません。1 から 65535 までの数を入力してください。"},
      {"negative", u"-1", 0,
       "「ポート」の「-1」は使えません。1 から 65535 までの数を入力してください。"},
      {"letters", u"abc", 0,
       "「ポート」の「abc」は使えません。1 から 65535 までの数を入力してください。"},
      {"full-width digits", u"８０", 0,
       "「ポート」の「８０」は使えません。1 から 65535 までの数を入力してください。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The default form has an empty name and no channels, and neither counts as a problem here.
    // The port is therefore the one possible cause of a refusal.
    TFormText form = profile::DefaultForm();
    form.Port = c.text;
    // EncodeForm returns the problems beside the profile, where ProfileFromForm throws them.
    const profile::TEncodedForm encoded = profile::EncodeForm(form);
    // 0 can mark a refused row because it lies outside the range and is never a valid result.
    if (c.port == 0) {
      ASSERT_EQ(encoded.Problems.size(), 1u);
      // The message quotes the text as typed, "0070000" with its zeros, so that a person
      // recognises what the field shows.
      EXPECT_EQ(profile::Describe(encoded.Problems), c.refusal);
    } else {
      EXPECT_TRUE(encoded.Problems.empty());
      EXPECT_EQ(encoded.Profile.Port, c.port);
    }
  }
}

std::vector<std::u16string> Names(std::initializer_list<const char16_t*> names) {
  return {names.begin(), names.end()};
}

// A name that begins with #, &, + or ! is taken as it is, and other names get a #. The percent
// sign is not a channel prefix, so %ops becomes #%ops. A tab inside the name stays.
TEST(AddChannel, APrefixIsAddedWhereNoneIsTypedAndNothingIsTrimmed) {
  struct Case {
    std::u16string typed;
    std::u16string added;
  } cases[] = {
      {u"general", u"#general"}, {u"#general", u"#general"}, {u"&local", u"&local"},
      {u"+news", u"+news"},      {u"!chan", u"!chan"},       {u"雑談", u"#雑談"},
      {u"%ops", u"#%ops"},       {u"a\tb", u"#a\tb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(rtl::Utf16ToUtf8(c.typed));
    // The second argument is the current list. It is empty here, so no existing entry can be found
    // and the index is -1.
    const auto add = profile::AddChannel(c.typed, {});
    // Stops the test if nothing came back, because the lines below read through the optional.
    ASSERT_TRUE(add);
    EXPECT_EQ(add->Name, c.added);
    EXPECT_EQ(add->Existing, -1);
  }
  EXPECT_FALSE(profile::AddChannel(u"", {})) << "empty text adds nothing";
}

// A blank is refused wherever it stands, and none is trimmed: " #lead" fails instead of becoming
// #lead. A lone prefix is refused because no name follows it.
TEST(AddChannel, NamesIrcCannotCarryAreRefusedSayingWhy) {
  struct Case {
    // The row with a NUL gives its length, 3, since a string made from the bare literal would end
    // at "x" and be accepted.
    std::u16string typed;
    std::string message;
  } cases[] = {
      {u"a b", "チャンネル名に空白は使えません。"},
      {u"   ", "チャンネル名に空白は使えません。"},
      {u" #lead", "チャンネル名に空白は使えません。"},
      {u"c,d", "チャンネル名にカンマ (,) は使えません。"},
      {u"#", "チャンネル名が「#」だけです。続けて名前を入力してください。"},
      {u"&", "チャンネル名が「&」だけです。続けて名前を入力してください。"},
      {u"+", "チャンネル名が「+」だけです。続けて名前を入力してください。"},
      {u"x\ay", "チャンネル名に制御文字 BEL (7) は使えません。"},
      {std::u16string(u"x\0y", 3), "チャンネル名に制御文字 NUL (0) は使えません。"},
      {u"x\ry", "チャンネル名に改行 (CR) は使えません。"},
      {u"x\ny", "チャンネル名に改行 (LF) は使えません。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      profile::AddChannel(c.typed, {});
      // Does not end the test, so the remaining rows still run.
      ADD_FAILURE() << "refused";
    } catch (const profile::EProfileError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

// The search runs after the prefix is added, so CHAT becomes #CHAT and finds #chat at 0. Letter
// case is ignored for full-width Latin and Greek letters too, but half-width ｱ and full-width ア
// remain two different names.
TEST(AddChannel, ANameAlreadyInTheListApartFromLetterCaseIsFound) {
  const std::vector<std::u16string> list =
      Names({u"#chat", u"#ＡＢＣ", u"#ΑΒΓ", u"#ｱ", u"#general", u"#a￠〜"});
  struct Case {
    std::u16string typed;
    int existing;
  } cases[] = {
      {u"#Chat", 0},
      {u"CHAT", 0},
      {u"ａｂｃ", 1},
      {u"αβγ", 2},
      {u"ア", -1},
      {u"general", 4},
      {u"#chat ", -1},
      // Look-alikes the file holds as one code: ¢ and ￠ are 81 91, 〜 and ～ are 81 60.
      {u"#A¢～", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(rtl::Utf16ToUtf8(c.typed));
    // The row that ends in a blank is refused before the list is searched, so its expected index
    // is not used. back() needs text, and no row here is empty.
    if (c.typed.back() == u' ') {
      EXPECT_THROW(profile::AddChannel(c.typed, list), profile::EProfileError);
      continue;
    }
    EXPECT_EQ(profile::AddChannel(c.typed, list)->Existing, c.existing);
  }
  // An empty name has to miss, or a form without a start channel could be matched to a channel
  // whose name is empty.
  EXPECT_EQ(profile::FindName(list, u""), -1) << "empty matches nothing";
}

// The start list puts one fixed entry before the channels, so channel i is entry i + 1. The choice
// is found again by name, ignoring letter case, and falls back to entry 0 when the name is gone.
TEST(StartList, TheNoStartEntryThenTheChannelsAndTheChoiceKeptByName) {
  const std::vector<std::u16string> entries = profile::StartEntries(Names({u"#a", u"#B"}));
  EXPECT_EQ(entries, Names({u"設定なし", u"#a", u"#B"}));
  struct Case {
    const char* what;
    // What the list showed as chosen before it was rebuilt. When that was the entry for no start
    // channel, the result is 0 again.
    std::u16string remembered;
    int kept;
  } cases[] = {
      {"still there", u"#a", 1},  {"in other letter case", u"#b", 2},     {"gone", u"#c", 0},
      {"nothing chosen", u"", 0}, {"the no-start entry", u"設定なし", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(profile::KeptStartEntry(entries, c.remembered), c.kept);
  }
}

// The same function decides on the button and words the hint, so the two cannot disagree. The hint
// lists just what is missing, and once saving is possible it describes the button instead.
TEST(SaveReadiness, ANameAndOneChannelAndTheHintSaysWhatIsMissing) {
  struct Case {
    const char* what;
    // Tested for being empty, not for being blank: a single space is enough to save.
    std::u16string name;
    std::size_t channels;
    bool ready;
    std::string hint;
  } cases[] = {
      {"nothing", u"", 0, false,
       "保存するには、つなぐ場所の名前を入力し、チャンネルを 1 つ以上追加してください。"},
      {"no name", u"", 2, false, "保存するには、つなぐ場所の名前を入力してください。"},
      {"no channel", u"net", 0, false, "保存するには、チャンネルを 1 つ以上追加してください。"},
      {"both", u"net", 1, true, "チャンネル設定ファイルに保存します (Ctrl+S)"},
      {"a blank counts as a name", u" ", 1, true, "チャンネル設定ファイルに保存します (Ctrl+S)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const profile::TSaveReadiness readiness = profile::SaveReadiness(c.name, c.channels);
    EXPECT_EQ(readiness.Ready, c.ready);
    EXPECT_EQ(readiness.Hint, c.hint);
  }
}

// The fields hold a single line, so pasted text is cut at the first CR or LF, whichever comes
// first. Text that starts with a break leaves nothing, and a tab is no break.
TEST(FirstLine, PastedTextKeepsWhatStandsBeforeItsFirstLineBreak) {
  struct Case {
    std::u16string pasted;
    std::u16string kept;
  } cases[] = {
      {u"one", u"one"}, {u"a\r\nb", u"a"}, {u"a\nb", u"a"},    {u"a\rb", u"a"},
      {u"\nb", u""},    {u"", u""},        {u"a\tb", u"a\tb"},
  };
  for (const Case& c : cases) EXPECT_EQ(profile::FirstLine(c.pasted), c.kept);
}

// Inside the form a byte that cannot be decoded is held as a lone low surrogate: the byte 80
// becomes DC80. Text from outside that contained one would be taken for such a byte, so lone
// halves are refused. A proper pair is accepted even when its low half is DC80.
TEST(AcceptsOutsideText, LoneSurrogatesAreRefusedAndPairsTaken) {
  struct Case {
    const char* what;
    // Some literals are split in two because a hex escape takes in every hex digit that follows.
    // Written in one piece, the B after DE00 would become part of the number.
    std::u16string text;
    bool accepted;
  } cases[] = {
      {"plain text", u"A日本B", true},
      {"empty", u"", true},
      {"a pair",
       u"A\xD83D\xDE00"
       u"B",
       true},
      {"a pair whose low half lies among the byte stand-ins", u"\xD83C\xDC80", true},
      {"a byte stand-in alone",
       u"A\xDC80"
       u"B",
       false},
      {"the last byte stand-in", u"\xDCFF", false},
      {"another low half alone", u"A\xDFFF", false},
      {"a high half at the end", u"A\xD83D", false},
      {"a high half before a character",
       u"\xD83D"
       u"A",
       false},
      {"two high halves", u"\xD83D\xD83D\xDE00", false},
  };
  for (const Case& c : cases) EXPECT_EQ(profile::AcceptsOutsideText(c.text), c.accepted) << c.what;
}

// A name is marked when it is longer than 50 bytes in the chosen encoding, when ISO-2022-JP has no
// common way to send one of its characters, or when the chat client would strip its ends. The
// reasons add up, one per line.
TEST(Marks, NamesAndTheStartMessageAreMeasuredInTheChosenEncoding) {
  using irc::TEncoding;
  struct Case {
    const char* what;
    // Length depends on the encoding. 17 × 日 is 51 bytes in UTF-8, but 3 + 34 + 3 = 40 in
    // ISO-2022-JP with its escape sequences. #① is 1 + 3 + 2 + 3 = 9 bytes there.
    std::u16string name;
    TEncoding encoding;
    // The full text, or empty when the name is not marked. The same field also gives the expected
    // yes or no of the shorter checks.
    std::string mark;
  } cases[] = {
      {"short enough", u"#ok", TEncoding::Iso2022Jp, ""},
      {"50 bytes", u"#" + std::u16string(49, u'x'), TEncoding::Iso2022Jp, ""},
      {"51 bytes", u"#" + std::u16string(50, u'x'), TEncoding::Iso2022Jp,
       "ISO-2022-JP で 51 バイトです。\n50 バイトを超えるチャンネル名は、サーバーが"
       "切り詰めることがあります。"},
      {"long only in UTF-8", std::u16string(17, u'日'), TEncoding::Utf8,
       "UTF-8 で 51 バイトです。\n50 バイトを超えるチャンネル名は、サーバーが切り詰めることが"
       "あります。"},
      {"the same in ISO-2022-JP", std::u16string(17, u'日'), TEncoding::Iso2022Jp, ""},
      {"an NEC special character", u"#①", TEncoding::Iso2022Jp,
       "ISO-2022-JP で 9 バイトです。\n「①」(NEC 特殊文字)は JIS X 0208 にない文字です。"
       "クライアントによって送り方が異なり、別のチャンネルに入ることがあります。"},
      {"the same in UTF-8", u"#①", TEncoding::Utf8, ""},
      {"half-width katakana", u"#ｱ", TEncoding::Iso2022Jp,
       "ISO-2022-JP で 8 バイトです。\n「ｱ」(半角カタカナ)は JIS X 0208 にない文字です。"
       "クライアントによって送り方が異なり、別のチャンネルに入ることがあります。"},
      {"a byte that does not decode", u"#\xDC80", TEncoding::Iso2022Jp,
       "ISO-2022-JP で 2 バイトです。\n文字として読めないバイトは JIS X 0208 にない文字です。"
       "クライアントによって送り方が異なり、別のチャンネルに入ることがあります。"},
      {"a character outside the code page, shown whole", u"#𠮷", TEncoding::Iso2022Jp,
       "ISO-2022-JP で 9 バイトです。\n「𠮷」(Shift_JIS にない文字)は JIS X 0208 にない文字です。"
       "クライアントによって送り方が異なり、別のチャンネルに入ることがあります。"},
      {"a lone surrogate, shown as the replacement character", u"#\xD800", TEncoding::Iso2022Jp,
       "ISO-2022-JP で 9 バイトです。\n「\uFFFD」(Shift_JIS にない文字)は JIS X 0208 にない"
       "文字です。クライアントによって送り方が異なり、別のチャンネルに入ることがあります。"},
  };
  // Shared by the channel rows and the message rows, as both kinds of text are read by the client
  // in the same way.
  const std::string strips =
      "チャット クライアントは、両端の空白とタブ、全体を囲む一組の引用符 (\" か ') を取り除いて"
      "読みます。";
  // The long name with a tab gets two reasons: 1 + 50 + 1 = 52 bytes, and an end that is stripped.
  // A quote at one end is no pair, so the client leaves it alone.
  const Case more[] = {
      {"a tab at the end", u"#a\t", TEncoding::Utf8, strips},
      {"a tab at the end of a long name", u"#" + std::u16string(50, u'x') + u"\t", TEncoding::Utf8,
       "UTF-8 で 52 バイトです。\n50 バイトを超えるチャンネル名は、サーバーが切り詰めることが"
       "あります。\n" +
           strips},
      {"a tab inside", u"#a\tb", TEncoding::Utf8, ""},
      {"quoted", u"'#a'", TEncoding::Iso2022Jp, strips},
      {"a quote at one end only", u"#a'", TEncoding::Iso2022Jp, ""},
      {"half-width katakana past the bound, one byte each in the file",
       u"#" + std::u16string(50, u'ｱ'), TEncoding::Utf8,
       "UTF-8 で 151 バイトです。\n50 バイトを超えるチャンネル名は、サーバーが切り詰めることが"
       "あります。"},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  all.insert(all.end(), std::begin(more), std::end(more));
  for (const Case& c : all) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(profile::ChannelMarkText(c.name, c.encoding), c.mark);
    // The quick check has to agree with the full text, or an entry could be marked without an
    // explanation.
    EXPECT_EQ(profile::ChannelMarked(c.name, c.encoding), !c.mark.empty());
    // The same of the name as a file holds it, where the code page has it.
    if (const std::optional<std::string> bytes = rtl::EncodeCp932(c.name)) {
      // Names the code page lacks, such as #𠮷, skip this check. For the others, the size of the
      // file's bytes is no measure: 50 half-width katakana take one byte each there but three in
      // UTF-8, which gives 1 + 150 = 151.
      EXPECT_EQ(profile::ChannelMarkedCp932(*bytes, c.encoding), !c.mark.empty());
    }
  }
  // 240 × あ: 486 bytes in ISO-2022-JP, 720 in UTF-8.
  const std::u16string message(240, u'あ');
  // The command, the blank and colon, and the line end take 12 bytes, so 486 + 12 = 498 fits into
  // the 512 of a line.
  EXPECT_EQ(profile::StartMessageMarkText(u"", message, TEncoding::Iso2022Jp), "")
      << "no start channel: 498 bytes";
  // This channel name has 15 bytes, and 498 + 15 = 513 is one too many. The text names the number
  // so that a person can see how much to cut.
  EXPECT_EQ(profile::StartMessageMarkText(u"#abcdefghijklmn", message, TEncoding::Iso2022Jp),
            "開始メッセージが IRC の 1 行に収まりません。「PRIVMSG <チャンネル> :」と改行を含めて "
            "ISO-2022-JP で 513 バイトです (上限 512 バイト)。");
  // Three bytes of channel name give 501, which fits again.
  EXPECT_EQ(profile::StartMessageMarkText(u"#ab", message, TEncoding::Iso2022Jp), "");
  // What the chat client strips: blanks and tabs at the ends, one pair of quotes around the whole.
  const struct {
    // Quotes are stripped as a matching pair around the whole text. Two different quotes or a
    // single one stay, and so does a blank between words.
    std::u16string message;
    bool marked;
  } stripped[] = {{u" hi", true},    {u"hi\t", true}, {u"\"hi\"", true}, {u"'hi'", true},
                  {u"\"hi'", false}, {u"\"", false},  {u"h i", false},   {u"", false}};
  for (const auto& c : stripped)
    EXPECT_EQ(profile::StartMessageMarkText(u"#a", c.message, TEncoding::Utf8),
              c.marked ? strips : "")
        << rtl::Utf16ToUtf8(c.message);
}

// The error box shows whatever this function returns, so it needs an answer for any thrown object,
// even one that is not an exception class.
TEST(ErrorMessage, EveryExceptionEndsInASentence) {
  // The generic parameter keeps the exact type of the error, so the pointer holds what a real
  // throw would have thrown.
  auto message = [](auto error) { return profile::ErrorMessage(std::make_exception_ptr(error)); };
  EXPECT_EQ(message(std::bad_alloc()), "メモリが足りないため、操作を続けられませんでした。");
  // This error knows its file and what was being done, so its sentence can say more than the
  // general one for lack of memory.
  EXPECT_EQ(message(rtl::EOutOfMemory(rtl::EOutOfMemory::Saving, "a.qchannel")),
            "a.qchannel を保存するためのメモリが足りません。");
  EXPECT_EQ(message(profile::EProfileError("refused")), "refused");
  // A thrown int carries no text, so the fixed fallback is shown.
  EXPECT_EQ(message(42), "Unknown error");
}

}  // namespace
