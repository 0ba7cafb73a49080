// qchannel as a user runs it: command lines in, exit code, standard output and the files' bytes
// out. The same table runs natively and, in the Windows build, under Wine.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/Qchannel.h"
#include "tests/support/Files.h"

namespace {

using qstest::ReadBytes;
using qstest::TTempDir;

// The window's own file: two channels, the first the start channel, a Japanese message.
const std::string kSample =
    "[Dest]\r\nName=Sample Network\r\nServer=server1\r\nPort=6667\r\nUseUTF8=0\r\n\r\n"
    "[Channels]\r\nCount=2\r\nName.1=#lobby\r\nAutoConnect.1=1\r\nName.2=#help\r\n"
    "AutoConnect.2=0\r\n\r\n[Start]\r\nChannel=#lobby\r\nMessage=\x82\xE6\x82\xA4\x82\xB1\x82\xBB"
    "\r\n\r\n";

// The exact text show --json prints for kSample and, fed to new, the document that gives kSample
// back byte for byte. The two constants therefore have to change together: UseUTF8=0 pairs with
// "iso-2022-jp", AutoConnect.1=1 with true, and the Shift_JIS bytes of the message with the same
// text in UTF-8. The line break after the closing brace is part of the expected output.
const std::string kSampleJson = R"({
  "name": "Sample Network",
  "server": "server1",
  "port": 6667,
  "encoding": "iso-2022-jp",
  "channels": [
    {
      "name": "#lobby",
      "autoConnect": true
    },
    {
      "name": "#help",
      "autoConnect": false
    }
  ],
  "start": "#lobby",
  "message": "ようこそ"
}
)";

// A file the window did not write: a stray byte, a key of another program, a section in lower
// case, a channel beyond Count, another program's section, a repeated section and text after a
// byte 26.
const std::string kForeign =
    "[Dest]\r\nName=A\x81\r\nX=1\r\n[channels]\r\nCount=1\r\nName.1=#a\r\nName.2=#old\r\n"
    "[Other]\r\nk=v\r\n[Dest]\r\nName=B\r\n\x1Atrailing";

// Sound, but with a port out of range, a name IRC cannot carry, a name a server would cut and a
// start message longer than one IRC line.
const std::string kFaulty =
    "[Dest]\r\nName=N\r\nPort=70000\r\nUseUTF8=1\r\n[Channels]\r\nCount=3\r\nName.1=#a b\r\n"
    "Name.2=#" +
    std::string(50, 'x') +
    "\r\nName.3=#ok\r\n[Start]\r\nChannel=#ok\r\nMessage=" + std::string(500, 'm') + "\r\n";

// Swaps each occurrence of from, left to right, and returns the changed copy. A from that does not
// occur leaves the text as it was without any complaint, so a misspelt pattern in a table row
// quietly tests the plain sample. An empty from would never end, because find matches it again at
// each position.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so a replacement that contains from is not
  // replaced again. With "a@b", "@" and "/t/" the match is at 1, the text becomes "a/t/b" and the
  // search resumes at 4, on the "b".
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

// What one run leaves behind, taken out of the console so that a test can compare it after the
// console is gone.
struct TRun {
  // The tests expect 0 to 3, so a run that never set its code cannot pass for one of those.
  int Code = -1;
  std::string Out;
  std::string Err;
};

// Runs the command inside the test process: qchannel::Run gets a console made of strings, so no
// child process or terminal takes part. Files are still real ones, which is why callers pass paths
// into a scratch folder.
TRun RunQchannel(std::vector<std::string> arguments, const std::string& input = {},
                 bool japanese = true) {
  // Stands in the place of argv[0]. The tables leave the program's name out, and without this line
  // the command itself would be taken for it.
  arguments.insert(arguments.begin(), "qchannel");
  qchannel::TConsole console;
  // Chooses the language of the texts. The expected messages in the tables are Japanese, so true
  // is the default and only the help test passes false.
  console.Japanese = japanese;
  // Hands over the whole input whatever size is asked for. The reference to input stays good
  // because the lambda lives in console, which ends before the parameter does.
  console.ReadInput = [&](std::size_t) { return input; };
  TRun run;
  run.Code = qchannel::Run(arguments, console);
  run.Out = std::move(console.Out);
  run.Err = std::move(console.Err);
  return run;
}

// One row of a table, filled by position, so a new member belongs at the end with a default or
// each row has to change. Rows may stop early: without after no file is looked at, and without
// errHas standard error must be empty.
struct TCase {
  const char* name;
  // A name that ends in "/" makes a folder and its bytes are ignored. That is how a row puts a
  // folder where the command wants to write a file.
  std::map<std::string, std::string> before;  // files in the scratch folder; "name/" a folder
  std::vector<std::string> arguments;         // "@" stands for the scratch folder
  std::string input;
  int code;
  std::string out;  // "@" stands for the scratch folder
  // Each file's bytes afterwards; nothing for a file that must not exist.
  std::map<std::string, std::optional<std::string>> after = {};
  // Only a piece is compared, as a file error carries text beyond what the row fixes. This one is
  // taken literally: "@" is not replaced here, nor in input or in the bytes of before and after.
  std::string errHas = {};  // a piece of standard error; empty: standard error is empty
};

