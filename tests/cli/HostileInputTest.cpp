// qchannel run unattended over what other programs made: input without end, documents past
// their bound, objects of many members, files the next load would refuse, links and names that
// a Windows folder cannot hold. The same tests run natively and, in the Windows build, under
// Wine.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/JsonForm.h"
#include "cli/Qchannel.h"
#include "ini/LoadLimit.h"
#include "rtl/FileOps.h"
#include "rtl/HookOverride.h"
#include "tests/support/Files.h"

namespace {

using qstest::ReadBytes;
using qstest::TTempDir;
namespace stdfs = std::filesystem;

struct TRun {
  // Stays -1 until Run returns, and no test here expects -1.
  int Code = -1;
  std::string Out;
  std::string Err;
};

// Standard input is handed over as the program's reader hands it: no more than the bound asks.
TRun Qchannel(std::vector<std::string> arguments, const std::string& input = {}) {
  // Run takes its arguments as a main does, with the program's name in front, so the tests list
  // only what follows it.
  arguments.insert(arguments.begin(), "qchannel");
  qchannel::TConsole console;
  // The one byte past limit lets the caller tell an input longer than the bound from one that just
  // fills it. With a limit of 100, an input of 100 bytes comes back as 100 and one of 5000 as 101.
  console.ReadInput = [&](std::size_t limit) { return input.substr(0, limit + 1); };
  TRun run;
  run.Code = qchannel::Run(arguments, console);
  run.Out = std::move(console.Out);
  run.Err = std::move(console.Err);
  return run;
}

// The smallest document these tests use for a form that can be saved: a name and one channel. It
// is 33 bytes long, which the padding below counts on only through size().
const std::string kOne = R"({"name": "N", "channels": ["#a"]})";
// What either element of TwoFiles becomes once written to a new file, byte for byte. The server,
// port, encoding, check mark and start channel are not in the JSON, so this text also pins their
// defaults.
const std::string kOneFile =
    "[Dest]\r\nName=N\r\nServer=\r\nPort=6667\r\nUseUTF8=0\r\n\r\n[Channels]\r\nCount=1\r\n"
    "Name.1=#a\r\nAutoConnect.1=1\r\n\r\n[Start]\r\nChannel=\r\nMessage=\r\n\r\n";

// An array for --out-dir: a first sound element, then one for the file named second.
std::string TwoFiles(const std::string& first, const std::string& second) {
  // The file names go into the JSON text as they are, so a name with a quote, backslash or control
  // character must come already escaped for JSON. Both elements carry the same form, and only
  // their names differ.
  return R"([{"file": ")" + first + R"(", "name": "N", "channels": ["#a"]},)" + R"( {"file": ")" +
         second + R"(", "name": "N", "channels": ["#a"]}])";
}

// Files opened by the file layer, by what for.
int gReadOpens = 0;
// The counters lie at namespace scope because CountingOpen is a plain function with no object to
// keep them in.
int gCreateOpens = 0;
// Counts the request before passing it on, so an open that fails is counted too. It calls the
// system's Open directly; going through the installed operations would lead back here.
int CountingOpen(const rtl::TPathChar* path, rtl::TOpenMode mode, rtl::TFileHandle& file) {
  if (mode == rtl::TOpenMode::Read) ++gReadOpens;
  if (mode == rtl::TOpenMode::Create || mode == rtl::TOpenMode::CreatePrivate) ++gCreateOpens;
  return rtl::SystemFileOps().Open(path, mode, file);
}
// Starts both counts at zero and replaces Open alone, so every other file operation is still the
// system's. A test builds the table after putting its own files in place, which keeps that work
// out of the counts.
rtl::TFileOps CountingOps() {
  gReadOpens = gCreateOpens = 0;
  rtl::TFileOps ops = rtl::SystemFileOps();
  ops.Open = CountingOpen;
  return ops;
}

