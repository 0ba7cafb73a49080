// What a file says survives the trip through JSON, and what qchannel refuses it refuses in the
// window's words: both come from the core, and these tests hold the two front ends together.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "cli/Qchannel.h"
#include "profile/Form.h"
#include "rtl/Cp932.h"
#include "rtl/Utf8.h"
#include "tests/support/Files.h"

namespace {

using qstest::ReadBytes;
using qstest::TTempDir;

struct TRun {
  int Code;
  std::string Out;
  std::string Err;
};

TRun RunQchannel(std::vector<std::string> arguments, const std::string& input = {}) {
  arguments.insert(arguments.begin(), "qchannel");
  qchannel::TConsole console;
  console.ReadInput = [&](std::size_t) { return input; };
  const int code = qchannel::Run(arguments, console);
  return {code, console.Out, console.Err};
}

// Characters a user may type, from every part of code page 932: ASCII (with "=" and blanks), the
// JIS X 0208 rows, half-width katakana, NEC's and IBM's additions and the user-defined area.
class TTextMaker {
 public:
  explicit TTextMaker(unsigned seed) : random_(seed) {
    for (char c = ' '; c < 0x7F; ++c) characters_.push_back(std::u16string(1, c));
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
      if (lead > 0x9F && lead < 0xE0) continue;
      for (int trail = 0x40; trail <= 0xFC; trail += 7) {
        const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
        if (std::optional<std::u16string> text = rtl::DecodeCp932(bytes))
          characters_.push_back(*text);
      }
    }
    for (int kana = 0xA1; kana <= 0xDF; kana += 5)
      characters_.push_back(*rtl::DecodeCp932(std::string(1, static_cast<char>(kana))));
  }

  std::u16string Text(std::size_t most, bool blanks = true) {
    std::u16string text;
    const std::size_t length = std::uniform_int_distribution<std::size_t>(0, most)(random_);
    while (text.size() < length) {
      const std::u16string& c = characters_[Pick(characters_.size())];
      if (!blanks && (c == u" " || c == u",")) continue;
      text += c;
    }
    return text;
  }
  std::size_t Pick(std::size_t count) {
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(random_);
  }

 private:
  std::mt19937 random_;
  std::vector<std::u16string> characters_;
};

TEST(QchannelJson, WindowFilesComeBackByteForByte) {
  const unsigned seed = std::random_device()();
  SCOPED_TRACE("seed " + std::to_string(seed));
  TTextMaker maker(seed);
  TTempDir dir;
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    profile::TFormText form = profile::DefaultForm();
    form.Name = u"N" + maker.Text(20);
    form.Server = maker.Text(20);
    form.Port = profile::PortSpin().Format(static_cast<std::int64_t>(maker.Pick(65535)) + 1);
    form.Encoding = maker.Pick(2) == 1 ? irc::TEncoding::Utf8 : irc::TEncoding::Iso2022Jp;
    const std::size_t channels = 1 + maker.Pick(6);
    for (std::size_t i = 0; i < channels; ++i)
      form.Channels.push_back(
          {u"#" + maker.Text(10, false) + std::u16string(1, u'a' + i), maker.Pick(2) == 1});
    form.StartEntry = static_cast<int>(maker.Pick(channels + 1));
    form.Message = maker.Text(60);

    const std::string window = dir.File("window.qchannel");
    const std::string copy = dir.File("copy.qchannel");
    std::filesystem::remove(window);
    std::filesystem::remove(copy);
    profile::SaveProfile(profile::ProfileFromForm(form), window);

    const TRun shown = RunQchannel({"show", "--json", window});
    ASSERT_EQ(shown.Code, 0) << shown.Err;
    EXPECT_EQ(shown.Out.find("leftOut"), std::string::npos) << shown.Out;
    const TRun made = RunQchannel({"new", copy, "--json", "-"}, shown.Out);
    ASSERT_EQ(made.Code, 0) << made.Err << shown.Out;
    ASSERT_EQ(ReadBytes(copy), ReadBytes(window)) << shown.Out;
  }
}