// Plays each row from setup to the files' bytes. The checks are EXPECT and not ASSERT, so a
// failing row does not keep the later ones from running, and the trace names the row.
void RunTable(const std::vector<TCase>& cases) {
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each row, so a file saved by one row cannot turn up as an existing file in the
    // next.
    TTempDir dir;
    for (const auto& [name, bytes] : c.before) {
      if (name.ends_with('/'))
        dir.Folder(name.substr(0, name.size() - 1));
      else
        dir.Put(name, bytes);
    }
    // The folder's path is known only now, so "@" is filled in here and again in the expected
    // output, both times with the same slash form. Otherwise a path that check prints would not
    // match the one it was given.
    std::vector<std::string> arguments;
    for (const std::string& argument : c.arguments)
      arguments.push_back(Replace(argument, "@", dir.Slash()));
    const TRun run = RunQchannel(arguments, c.input);
    EXPECT_EQ(run.Code, c.code) << run.Err;
    EXPECT_EQ(run.Out, Replace(c.out, "@", dir.Slash()));
    // An exit code other than 0 does not imply text on standard error: check reports the problems
    // it finds on standard output and returns 1, and those rows leave errHas empty.
    if (c.errHas.empty())
      EXPECT_EQ(run.Err, "");
    else
      EXPECT_NE(run.Err.find(c.errHas), std::string::npos) << run.Err;
    // Only the files named here are compared; others in the folder go unnoticed. A row that wants
    // to prove nothing was written has to name the file.
    for (const auto& [name, bytes] : c.after) {
      SCOPED_TRACE(name);
      // Tests whether the optional holds a value, not whether the bytes are empty. An empty string
      // asks for an existing file of no bytes, nullopt for no file at all.
      if (bytes)
        EXPECT_EQ(ReadBytes(dir.File(name)), *bytes);
      else
        EXPECT_FALSE(std::filesystem::exists(dir.File(name)));
    }
  }
}

// Lines of numbers the file's reader cannot take: each reads as its default.
const std::string kUnread =
    Replace(Replace(Replace(kSample, "Port=6667", "Port=7000 ;old"), "UseUTF8=0", "UseUTF8=1 "),
            "AutoConnect.1=1", "AutoConnect.1=no");

