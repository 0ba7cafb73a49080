#include "tests/support/FormScenarios.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>

#include "rtl/Utf8.h"

// Where the front ends may differ, as the platform's own, and nowhere else:
//
// - Dialog and box look, focus after a box closes, Enter on a focused button, the port field's
//   frame and arrow size, an unfocused server field's highlight, which end of a long text a field
//   shows and whether a long name gets a scroll bar: each window takes its system's own controls.
// - The system's words in an error's reason (the file layer names the file and what failed the
//   same way; the reason after it is the system's own message).
// - The stand-in glyph a font draws for a byte that does not decode (☒ or �): the field's text is
//   the same stand-in character, and a save writes the same byte back.
// - Typing speed in a field of a megabyte under Wine, and captions a fresh Wine prefix clips
//   without a font link for Tahoma: Wine's, not the program's.
// - Completion in the server field, the port's arrows and dial after a focus change, matching a
//   catalogue file through its short name, the placeholder with no catalogue, the dial's glyph at
//   144 DPI and its drag cursor: the Windows window's own work; none of them changes what a row
//   below sees or saves.
// - The port field of either window takes digits only and brings its value within range when
//   the focus leaves it; qchannel's --port takes any text and refuses what is no port. Rows type
//   only what the field takes.
//
// qchannel runs the rows that need no window, as its user would: what is typed and chosen becomes
// set's options, 「保存」 runs set and 「読み込み」 show --json. Where it differs, by its nature:
// - It has no view of the form but the file. It shows the form while the file holds what the user
//   has (after a load, or a save, with nothing typed since) and what show --json and check say of
//   it; after any other last step the row checks only its boxes and the file's bytes.
// - It has no words for a delete, a move, a cancelled dialog or the add button's refusal of a
//   name (one already listed, an empty one, one IRC cannot carry: set refuses the whole save
//   instead); a row with any of them is marked as needing a window.
// - The window's question is set's refusal for want of --force, the disabled save button its
//   refusal in the button's hint, and the error and confirmation boxes what it prints.
// - set writes the fields named and keeps the file's others, where a window writes its whole
//   form: a save into a file the form was not loaded from differs in the fields not typed, so
//   such a row loads the file first.
// - show refuses a file that is not there, where the open dialog takes it for the defaults.
//
// Every row below runs alike in every front end that runs it.