// The third number of a case is what must come back: the whole stream if it fits, else limit + 1
// bytes. A stream of 1048576 bytes with a limit of 1000 gives 1001, enough to show that it was too
// long without holding the rest.
TEST(HostileInput, StandardInputIsReadOneBytePastTheBoundAndNoFurther) {
  const struct {
    const char* name;
    std::size_t bytes;
    std::size_t limit;
    std::size_t read;
  } cases[] = {
      {"shorter than the bound", 10, 100, 10},
      {"exactly the bound", 100, 100, 100},
      {"longer", 1 << 20, 1000, 1001},
      {"longer by more than one buffer", 1 << 20, 200000, 200001},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTempDir dir;
    const std::string path = dir.Put("in", std::string(c.bytes, 'x'));
    std::FILE* stream = std::fopen(path.c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    const std::string text = qchannel::ReadStream(stream, c.limit);
    std::fclose(stream);
    EXPECT_EQ(text, std::string(c.read, 'x'));
  }
}

// The document is exactly kMaxJsonBytes + 1 bytes, so the refusal can only be for its length.
// Standard input and a named file are both tried, since each has its own way in and its own name
// in the message. The messages spell the bound out, so a change of kMaxJsonBytes changes them too.
TEST(HostileInput, DocumentsPastTheirBoundAreRefused) {
  // Sound JSON, only too long: blanks after the object.
  const std::string padded = kOne + std::string(qchannel::kMaxJsonBytes + 1 - kOne.size(), ' ');
  TTempDir dir;
  const std::string document = dir.Put("padded.json", padded);
  const std::string target = dir.File("s.qchannel");

  const TRun fromInput = Qchannel({"new", target, "--json", "-"}, padded);
  EXPECT_EQ(fromInput.Code, 2);
  EXPECT_EQ(fromInput.Err, "標準入力: JSON の文書が大きすぎます。上限は 67108864 バイトです。\n");
  const TRun fromFile = Qchannel({"new", target, "--json", document});
  EXPECT_EQ(fromFile.Code, 2);
  EXPECT_EQ(fromFile.Err, document + ": JSON の文書が大きすぎます。上限は 67108864 バイトです。\n");
  EXPECT_FALSE(stdfs::exists(target));
}

// The sound element comes first and the oversized file second. A run that wrote each element as it
// came to it would have created one.qchannel before meeting the trouble.
TEST(HostileInput, ForceOverAFilePastTheBoundStopsBeforeTheFirstWrite) {
  TTempDir dir;
  const std::string big = dir.Put("two.qchannel");
  stdfs::resize_file(big, ini::kMaxChannelFileBytes + 1);  // sparse
  const rtl::THookOverride<rtl::TFileOps> counting(rtl::SetFileOps, CountingOps());
  const TRun run = Qchannel({"new", "--json", "-", "--out-dir", dir.Slash(), "--force"},
                            TwoFiles("one.qchannel", "two.qchannel"));
  EXPECT_EQ(run.Code, 3);
  EXPECT_NE(run.Err.find("「" + big + "」は大きすぎます。"), std::string::npos) << run.Err;
  // Looking for one.qchannel afterwards could not tell a file never created from one created and
  // removed again; the count of create opens can.
  EXPECT_EQ(gCreateOpens, 0) << "no file was begun, so none had to be taken back";
  EXPECT_FALSE(stdfs::exists(dir.File("one.qchannel")));
  EXPECT_EQ(stdfs::file_size(big), ini::kMaxChannelFileBytes + 1);
}

TEST(HostileInput, JsonIsPlacedByCharacterAndRefusedInItsOwnWords) {
  // The enclosing object is itself one level, so levels - 1 arrays make up the rest. The text
  // before the arrays is 45 characters long, so for 65 levels the 64 brackets stand at characters
  // 46 to 109, and the last of them is the one the message places.
  auto deep = [](std::size_t levels) {
    return R"({"name": "N", "channels": ["#a"], "leftOut": )" + std::string(levels - 1, '[') +
           std::string(levels - 1, ']') + "}";
  };
  std::string manyMembers = R"({"name": "N", "channels": ["#a"], "leftOut": {)";
  for (int i = 0; i < 100000; ++i)
    manyMembers += (i ? ", \"m" : "\"m") + std::to_string(i) + "\": 1";
  manyMembers += "}}";
  // Positions count characters from 1, not bytes. In the first case the number starts at character
  // 24, though the two Japanese letters take three bytes each and put it at byte 28.
  const struct {
    const char* name;
    std::string document;
    int code;
    std::string err;  // the start of standard error
  } cases[] = {
      {"a number past what a double holds is a mistake in the document, at its first character",
       R"({"name": "日本", "port": 1e400})", 2,
       "標準入力: 1 行 24 文字目: 数「1e400」は大きすぎて読めません。\n"},
      {"a syntax error after Japanese text is placed by characters", R"({"name": "日本語"x})", 2,
       "標準入力: 1 行 15 文字目: JSON として読めません ("},
      {"a member given twice is placed and named by its pointer",
       R"({"channels": [{"name": "#a", "name": "#b"}]})", 2,
       "標準入力: 1 行 30 文字目: /channels/0/name: "
       "項目「name」が一つのオブジェクトに二度あります。\n"},
      {"a member given twice in what is left out is refused too",
       R"({"name": "N", "channels": ["#a"], "leftOut": {"x": 1, "x": 2}})", 2,
       "標準入力: 1 行 55 文字目: /leftOut/x: 項目「x」が一つのオブジェクトに二度あります。\n"},
      {"nesting at the bound is read", deep(qchannel::kMaxJsonDepth), 0, ""},
      {"nesting past the bound is refused", deep(qchannel::kMaxJsonDepth + 1), 2,
       "標準入力: 1 行 109 文字目: 入れ子が深すぎます (上限 64 段)。\n"},
      {"what is left out may hold many members", manyMembers, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTempDir dir;
    const TRun run = Qchannel({"new", dir.File("s.qchannel"), "--json", "-"}, c.document);
    EXPECT_EQ(run.Code, c.code) << run.Err;
    // Only the start is compared, so the syntax error's expected text can stop before the detail
    // in brackets. Where err is empty this holds whatever was printed, and the exit code and the
    // file decide the case.
    EXPECT_EQ(run.Err.substr(0, c.err.size()), c.err);
    EXPECT_EQ(stdfs::exists(dir.File("s.qchannel")), c.code == 0);
  }
}

// Here the JSON can be read, but the file it would make could not be loaded again. That gives exit
// code 1, where a mistake in the document itself gives 2.
TEST(HostileInput, WhatALoadRefusesIsNotWritten) {
  TTempDir dir;
  std::string channels;
  for (int n = 0; n <= 100000; ++n) channels += (n ? ", \"#c" : "\"#c") + std::to_string(n) + "\"";
  const TRun tooMany = Qchannel({"new", dir.File("s.qchannel"), "--json", "-"},
                                R"({"name": "N", "channels": [)" + channels + "]}");
  EXPECT_EQ(tooMany.Code, 1);
  EXPECT_EQ(tooMany.Err,
            dir.File("s.qchannel") + ": チャンネル数 100001 は多すぎます (上限 100000)。\n");
  EXPECT_FALSE(stdfs::exists(dir.File("s.qchannel")));
  // The very sentence a load of such a file says.
  dir.Put("r.qchannel", "[Dest]\r\nName=N\r\n[Channels]\r\nCount=100001\r\n");
  // The file claims 100001 channels in Count and lists none, so Count alone brings the refusal.
  // show puts the bare file name before the sentence, where new puts the whole path.
  EXPECT_EQ(Qchannel({"show", dir.File("r.qchannel")}).Err,
            "r.qchannel: チャンネル数 100001 は多すぎます (上限 100000)。\n");

  // Another program's lines fill the file nearly to the bound: with the channel sections saved
  // into it, it would pass the bound, so no file of the run is written.
  const std::string line = "k=" + std::string(ini::kMaxChannelFileBytes - 20, 'v');
  // The section line takes 9 bytes, the long line kMaxChannelFileBytes - 18 and its line end 2,
  // which leaves the file 7 bytes under the bound. It can still be read, and it is the result of
  // the save that would be too large.
  const std::string full = dir.Put("two.qchannel", "[Other]\r\n" + line + "\r\n");
  const TRun tooLarge = Qchannel({"new", "--json", "-", "--out-dir", dir.Slash(), "--force"},
                                 TwoFiles("one.qchannel", "two.qchannel"));
  EXPECT_EQ(tooLarge.Code, 1);
  EXPECT_EQ(tooLarge.Err, full + ": 「" + full +
                              "」は大きすぎます。チャンネル設定ファイルの上限は 67108864 "
                              "バイトです。\n");
  EXPECT_FALSE(stdfs::exists(dir.File("one.qchannel")));
  EXPECT_EQ(stdfs::file_size(full), line.size() + 11);
}

// Standard error is compared whole, so a second message after the right one fails the case.
TEST(HostileInput, OneMessagePerRefusal) {
  TTempDir dir;
  const std::string file = dir.File("s.qchannel");
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::string input;
    int code;
    std::string err;
  } cases[] = {
      {"--channel :off names no channel",
       {"set", file, "--name", "N", "--channel", ":off"},
       "",
       2,
       "qchannel: --channel のチャンネル名が空です。\n使い方は「qchannel "
       "--help」で表示されます。\n"},
      {"a refused channel is not also a missing one",
       {"set", file, "--name", "N", "--channel", "a b"},
       "",
       1,
       file + ": 入るチャンネル「a b」: チャンネル名に空白は使えません。\n"},
      {"a missing output folder is said to be no folder",
       {"new", "--json", "-", "--out-dir", dir.File("nodir")},
       TwoFiles("a.qchannel", "b.qchannel"),
       3,
       dir.File("nodir") + ": フォルダーではありません。\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TRun run = Qchannel(c.arguments, c.input);
    EXPECT_EQ(run.Code, c.code);
    EXPECT_EQ(run.Err, c.err);
    EXPECT_FALSE(stdfs::exists(file));
  }
  // ":off" after a name still clears the name's mark.
  EXPECT_EQ(Qchannel({"set", file, "--name", "N", "--channel", "a:off"}).Code, 0);
  EXPECT_NE(ReadBytes(file).find("Name.1=#a\r\nAutoConnect.1=0\r\n"), std::string::npos);
}

// The output needs both the form and the lines of other sections. Taking them from a single open
// means they describe the same version of the file, even if a save replaces it meanwhile.
TEST(HostileInput, ShowJsonReadsTheFileOnce) {
  TTempDir dir;
  const std::string file = dir.Put("s.qchannel", "[Other]\r\nk=v\r\n\r\n" + kOneFile);
  const rtl::THookOverride<rtl::TFileOps> counting(rtl::SetFileOps, CountingOps());
  const TRun run = Qchannel({"show", "--json", file});
  EXPECT_EQ(run.Code, 0) << run.Err;
  EXPECT_NE(run.Out.find(R"("otherLines": [)"), std::string::npos) << run.Out;
  EXPECT_EQ(gReadOpens, 1);
}

#ifndef _WIN32  // Wine shows a link of the Linux file system as the file it points to.
// The dangling link matters because creating a file through it would make nowhere.qchannel outside
// the folder. The link is the second element, so the run must also leave the sound first one
// unwritten, and --force changes none of this.
TEST(HostileInput, LinksInTheOutputFolderAreNeitherFollowedNorRemoved) {
  for (const bool force : {false, true}) {
    SCOPED_TRACE(force ? "--force" : "without --force");
    TTempDir dir;
    const std::string out = dir.Folder("out");
    const std::string outside = dir.Put("outside.qchannel", "mine");
    stdfs::create_symlink(outside, out + "/linked.qchannel");
    stdfs::create_symlink(dir.File("nowhere.qchannel"), out + "/dangling.qchannel");
    for (const char* link : {"linked.qchannel", "dangling.qchannel"}) {
      SCOPED_TRACE(link);
      std::vector<std::string> arguments = {"new", "--json", "-", "--out-dir", out};
      if (force) arguments.push_back("--force");
      const TRun run = Qchannel(arguments, TwoFiles("one.qchannel", link));
      EXPECT_EQ(run.Code, 1);
      EXPECT_NE(run.Err.find("」はシンボリックリンクです。リンクには書き込みません。"),
                std::string::npos)
          << run.Err;
      // is_symlink looks at the link itself. exists would follow it and call the dangling one
      // absent even while it is still there.
      EXPECT_TRUE(stdfs::is_symlink(out + "/" + link));
      EXPECT_FALSE(stdfs::exists(out + "/one.qchannel"));
    }
    EXPECT_EQ(ReadBytes(outside), "mine");
    EXPECT_FALSE(stdfs::exists(dir.File("nowhere.qchannel")));
  }
}
#endif

// The rules hold on every platform, so a document accepted on one is not refused on another for
// its names. A name that is bad by itself is a mistake in the document, exit code 2; two good
// names that clash give 1.
TEST(HostileInput, NamesAWindowsFolderCannotHoldAreRefusedEverywhere) {
  for (const std::string& name : std::vector<std::string>{"CON",
                                                          "nul",
                                                          "nul.txt",
                                                          "Aux.qchannel",
                                                          "COM1",
                                                          "lpt9.q",
                                                          "COM¹.q",
                                                          "CONIN$",
                                                          "conout$.q",
                                                          "NUL .q",
                                                          "x.q.",
                                                          "x.q ",
                                                          "a<b",
                                                          "a>b",
                                                          "a\\\"b",
                                                          "a|b",
                                                          "a?b",
                                                          "a*b",
                                                          std::string(256, 'x'),
                                                          "a\\u007fb"}) {
    SCOPED_TRACE(name);
    TTempDir dir;
    const TRun run =
        Qchannel({"new", "--json", "-", "--out-dir", dir.Slash()}, TwoFiles("one.qchannel", name));
    EXPECT_EQ(run.Code, 2);
    // The pointer counts elements from 0, so /1/file is the second name, the one under test.
    EXPECT_NE(run.Err.find("標準入力: /1/file: "), std::string::npos) << run.Err;
    EXPECT_EQ(dir.Entries(), std::vector<std::string>());
  }
  // Names Windows takes for one file: its letter case, wide letters included.
  for (const auto& [first, second] : std::vector<std::pair<std::string, std::string>>{
           {"x.q", "X.Q"}, {"Ä.q", "ä.q"}, {"Ａ.q", "ａ.q"}, {"Ω.q", "ω.q"}}) {
    SCOPED_TRACE(second);
    TTempDir dir;
    const TRun run =
        Qchannel({"new", "--json", "-", "--out-dir", dir.Slash()}, TwoFiles(first, second));
    EXPECT_EQ(run.Code, 1);
    EXPECT_NE(run.Err.find("「" + second + "」は /0/file と同じファイルです。"), std::string::npos)
        << run.Err;
    EXPECT_EQ(dir.Entries(), std::vector<std::string>());
  }
  // What Windows holds is written, a name of 255 units and dots inside one included.
  TTempDir dir;
  // 246 letters and the 9 characters of .qchannel make 255, the longest name accepted; the 256
  // letters in the list above are one too many.
  const std::string longest = std::string(246, 'x') + ".qchannel";
  const TRun run = Qchannel({"new", "--json", "-", "--out-dir", dir.Slash()},
                            TwoFiles("a.b c.qchannel", longest));
  EXPECT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(ReadBytes(dir.File(longest)), kOneFile);
  EXPECT_EQ(ReadBytes(dir.File("a.b c.qchannel")), kOneFile);
}

}  // namespace