// The exit codes these rows fix: show gives 0 even for a file with findings, check gives 1 as soon
// as one finding is an error and 0 when there are only warnings, and both give 3 for a file they
// cannot read. When check has several files, 3 outweighs 1 and the remaining files are still
// reported, as the last row shows.
TEST(Qchannel, ShowAndCheck) {
  // The sizes in the expected texts follow from kFaulty. "#" and 50 letters make 51 bytes, one
  // over the limit of 50. For the message, "PRIVMSG " is 8 bytes, "#ok" 3, " :" 2, the text 500
  // and the line break 2, together 515 against 512. Changing the channel name or either repeat
  // count changes these numbers.
  RunTable({
      {"show prints the fields as the window shows them",
       {{"s.qchannel", kSample}},
       {"show", "@s.qchannel"},
       "",
       0,
       "つなぐ場所: Sample Network\nサーバー: server1\nポート: 6667\n文字コード: ISO-2022-JP\n"
       "入るチャンネル:\n  [x] #lobby\n  [ ] #help\nスタートチャンネル: #lobby\n"
       "メッセージ: ようこそ\n",
       {{"s.qchannel", kSample}}},
      {"show brings the port into range and shows control bytes as pictures",
       {{"p.qchannel", "[Dest]\r\nName=a\x1B[2Jb\r\nPort=0\r\n"}},
       {"show", "@p.qchannel"},
       "",
       0,
       "つなぐ場所: a\xE2\x90\x9B[2Jb\nサーバー: \nポート: 1\n文字コード: ISO-2022-JP\n"
       "入るチャンネル:\nスタートチャンネル: 設定なし\nメッセージ: \n"},
      {"show --json of the window's file holds nothing else",
       {{"s.qchannel", kSample}},
       {"show", "--json", "@s.qchannel"},
       "",
       0,
       kSampleJson},
      {"show --json says what it leaves out",
       {{"f.qchannel", kForeign}},
       {"show", "@f.qchannel", "--json"},
       "",
       0,
       R"({
  "name": "A�",
  "server": "",
  "port": 6667,
  "encoding": "iso-2022-jp",
  "channels": [
    {
      "name": "#a",
      "autoConnect": true
    }
  ],
  "start": "",
  "message": "",
  "leftOut": {
    "otherLines": [
      "X=1",
      "[channels]",
      "Name.2=#old",
      "[Other]",
      "k=v",
      "[Dest]",
      "Name=B"
    ],
    "undecodable": [
      "/name"
    ],
    "textAfterByte26": true
  },
  "findings": [
    {
      "weight": "needsYes",
      "text": "ファイルの終わりを示す文字 (文字コード 26) より後ろのテキスト"
    },
    {
      "weight": "needsYes",
      "text": "前のセクションと同じ名前 (大文字と小文字は区別しません) のため読み込まれないセクション「[Dest]」とその行"
    }
  ]
}
)",
       {{"f.qchannel", kForeign}}},
      {"show --json names the port line it does not give back",
       {{"p.qchannel", "[Dest]\r\nName=N\r\nPort=0x1A0B\r\n"}},
       {"show", "--json", "@p.qchannel"},
       "",
       0,
       R"({
  "name": "N",
  "server": "",
  "port": 6667,
  "encoding": "iso-2022-jp",
  "channels": [],
  "start": "",
  "message": "",
  "leftOut": {
    "otherLines": [
      "Port=0x1A0B"
    ]
  }
}
)"},
      {"show of a missing file is a file error",
       {},
       {"show", "@none.qchannel"},
       "",
       3,
       "",
       {{"none.qchannel", std::nullopt}},
       "none.qchannel"},
      {"show of a file that is no channel file is refused in the window's words",
       {{"x.txt", "just text\r\n"}},
       {"show", "@x.txt"},
       "",
       3,
       "",
       {{"x.txt", "just text\r\n"}},
       "x.txtはチャンネル設定ファイルではありません。読み込みを中止しました。"},
      {"check of the window's file prints nothing",
       {{"s.qchannel", kSample}},
       {"check", "@s.qchannel"},
       "",
       0,
       ""},
      {"check names every problem and mark, one per line",
       {{"f.qchannel", kFaulty}},
       {"check", "@f.qchannel"},
       "",
       1,
       "@f.qchannel: エラー: 「ポート」の「70000」は使えません。1 から 65535 "
       "までの数を入力してください。\n"
       "@f.qchannel: エラー: 入るチャンネル「#a b」: チャンネル名に空白は使えません。\n"
       "@f.qchannel: 警告: 入るチャンネル「#" +
           std::string(50, 'x') +
           "」: UTF-8 で 51 バイトです。 50 バイトを超えるチャンネル名は、サーバーが切り詰める"
           "ことがあります。\n"
           "@f.qchannel: 警告: メッセージ: 開始メッセージが IRC の 1 行に収まりません。"
           "「PRIVMSG <チャンネル> :」と改行を含めて UTF-8 で 515 バイトです (上限 512 バイト)。\n",
       {{"f.qchannel", kFaulty}}},
      {"check: marks alone are warnings, and a name outside JIS X 0208 is one in ISO-2022-JP",
       {{"w.qchannel", "[Dest]\r\nName=N\r\n[Channels]\r\nCount=1\r\nName.1=#\xB1\r\n"}},
       {"check", "@w.qchannel"},
       "",
       0,
       "@w.qchannel: 警告: 入るチャンネル「#ｱ」: ISO-2022-JP で 8 バイトです。 「ｱ」(半角カタカナ)"
       "は JIS X 0208 にない文字です。クライアントによって送り方が異なり、別のチャンネルに"
       "入ることがあります。\n"},
      {"check names each line of a number the reader cannot take, as a warning",
       {{"u.qchannel", kUnread}},
       {"check", "@u.qchannel"},
       "",
       0,
       "@u.qchannel: 警告: 「Port=7000 ;old」は数として読めないため、6667 として扱われます。\n"
       "@u.qchannel: 警告: 「UseUTF8=1 」は数として読めないため、0 として扱われます。\n"
       "@u.qchannel: 警告: 「AutoConnect.1=no」は数として読めないため、1 として扱われます。\n"},
      {"check names every field the chat client reads without its blanks or quotes",
       {{"b.qchannel", Replace(Replace(kSample, "Name=Sample Network", "Name=Net "),
                               "Message=\x82\xE6\x82\xA4\x82\xB1\x82\xBB", "Message=\"hi\"")}},
       {"check", "@b.qchannel"},
       "",
       0,
       "@b.qchannel: 警告: メッセージ: チャット クライアントは、両端の空白とタブ、全体を囲む"
       "一組の引用符 (\" か ') を取り除いて読みます。\n"
       "@b.qchannel: 警告: つなぐ場所: チャット クライアントは、両端の空白とタブ、全体を囲む"
       "一組の引用符 (\" か ') を取り除いて読みます。\n"},
      {"check: a file the save button would stay off for",
       {{"e.qchannel", "[Dest]\r\nServer=s\r\n"}},
       {"check", "@e.qchannel"},
       "",
       1,
       "@e.qchannel: エラー: 保存するには、つなぐ場所の名前を入力し、チャンネルを 1 つ以上"
       "追加してください。\n"},
      {"check goes on past a file it cannot read and ends with the file error",
       {{"f.qchannel", kFaulty}, {"s.qchannel", kSample}},
       {"check", "@none.qchannel", "@s.qchannel", "@f.qchannel"},
       "",
       3,
       "@f.qchannel: エラー: 「ポート」の「70000」は使えません。1 から 65535 "
       "までの数を入力してください。\n"
       "@f.qchannel: エラー: 入るチャンネル「#a b」: チャンネル名に空白は使えません。\n"
       "@f.qchannel: 警告: 入るチャンネル「#" +
           std::string(50, 'x') +
           "」: UTF-8 で 51 バイトです。 50 バイトを超えるチャンネル名は、サーバーが切り詰める"
           "ことがあります。\n"
           "@f.qchannel: 警告: メッセージ: 開始メッセージが IRC の 1 行に収まりません。"
           "「PRIVMSG <チャンネル> :」と改行を含めて UTF-8 で 515 バイトです (上限 512 バイト)。\n",
       {},
       "none.qchannel"},
  });
}