namespace qstest {

namespace {

using S = TUserStep;

std::string Crlf(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (const std::string_view line : lines) text += std::string(line) + "\r\n";
  return text;
}

const std::u16string kNone = u"設定なし";
constexpr bool kNeedsWindow = true;

// A channel name past the length a server keeps, a start message past one line.
const std::string kLong = "#" + std::string(50, 'x');
const std::u16string kLong16 = u"#" + std::u16string(50, u'x');
const std::string kLongMessage(500, 'm');
const std::u16string kLongMessage16(500, u'm');

}  // namespace

const std::vector<TScenario>& FormScenarios() {
  static const std::vector<TScenario> scenarios = {
      {"the example typed in and saved",
       std::nullopt,
       {{S::TypeName, u"Sample Network"},
        {S::TypeServer, u"irc.example.net"},
        {S::TypePort, u"6697"},
        {S::ChooseUtf8},
        {S::AddChannel, u"lobby"},
        {S::AddChannel, u"#help"},
        {S::ToggleCheck, {}, 1},
        {S::ChooseStart, {}, 1},
        {S::TypeMessage, u"ようこそ"},
        {S::Save}},
       {},
       Crlf({"[Dest]", "Name=Sample Network", "Server=irc.example.net", "Port=6697", "UseUTF8=1",
             "", "[Channels]", "Count=2", "Name.1=#lobby", "AutoConnect.1=1", "Name.2=#help",
             "AutoConnect.2=0", "", "[Start]", "Channel=#lobby",
             "Message=\x82\xE6\x82\xA4\x82\xB1\x82\xBB", ""}),
       {u"Sample Network",
        u"irc.example.net",
        u"6697",
        true,
        {{u"#lobby", true}, {u"#help", false}},
        {kNone, u"#lobby", u"#help"},
        1,
        u"ようこそ",
        true},
       {0, 1, 0}},
      {"a name in other letter case and an empty name add nothing",
       std::nullopt,
       {{S::AddChannel, u"#Chat"}, {S::AddChannel, u"#chat"}, {S::AddChannel, u""}},
       {},
       std::nullopt,
       {u"", u"", u"6667", false, {{u"#Chat", true}}, {kNone, u"#Chat"}, 0, u"", false},
       {},
       kNeedsWindow},
      {"deleting keeps another start channel and drops its own",
       std::nullopt,
       {{S::TypeName, u"n"},
        {S::AddChannel, u"a"},
        {S::AddChannel, u"b"},
        {S::AddChannel, u"c"},
        {S::ChooseStart, {}, 2},
        {S::Delete, {}, 0},
        {S::Delete, {}, -1},
        {S::ChooseStart, {}, 2},
        {S::Delete, {}, 1}},
       {},
       std::nullopt,
       {u"n", u"", u"6667", false, {{u"#b", true}}, {kNone, u"#b"}, 0, u"", true},
       {},
       kNeedsWindow},
      {"a moved entry keeps its check mark and stays the start channel",
       std::nullopt,
       {{S::AddChannel, u"a"},
        {S::AddChannel, u"b"},
        {S::AddChannel, u"c"},
        {S::ToggleCheck, {}, 0},
        {S::ChooseStart, {}, 1},
        {S::MoveDown, {}, 0},
        {S::MoveUp, {}, 2}},
       {},
       std::nullopt,
       {u"",
        u"",
        u"6667",
        false,
        {{u"#b", true}, {u"#c", true}, {u"#a", false}},
        {kNone, u"#b", u"#c", u"#a"},
        3,
        u"",
        false},
       {},
       kNeedsWindow},
      {"a cancelled save writes and shows nothing",
       std::nullopt,
       {{S::TypeName, u"n"}, {S::AddChannel, u"a"}, {S::Save, {}, 0}},
       {},
       std::nullopt,
       {u"n", u"", u"6667", false, {{u"#a", true}}, {kNone, u"#a"}, 0, u"", true},
       {},
       kNeedsWindow},
      {"text the file cannot hold is refused before the dialog",
       std::nullopt,
       {{S::TypeName, u"n€"}, {S::AddChannel, u"a"}, {S::Save}},
       {},
       std::nullopt,
       {u"n€", u"", u"6667", false, {{u"#a", true}}, {kNone, u"#a"}, 0, u"", true},
       {0, 0, 1}},
      {"a save that would lose lines asks, and No keeps the file",
       Crlf({"lost", "[Dest]", "Name=x"}),
       {{S::TypeName, u"n"}, {S::AddChannel, u"a"}, {S::Save}},
       {false},
       Crlf({"lost", "[Dest]", "Name=x"}),
       {u"n", u"", u"6667", false, {{u"#a", true}}, {kNone, u"#a"}, 0, u"", true},
       {1, 0, 0}},
      {"a load replaces every field",
       Crlf({"[Dest]", "Name=n", "Server=s", "Port=70000", "UseUTF8=1", "[Channels]", "Count=2",
             "Name.1=#a", "Name.2=#B", "AutoConnect.2=0", "[Start]", "Channel=#b", "Message=m"}),
       {{S::TypeName, u"old"}, {S::AddChannel, u"old"}, {S::TypeMessage, u"old"}, {S::Load}},
       {},
       Crlf({"[Dest]", "Name=n", "Server=s", "Port=70000", "UseUTF8=1", "[Channels]", "Count=2",
             "Name.1=#a", "Name.2=#B", "AutoConnect.2=0", "[Start]", "Channel=#b", "Message=m"}),
       {u"n",
        u"s",
        u"65535",
        true,
        {{u"#a", true}, {u"#B", false}},
        {kNone, u"#a", u"#B"},
        2,
        u"m",
        true},
       {}},
      {"a file that is no channel file is refused and changes nothing",
       Crlf({"[Other]", "A=1"}),
       {{S::TypeName, u"kept"}, {S::AddChannel, u"kept"}, {S::Load}},
       {},
       Crlf({"[Other]", "A=1"}),
       {u"kept", u"", u"6667", false, {{u"#kept", true}}, {kNone, u"#kept"}, 0, u"", true},
       {0, 0, 1}},
      {"a save with no name is not ready and writes nothing",
       std::nullopt,
       {{S::AddChannel, u"a"}, {S::Save}},
       {},
       std::nullopt,
       {u"", u"", u"6667", false, {{u"#a", true}}, {kNone, u"#a"}, 0, u"", false},
       {}},
      {"an emptied port is refused",
       std::nullopt,
       {{S::TypeName, u"n"}, {S::TypePort, u""}, {S::AddChannel, u"a"}, {S::Save}},
       {},
       std::nullopt,
       {u"n", u"", u"", false, {{u"#a", true}}, {kNone, u"#a"}, 0, u"", true},
       {0, 0, 1}},
      {"a lone CR in the file asks, and Yes saves the line joined",
       Crlf({"[Dest]", "Name=n", "Server=s", "Port=6667", "UseUTF8=0", "", "[Channels]", "Count=1",
             "Name.1=#a", "AutoConnect.1=1", "", "[Start]", "Channel=#a", "Message=one\rtwo", ""}),
       {{S::Load}, {S::TypeServer, u"t"}, {S::Save}},
       {true},
       Crlf({"[Dest]", "Name=n", "Server=t", "Port=6667", "UseUTF8=0", "", "[Channels]", "Count=1",
             "Name.1=#a", "AutoConnect.1=1", "", "[Start]", "Channel=#a", "Message=onetwo", ""}),
       {u"n", u"t", u"6667", false, {{u"#a", true}}, {kNone, u"#a"}, 1, u"onetwo", true},
       {1, 1, 0}},
      {"marks warn of a name a server would cut, letters the encoding changes and a long message",
       std::nullopt,
       {{S::TypeName, u"n"},
        {S::AddChannel, u"ｱｲｳ"},
        {S::AddChannel, kLong16},
        {S::AddChannel, u"ok"},
        {S::ChooseStart, {}, 3},
        {S::TypeMessage, kLongMessage16},
        {S::Save}},
       {},
       Crlf({"[Dest]", "Name=n", "Server=", "Port=6667", "UseUTF8=0", "", "[Channels]", "Count=3",
             "Name.1=#\xB1\xB2\xB3", "AutoConnect.1=1", "Name.2=" + kLong, "AutoConnect.2=1",
             "Name.3=#ok", "AutoConnect.3=1", "", "[Start]", "Channel=#ok",
             "Message=" + kLongMessage, ""}),
       {u"n",
        u"",
        u"6667",
        false,
        {{u"#ｱｲｳ", true}, {kLong16, true}, {u"#ok", true}},
        {kNone, u"#ｱｲｳ", kLong16, u"#ok"},
        3,
        kLongMessage16,
        true,
        {0, 1},
        true},
       {0, 1, 0}},
      {"in UTF-8 half-width letters keep no mark, and a blank at the message's end has one",
       std::nullopt,
       {{S::TypeName, u"n"},
        {S::ChooseUtf8},
        {S::AddChannel, u"ｱｲｳ"},
        {S::AddChannel, kLong16},
        {S::TypeMessage, u"hi "},
        {S::Save}},
       {},
       Crlf({"[Dest]", "Name=n", "Server=", "Port=6667", "UseUTF8=1", "", "[Channels]", "Count=2",
             "Name.1=#\xB1\xB2\xB3", "AutoConnect.1=1", "Name.2=" + kLong, "AutoConnect.2=1", "",
             "[Start]", "Channel=", "Message=hi ", ""}),
       {u"n",
        u"",
        u"6667",
        true,
        {{u"#ｱｲｳ", true}, {kLong16, true}},
        {kNone, u"#ｱｲｳ", kLong16},
        0,
        u"hi ",
        true,
        {1},
        true},
       {0, 1, 0}},
      {"a load shows the file's marks",
       Crlf({"[Dest]", "Name=n", "Server=s", "Port=6667", "UseUTF8=0", "", "[Channels]", "Count=2",
             "Name.1=#\xB1", "AutoConnect.1=1", "Name.2=#b", "AutoConnect.2=0", "", "[Start]",
             "Channel=", "Message= hi", ""}),
       {{S::Load}},
       {},
       Crlf({"[Dest]", "Name=n", "Server=s", "Port=6667", "UseUTF8=0", "", "[Channels]", "Count=2",
             "Name.1=#\xB1", "AutoConnect.1=1", "Name.2=#b", "AutoConnect.2=0", "", "[Start]",
             "Channel=", "Message= hi", ""}),
       {u"n",
        u"s",
        u"6667",
        false,
        {{u"#ｱ", true}, {u"#b", false}},
        {kNone, u"#ｱ", u"#b"},
        0,
        u" hi",
        true,
        {0},
        true},
       {}},
  };
  return scenarios;
}

void RunScenario(const TScenario& scenario, TFrontEnd& frontEnd, const TTempDir& folder) {
  SCOPED_TRACE(scenario.Name);
  const std::string path = folder.File("scenario.qchannel");
  if (scenario.FileBefore) WriteBytes(path, *scenario.FileBefore);
  std::vector<bool> answers = scenario.Answers;
  for (const TUserStep& step : scenario.Steps) frontEnd.Do(step, path, answers);
  EXPECT_TRUE(answers.empty()) << "questions left unasked";
  // A front end with no view of the form at this point has only the file to show.
  if (const std::optional<TShownForm> shown = frontEnd.Shown()) {
    EXPECT_EQ(*shown, scenario.Shown);
  }
  EXPECT_EQ(frontEnd.Boxes(), scenario.Boxes);
  if (scenario.FileAfter)
    EXPECT_EQ(ReadBytes(path), *scenario.FileAfter);
  else
    EXPECT_EQ(MTime(path), -1) << "a file was written";
}

void PrintTo(const TShownForm& form, std::ostream* out) {
  auto text = [](const std::u16string& s) { return '"' + rtl::Utf16ToUtf8(s) + '"'; };
  *out << "{name " << text(form.Name) << ", server " << text(form.Server) << ", port "
       << text(form.Port) << (form.Utf8 ? ", UTF-8" : ", ISO-2022-JP") << ", channels [";
  for (const auto& [name, checked] : form.Channels) *out << text(name) << (checked ? "+ " : "- ");
  *out << "], start list [";
  for (const std::u16string& entry : form.StartEntries) *out << text(entry) << ' ';
  *out << "] at " << form.StartEntry << ", message " << text(form.Message)
       << (form.SaveEnabled ? ", save enabled" : ", save disabled") << ", marked entries [";
  for (const int entry : form.MarkedChannels) *out << entry << ' ';
  *out << "]" << (form.MessageMarked ? ", message marked}" : "}");
}

}  // namespace qstest