// The sentences the window shows for the same input, each from the core, are what qchannel says.
TEST(QchannelRefusals, AreTheWindowsOwnWords) {
  TTempDir dir;
  const std::string sample =
      dir.Put("s.qchannel",
              "[Dest]\r\nName=N\r\nPort=6667\r\n[Channels]\r\nCount=1\r\nName.1=#a\r\n[Start]\r\n");
  const std::string bytes = ReadBytes(sample);

  // The save button's refusal of text the file cannot hold and of a port out of range.
  profile::TFormText form = profile::FormFromProfile(profile::LoadProfile(sample));
  form.Name = u"caf\u00E9 \u20AC";
  form.Message = u"\u2603";
  form.Port = u"99999";
  std::string window;
  try {
    profile::ProfileFromForm(form);
  } catch (const profile::EProfileError& refusal) {
    window = refusal.what();
  }
  ASSERT_FALSE(window.empty());
  std::string expected;
  for (std::size_t at = 0; at <= window.size();) {
    const std::size_t end = std::min(window.find('\n', at), window.size());
    expected += sample + ": " + window.substr(at, end - at) + "\n";
    at = end + 1;
  }
  TRun run = RunQchannel(
      {"set", sample, "--name", "caf\u00E9 \u20AC", "--message", "\u2603", "--port", "99999"});
  EXPECT_EQ(run.Code, 1);
  EXPECT_EQ(run.Err, expected);

  // Adding a channel IRC cannot carry.
  for (const char16_t* typed : {u"a b", u"#", u"x,y"}) {
    std::string refusal;
    try {
      profile::AddChannel(typed, {});
    } catch (const profile::EProfileError& error) {
      refusal = error.what();
    }
    ASSERT_FALSE(refusal.empty());
    run = RunQchannel({"set", sample, "--channel", rtl::Utf16ToUtf8(typed)});
    EXPECT_EQ(run.Code, 1);
    EXPECT_NE(run.Err.find(refusal), std::string::npos) << run.Err;
  }

  // A save that would lose other content: the window's question, refused without --force.
  const std::string lossy = dir.Put("l.qchannel", "stray\r\n" + bytes);
  const std::optional<std::string> question = profile::SaveQuestion(lossy);
  ASSERT_TRUE(question);
  run = RunQchannel({"set", lossy, "--port", "7000"});
  EXPECT_EQ(run.Code, 1);
  EXPECT_EQ(run.Err.rfind(*question + "\n", 0), 0u) << run.Err;

  // A file that is no channel file, refused by the load.
  const std::string text = dir.Put("t.txt", "text\r\n");
  std::string refusal;
  try {
    profile::LoadProfile(text);
  } catch (const profile::EProfileError& error) {
    refusal = error.what();
  }
  run = RunQchannel({"show", text});
  EXPECT_EQ(run.Code, 3);
  EXPECT_EQ(run.Err, refusal + "\n");

  // The save button's hint when there is no channel.
  run = RunQchannel({"new", dir.File("n.qchannel"), "--json", "-"}, R"({"name": "N"})");
  EXPECT_EQ(run.Code, 1);
  EXPECT_EQ(run.Err, dir.File("n.qchannel") + ": " + profile::SaveReadiness(u"N", 0).Hint + "\n");
}

// A refused port is named as it was given, in the window and in qchannel alike, even where it
// reads as no number at all.
TEST(QchannelRefusals, NameThePortAsGiven) {
  TTempDir dir;
  const std::string sample =
      dir.Put("s.qchannel",
              "[Dest]\r\nName=N\r\nPort=6667\r\n[Channels]\r\nCount=1\r\nName.1=#a\r\n[Start]\r\n");
  const std::string bytes = ReadBytes(sample);
  for (const std::u16string typed :
       {u"abc", u"\uFF17\uFF10\uFF10\uFF10", u"70000", u"0", u"7000x"}) {
    const std::string given = rtl::Utf16ToUtf8(typed);
    profile::TFormText form = profile::FormFromProfile(profile::LoadProfile(sample));
    form.Port = typed;
    std::string window;
    try {
      profile::ProfileFromForm(form);
    } catch (const profile::EProfileError& refusal) {
      window = refusal.what();
    }
    EXPECT_NE(window.find("\u300C" + given + "\u300D"), std::string::npos) << window;
    const TRun run = RunQchannel({"set", sample, "--port", given});
    EXPECT_EQ(run.Code, 1) << given;
    EXPECT_EQ(run.Err, sample + ": " + window + "\n");
  }
  EXPECT_EQ(ReadBytes(sample), bytes);
}

}  // namespace