// check fails a file exactly when set without --force refuses it, and show --json reports what
// both go by.
TEST(Qchannel, CheckSetAndJsonAgree) {
  // needsYes is the answer all three commands must agree on. textAfterByte26 is only one of the
  // reasons for it, so it can be false while needsYes is true, as for a stray line or a lone CR.
  struct TFile {
    const char* name;
    std::string file;
    bool needsYes;
    bool textAfterByte26;
  };
  // A byte 26 counts only when text follows it on its own line: in the second row whole lines come
  // after it and both flags stay false. When adding rows, note that a \x escape takes in each hex
  // digit that follows, so a letter from a to f or a digit right after one needs a separate string
  // literal.
  const TFile cases[] = {
      {"the window's file", kSample, false, false},
      {"a byte 26 that only ends a line",
       Replace(kSample, "Name=Sample Network\r\n", "Name=Sample Network\x1A\r\n"), false, false},
      {"a byte 26 that ends the file", kSample + "\x1A\r\n", false, false},
      {"text after a byte 26", kSample + "\x1A[Other]\r\n", true, true},
      {"a line before the first section", "stray line\r\n" + kSample, true, false},
      {"a lone CR inside a line",
       Replace(kSample, "Server=server1\r\n", "Server=server1\rPort=7000\r\n"), true, false},
  };
  for (const TFile& c : cases) {
    SCOPED_TRACE(c.name);
    TTempDir dir;
    const std::string path = dir.Put("f.qchannel", c.file);
    // check and show come before set because set rewrites the file when it succeeds. Run later,
    // they would judge the saved file and not the one in the row.
    const TRun check = RunQchannel({"check", path});
    EXPECT_EQ(check.Code, c.needsYes ? 1 : 0) << check.Out << check.Err;
    EXPECT_EQ(check.Out.find("要確認: ") != std::string::npos, c.needsYes) << check.Out;

    // show never refuses over such findings, so the code is 0 for each row and the finding shows
    // only in the document, as its weight.
    const TRun json = RunQchannel({"show", "--json", path});
    EXPECT_EQ(json.Code, 0);
    EXPECT_EQ(json.Out.find("\"needsYes\"") != std::string::npos, c.needsYes) << json.Out;
    EXPECT_EQ(json.Out.find("\"textAfterByte26\": true") != std::string::npos, c.textAfterByte26)
        << json.Out;

    // The new message differs from the one in kSample, so a save is bound to change the bytes.
    // With the message already in the file, a save could leave the bytes equal and the check below
    // would take it for a refusal.
    const TRun set = RunQchannel({"set", path, "--message", "x"});
    EXPECT_EQ(set.Code, c.needsYes ? 1 : 0) << set.Err;
    // Refused means untouched and accepted means changed; one comparison covers both directions.
    EXPECT_EQ(ReadBytes(path) == c.file, c.needsYes);
  }
}

// Codes here: 0 for a save, 1 for content that is refused, 2 for a command line that contradicts
// itself, 3 for a path that cannot be written. Channel names are compared in the form the file
// holds and without regard to letter case: U+FFE0 and U+00A2 both become the bytes 81 91, so
// giving both is a repeated channel. The start channel is written in the list's spelling, so
// --start LOBBY with channel lobby saves "#lobby".
TEST(Qchannel, Set) {
  const std::string other = "[Other]\r\nkey=value\r\n\r\n";
  // --channel describes the whole list afresh: "#help" without ":off" gets AutoConnect 1 although
  // the file had 0 for it. When the list shrinks from two to one, only Count and the first pair
  // are rewritten; the old Name.2 and AutoConnect.2 lines stay behind, beyond Count.
  RunTable({
      {"set changes only what is named and keeps every other line",
       {{"s.qchannel", kSample + other}},
       {"set", "@s.qchannel", "--port", "7000", "--encoding=utf-8"},
       "",
       0,
       "s.qchannelに保存しました。\n",
       {{"s.qchannel",
         Replace(Replace(kSample, "Port=6667", "Port=7000"), "UseUTF8=0", "UseUTF8=1") + other}}},
      {"set creates a missing file with the window's defaults",
       {},
       {"set", "@n.qchannel", "--name", "Net", "--channel", "lobby", "--channel", "#help:off",
        "--start", "LOBBY", "--message", "ようこそ"},
       "",
       0,
       "n.qchannelに保存しました。\n",
       {{"n.qchannel", Replace(Replace(kSample, "Sample Network", "Net"), "server1", "")}}},
      {"set --channel replaces the list and the start channel stays where the list still has it",
       {{"s.qchannel", kSample}},
       {"set", "@s.qchannel", "--channel", "#help", "--channel", "#LOBBY"},
       "",
       0,
       "s.qchannelに保存しました。\n",
       {{"s.qchannel",
         "[Dest]\r\nName=Sample Network\r\nServer=server1\r\nPort=6667\r\nUseUTF8=0\r\n\r\n"
         "[Channels]\r\nCount=2\r\nName.1=#help\r\nAutoConnect.1=1\r\nName.2=#LOBBY\r\n"
         "AutoConnect.2=1\r\n\r\n[Start]\r\nChannel=#LOBBY\r\n"
         "Message=\x82\xE6\x82\xA4\x82\xB1\x82\xBB\r\n\r\n"}}},
      {"set --channel without the start channel leaves none",
       {{"s.qchannel", kSample}},
       {"set", "@s.qchannel", "--channel", "#help"},
       "",
       0,
       "s.qchannelに保存しました。\n",
       {{"s.qchannel",
         Replace(Replace(kSample, "Count=2\r\nName.1=#lobby\r\nAutoConnect.1=1\r\nName.2=#help",
                         "Count=1\r\nName.1=#help\r\nAutoConnect.1=1\r\nName.2=#help"),
                 "Channel=#lobby", "Channel=")}}},
      {"set refuses text code page 932 cannot hold, and writes nothing",
       {{"s.qchannel", kSample}},
       {"set", "@s.qchannel", "--name", "caf\xC3\xA9", "--port", "0"},
       "",
       1,
       "",
       {{"s.qchannel", kSample}},
       "s.qchannel: つなぐ場所: 「é」(U+00E9) はシフトJISで保存できない文字です。"},
      {"set refuses a channel IRC cannot carry, and writes nothing",
       {},
       {"set", "@n.qchannel", "--name", "N", "--channel", "a,b"},
       "",
       1,
       "",
       {{"n.qchannel", std::nullopt}},
       "入るチャンネル「a,b」: チャンネル名にカンマ (,) は使えません。"},
      {"set finds names as the file holds them: look-alikes are one channel",
       {},
       {"set", "@n.qchannel", "--name", "N", "--channel", "#a\xEF\xBF\xA0", "--channel",
        "#a\xC2\xA2"},
       "",
       2,
       "",
       {{"n.qchannel", std::nullopt}},
       "二度指定されています"},
      {"set takes a look-alike of a channel as its start channel",
       {},
       {"set", "@n.qchannel", "--name", "N", "--channel", "#a\xC2\xA2", "--start", "#a\xC2\xA2"},
       "",
       0,
       "n.qchannelに保存しました。\n",
       {{"n.qchannel",
         "[Dest]\r\nName=N\r\nServer=\r\nPort=6667\r\nUseUTF8=0\r\n\r\n[Channels]\r\n"
         "Count=1\r\nName.1=#a\x81\x91\r\nAutoConnect.1=1\r\n\r\n[Start]\r\n"
         "Channel=#a\x81\x91\r\nMessage=\r\n\r\n"}}},
      {"set refuses a start channel that is not in the list",
       {{"s.qchannel", kSample}},
       {"set", "@s.qchannel", "--start", "#nowhere"},
       "",
       1,
       "",
       {{"s.qchannel", kSample}},
       "スタートチャンネル「#nowhere」は入るチャンネルにありません。"},
      {"set keeps a port out of range from the file only when told a new one",
       {{"p.qchannel", Replace(kSample, "Port=6667", "Port=0")}},
       {"set", "@p.qchannel", "--server", "s2"},
       "",
       1,
       "",
       {{"p.qchannel", Replace(kSample, "Port=6667", "Port=0")}},
       "「ポート」の「0」は使えません。1 から 65535 までの数を入力してください。"},
      {"set asks no question but refuses a file a save would lose content of",
       {{"l.qchannel", "stray line\r\n" + kSample}},
       {"set", "@l.qchannel", "--port", "7000"},
       "",
       1,
       "",
       {{"l.qchannel", "stray line\r\n" + kSample}},
       "--force"},
      {"set --force saves it all the same",
       {{"l.qchannel", "stray line\r\n" + kSample}},
       {"set", "@l.qchannel", "--port", "7000", "--force"},
       "",
       0,
       "l.qchannelに保存しました。\n",
       {{"l.qchannel", Replace(kSample, "Port=6667", "Port=7000")}}},
      {"set keeps the lines of fields it is not given, byte for byte, even unreadable ones",
       {{"u.qchannel", kUnread}},
       {"set", "@u.qchannel", "--name", "New"},
       "",
       0,
       "u.qchannelに保存しました。\n",
       {{"u.qchannel", Replace(kUnread, "Name=Sample Network", "Name=New")}}},
      {"set writes the field it is given over an unreadable line",
       {{"u.qchannel", kUnread}},
       {"set", "@u.qchannel", "--port", "7001"},
       "",
       0,
       "u.qchannelに保存しました。\n",
       {{"u.qchannel", Replace(kUnread, "Port=7000 ;old", "Port=7001")}}},
      {"set adds the keys every channel file holds where they are missing",
       {{"m.qchannel", "[Dest]\r\nName=N\r\n[Channels]\r\nCount=1\r\nName.1=#a\r\n"}},
       {"set", "@m.qchannel", "--message", "hi"},
       "",
       0,
       "m.qchannelに保存しました。\n",
       {{"m.qchannel",
         "[Dest]\r\nName=N\r\nServer=\r\nPort=6667\r\nUseUTF8=0\r\n\r\n[Channels]\r\n"
         "Count=1\r\nName.1=#a\r\n\r\n[Start]\r\nChannel=\r\nMessage=hi\r\n\r\n"}}},
      {"set into a folder that does not exist is a file error",
       {},
       {"set", "@no/n.qchannel", "--name", "N", "--channel", "#a"},
       "",
       3,
       "",
       {},
       "n.qchannel"},
  });
}

// A save says its first twenty warnings and how many more there are; check says every one.
TEST(Qchannel, ASaveCountsTheWarningsPastItsTwentieth) {
  // 23 is the limit of twenty plus three, so the closing line has to say 3. Each name is "#", its
  // number and 60 letters, 62 or 63 bytes and so over the limit of 50 that brings a warning.
  std::string file = "[Dest]\r\nName=N\r\n[Channels]\r\nCount=23\r\n";
  // Starts at 1 because the keys do. The number in the name keeps the channels distinct, so the
  // long name is the thing being tested and not a repeated channel.
  for (int n = 1; n <= 23; ++n)
    file += "Name." + std::to_string(n) + "=#" + std::to_string(n) + std::string(60, 'x') + "\r\n";
  TTempDir dir;
  // Counts occurrences of the piece, not line breaks. Each warning about a channel holds it once,
  // and the closing line has other words after its mark, so it is not counted.
  const auto lines = [](const std::string& text, const std::string& piece) {
    std::size_t count = 0;
    for (std::size_t at = 0; (at = text.find(piece, at)) != std::string::npos; ++at) ++count;
    return count;
  };
  for (const char* command : {"set", "check"}) {
    SCOPED_TRACE(command);
    // Written again for each command, since set has already saved over the file by the time check
    // gets its turn.
    dir.Put("w.qchannel", file);
    const TRun run = std::string(command) == "set"
                         ? RunQchannel({"set", dir.File("w.qchannel"), "--port", "7000"})
                         : RunQchannel({"check", dir.File("w.qchannel")});
    // Warnings alone stop neither command: the save goes through and check still returns 0.
    EXPECT_EQ(run.Code, 0) << run.Err;
    // set keeps standard output for the line about the saved file and warns on standard error,
    // while check's findings are its output. Both choices are members of run, so the reference
    // binds to the member itself and makes no copy.
    const std::string& said = std::string(command) == "set" ? run.Err : run.Out;
    EXPECT_EQ(lines(said, "警告: 入るチャンネル"), std::string(command) == "set" ? 20u : 23u);
    const std::string more =
        "警告: ほかに 3 件の警告があります。すべてを見るには qchannel check "
        "を使ってください。\n";
    // Being at the very end matters as well as being there: after the count no further warning may
    // follow. For check the same line must be missing.
    EXPECT_EQ(said.ends_with(more), std::string(command) == "set") << said;
  }
}

// The codes tell apart who is at fault: 2 for a document that cannot be read as a channel file's
// description, 1 for a sound document whose content or target is refused, 3 for a failed write.
// Whichever it is, the files named in after must look as they did before the command.
TEST(Qchannel, New) {
  // The first element gives only the required members and a channel as a bare string, so it tests
  // the defaults; the second gives nearly all of them. Its start "#B" differs in case from the
  // channel "#b" on purpose, and the expected file has the list's "#b".
  const std::string twoFiles = R"([
    {"file": "one.qchannel", "name": "One", "channels": ["#a"]},
    {"file": "two.qchannel", "name": "Two", "port": 7000, "encoding": "utf-8",
     "channels": [{"name": "#b", "autoConnect": false}], "start": "#B", "message": "hi"}
  ])";
  const std::string one =
      "[Dest]\r\nName=One\r\nServer=\r\nPort=6667\r\nUseUTF8=0\r\n\r\n[Channels]\r\nCount=1\r\n"
      "Name.1=#a\r\nAutoConnect.1=1\r\n\r\n[Start]\r\nChannel=\r\nMessage=\r\n\r\n";
  const std::string two =
      "[Dest]\r\nName=Two\r\nServer=\r\nPort=7000\r\nUseUTF8=1\r\n\r\n[Channels]\r\nCount=1\r\n"
      "Name.1=#b\r\nAutoConnect.1=0\r\n\r\n[Start]\r\nChannel=#b\r\nMessage=hi\r\n\r\n";
  // Builds an array whose first element is sound and whose second carries the name under test. A
  // first file that was written anyway would then show up. The name is pasted in unescaped, so
  // callers write it as JSON would: "sub\\\\x" in C++ is sub\\x in the document and means sub\x.
  auto withFile = [&](const std::string& file) {
    return "[{\"file\": \"one.qchannel\", \"name\": \"One\", \"channels\": [\"#a\"]},"
           " {\"file\": \"" +
           file + "\", \"name\": \"N\", \"channels\": [\"#a\"]}]";
  };
  // Not const, as the file name rows are appended below. Of the numbers expected here, column 18
  // is the "]" after "tru": the second line begins with a blank, "[" is its 14th character and
  // "tru" takes 15 to 17. In the row that puts files back, two.qchannel is a folder, so writing it
  // fails after one.qchannel was replaced, and "old" has to return.
  std::vector<TCase> cases = {
      {"new from standard input gives the window's file back",
       {},
       {"new", "@s.qchannel", "--json", "-"},
       kSampleJson,
       0,
       "s.qchannelに保存しました。\n",
       {{"s.qchannel", kSample}}},
      {"new from a file",
       {{"east.json", kSampleJson}},
       {"new", "@s.qchannel", "--json", "@east.json"},
       "",
       0,
       "s.qchannelに保存しました。\n",
       {{"s.qchannel", kSample}}},
      {"new refuses to replace a file",
       {{"s.qchannel", "old"}},
       {"new", "@s.qchannel", "--json", "-"},
       kSampleJson,
       1,
       "",
       {{"s.qchannel", "old"}},
       "--force"},
      {"new --force saves over it as the window does, keeping its other lines",
       {{"s.qchannel", "[Other]\r\nk=v\r\n"}},
       {"new", "@s.qchannel", "--json", "-", "--force"},
       kSampleJson,
       0,
       "s.qchannelに保存しました。\n",
       {{"s.qchannel", "[Other]\r\nk=v\r\n\r\n" + kSample}}},
      {"new writes one file per element of an array",
       {},
       {"new", "--json", "-", "--out-dir", "@"},
       twoFiles,
       0,
       "one.qchannelに保存しました。\ntwo.qchannelに保存しました。\n",
       {{"one.qchannel", one}, {"two.qchannel", two}}},
      {"new writes none of the files when one element is refused",
       {},
       {"new", "--json", "-", "--out-dir", "@"},
       Replace(twoFiles, "\"hi\"", "\"\\u00e9\""),
       1,
       "",
       {{"one.qchannel", std::nullopt}, {"two.qchannel", std::nullopt}},
       "two.qchannel: メッセージ: 「é」(U+00E9) はシフトJISで保存できない文字です。"},
      {"new puts back what it wrote when a later file cannot be written",
       {{"one.qchannel", "old"}, {"two.qchannel/", ""}},
       {"new", "--json", "-", "--out-dir", "@", "--force"},
       twoFiles,
       3,
       "",
       {{"one.qchannel", "old"}},
       "two.qchannel"},
      {"new refuses a second element naming the same file in another letter case",
       {},
       {"new", "--json", "-", "--out-dir", "@"},
       withFile("ONE.qchannel"),
       1,
       "",
       {{"one.qchannel", std::nullopt}},
       "「ONE.qchannel」は /0/file と同じファイルです。"},
      {"new: a document that is no JSON is placed by line and column",
       {},
       {"new", "@s.qchannel", "--json", "-"},
       "{\"name\": \"x\",\n \"channels\": [tru]}",
       2,
       "",
       {{"s.qchannel", std::nullopt}},
       "標準入力: 2 行 18 文字目: JSON として読めません (syntax error while parsing value"},
      {"new: a member of the wrong kind is named by its pointer",
       {},
       {"new", "@s.qchannel", "--json", "-"},
       R"({"name": "x", "channels": [{"name": "#a", "autoConnect": 1}]})",
       2,
       "",
       {{"s.qchannel", std::nullopt}},
       "標準入力: /channels/0/autoConnect: true か false が必要です。"},
      {"new: a port that is no integer",
       {},
       {"new", "@s.qchannel", "--json", "-"},
       R"({"name": "x", "channels": ["#a"], "port": 6667.5})",
       2,
       "",
       {{"s.qchannel", std::nullopt}},
       "/port: 整数が必要です。"},
      {"new: a port out of range is the window's refusal",
       {},
       {"new", "@s.qchannel", "--json", "-"},
       R"({"name": "x", "channels": ["#a"], "port": 65536})",
       1,
       "",
       {{"s.qchannel", std::nullopt}},
       "「ポート」の「65536」は使えません。1 から 65535 までの数を入力してください。"},
      {"new: a member twice in one object",
       {},
       {"new", "@s.qchannel", "--json", "-"},
       R"({"name": "x", "name": "y", "channels": ["#a"]})",
       2,
       "",
       {{"s.qchannel", std::nullopt}},
       "項目「name」が一つのオブジェクトに二度あります。"},
      {"new: an unknown member",
       {},
       {"new", "@s.qchannel", "--json", "-"},
       R"({"name": "x", "chanels": ["#a"]})",
       2,
       "",
       {{"s.qchannel", std::nullopt}},
       "/chanels: この項目は使えません。"},
      {"new: an array needs --out-dir",
       {},
       {"new", "@s.qchannel", "--json", "-"},
       twoFiles,
       2,
       "",
       {{"s.qchannel", std::nullopt}},
       "文書全体: オブジェクト ({ … }) が必要です。"},
  };
  // A name from the document names a file in the folder and nothing else.
  for (const char* file : {"../escape.qchannel", "sub/x.qchannel", "sub\\\\x.qchannel",
                           "C:x.qchannel", "..", ".", "", "tab\\tname"}) {
    // The pointer is /1/file because the bad name sits in the second element. Names are refused
    // the same way on each platform, so the backslash and the drive prefix fail natively too. The
    // second path checked lies beside the scratch folder, where "../escape.qchannel" would land.
    cases.push_back({"new refuses a file name that is not plain",
                     {},
                     {"new", "--json", "-", "--out-dir", "@"},
                     withFile(file),
                     2,
                     "",
                     {{"one.qchannel", std::nullopt}, {"../escape.qchannel", std::nullopt}},
                     "/1/file: "});
  }
  RunTable(cases);
}

// These mistakes are found from the command line alone, before a file is read or written. The
// whole of standard error is compared here, not a piece of it, so the rows have a type of their
// own.
TEST(Qchannel, UsageMistakes) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string err;
  } cases[] = {
      {"no command", {}, "qchannel: コマンドを指定してください (show、check、set、new)。"},
      {"unknown command",
       {"frob"},
       "qchannel: 不明なコマンド「frob」です (show、check、set、new)。"},
      {"unknown option", {"show", "a", "--bogus"}, "qchannel: 不明なオプション「--bogus」です。"},
      {"no file", {"show"}, "qchannel: ファイルを指定してください。"},
      {"empty file name", {"set", "", "--name", "x"}, "qchannel: ファイル名が空です。"},
      {"two files to show",
       {"show", "a", "b"},
       "qchannel: 指定できるファイルは一つだけです (2 個が指定されました)。"},
      {"an option without its value",
       {"set", "a", "--port"},
       "qchannel: オプション「--port」には値が必要です。"},
      {"an option twice",
       {"set", "a", "--name", "x", "--name", "y"},
       "qchannel: オプション「--name」が二度指定されています。"},
      {"an unknown encoding",
       {"set", "a", "--encoding", "sjis"},
       "qchannel: --encoding には utf-8 か iso-2022-jp を指定してください "
       "(「sjis」が指定されました)。"},
      {"start and no start",
       {"set", "a", "--start", "#a", "--no-start"},
       "qchannel: --start と --no-start は一緒には使えません。"},
      {"a channel twice",
       {"set", "a", "--channel", "#a", "--channel", "A"},
       "qchannel: チャンネル「#A」が二度指定されています。"},
      {"an argument that is no UTF-8",
       {"set", "a", "--name", "\xFF"},
       "qchannel: オプション「--name」の値が UTF-8 の文字列ではありません。"},
      {"new without --json",
       {"new", "a"},
       "qchannel: --json で JSON の文書を指定してください (標準入力なら --json -)。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTempDir dir;
    // Only an argument that is exactly "a" becomes a path in the scratch folder. "#a" and "A" are
    // channel names and stay as they are, and so does "b", which is never opened because the
    // command is refused first.
    std::vector<std::string> arguments;
    for (const std::string& argument : c.arguments)
      arguments.push_back(argument == "a" ? dir.File("a") : argument);
    const TRun run = RunQchannel(arguments);
    EXPECT_EQ(run.Code, 2);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, c.err + "\n使い方は「qchannel --help」で表示されます。\n");
    // Most rows use set or new, which would create the file if they got that far, so its absence
    // shows that the refusal came first.
    EXPECT_FALSE(std::filesystem::exists(dir.File("a")));
  }
}

// --help is accepted alone and after a command, and the console's language decides which text
// appears. Finding the heading with rfind from position 0 can match only at the start, so a result
// of 0 means the output begins with it.
TEST(Qchannel, HelpFollowsTheLanguageAndVersionIsTheProgramsOwn) {
  const TRun japanese = RunQchannel({"--help"}, "", true);
  const TRun english = RunQchannel({"set", "--help"}, "", false);
  EXPECT_EQ(japanese.Code, 0);
  EXPECT_EQ(japanese.Out.rfind("使い方: qchannel <コマンド>", 0), 0u) << japanese.Out;
  EXPECT_EQ(english.Code, 0);
  EXPECT_EQ(english.Out.rfind("Usage: qchannel <command>", 0), 0u) << english.Out;
  const TRun version = RunQchannel({"--version"});
  // QS_VERSION is a macro holding a string literal, joined to its neighbours when the test is
  // compiled. The test and the program therefore have to be built with the same definition.
  EXPECT_EQ(version.Out, "qchannel " QS_VERSION "\n");
}

}  // namespace
