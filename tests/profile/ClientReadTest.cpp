// A save reaches the chat client: every key it writes is read back, by this program's reader and
// (on Windows) by the profile API the client reads the file through, as the value the save wrote,
// however the file spelled the key before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "profile/ChannelFile.h"
#include "profile/Form.h"
#include "tests/support/Files.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

using profile::TChannelProfile;

// Each line gets its break, the last included, and an empty string gives an empty line. The
// results are compared byte for byte with the saved file.
std::string Crlf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Port and Encoding differ from their defaults of 6667 and ISO-2022-JP, so a save that skipped
// either key would not go unnoticed when the file is read back.
TChannelProfile Saved() {
  TChannelProfile profile;
  profile.Name = "New";
  profile.Server = "irc.example.net";
  profile.Port = 7000;
  profile.Encoding = irc::TEncoding::Utf8;
  profile.Channels = {{"#a", true}, {"#b", false}};
  profile.StartChannel = "#b";
  profile.Message = "hi";
  return profile;
}

#ifdef _WIN32
// What the client reads for a key: GetPrivateProfileStringA, "?" where the key is missing.
std::string ClientReads(const std::string& path, const char* section, const std::string& key) {
  // The API cuts a value to fit the buffer, leaving 255 bytes and the closing NUL, so the values
  // under test must stay shorter than that.
  char value[256] = {};
  // The default "?" tells a missing key from one that is there with an empty value, which comes
  // back as "".
  GetPrivateProfileStringA(section, key.c_str(), "?", value, sizeof value, path.c_str());
  return value;
}

void ExpectClientReads(const std::string& path, const TChannelProfile& profile) {
  namespace cf = ChannelFile;
  EXPECT_EQ(ClientReads(path, cf::Dest, cf::Name), profile.Name);
  EXPECT_EQ(ClientReads(path, cf::Dest, cf::Server), profile.Server);
  EXPECT_EQ(ClientReads(path, cf::Dest, cf::Port), std::to_string(profile.Port));
  EXPECT_EQ(ClientReads(path, cf::Dest, cf::UseUTF8),
            profile.Encoding == irc::TEncoding::Utf8 ? "1" : "0");
  EXPECT_EQ(ClientReads(path, cf::Channels, cf::Count), std::to_string(profile.Channels.size()));
  for (std::size_t i = 0; i < profile.Channels.size(); ++i) {
    // The keys count from 1, the vector from 0.
    const int n = static_cast<int>(i) + 1;
    EXPECT_EQ(ClientReads(path, cf::Channels, cf::ChannelName(n)), profile.Channels[i].Name);
    EXPECT_EQ(ClientReads(path, cf::Channels, cf::AutoConnect(n)),
              profile.Channels[i].AutoConnect ? "1" : "0");
  }
  EXPECT_EQ(ClientReads(path, cf::Start, cf::Channel), profile.StartChannel);
  EXPECT_EQ(ClientReads(path, cf::Start, cf::Message), profile.Message);
}
#endif

// The usual tail of a file before the save: one old channel without an AutoConnect key, and a
// [Start] section with nothing in it. The save has to fill in all three gaps.
const std::string kChannels = Crlf({"[Channels]", "Count=1", "Name.1=#old", "[Start]"});

TEST(ClientRead, TheSaveRewritesTheLineTheClientReads) {
  struct TCase {
    const char* name;
    std::string before;
    std::string after;
  };
  const std::string channels = Crlf({"[Channels]", "Count=2", "Name.1=#a", "AutoConnect.1=1",
                                     "Name.2=#b", "AutoConnect.2=0", ""});
  const std::string start = Crlf({"[Start]", "Channel=#b", "Message=hi", ""});
  // Has no header and no Name line, because each case spells those out itself. The keys already in
  // the section, such as Extra=1, stand before these new ones.
  const std::string dest = Crlf({"Server=irc.example.net", "Port=7000", "UseUTF8=1", ""});
  const TCase cases[] = {
      {"blanks around the =", Crlf({"[Dest]", "Name = Old"}) + kChannels,
       Crlf({"[Dest]", "Name=New"}) + dest + channels + start},
      {"blanks before the key", Crlf({"[Dest]", "  Name=Old", "Extra=1"}) + kChannels,
       Crlf({"[Dest]", "Name=New", "Extra=1"}) + dest + channels + start},
      {"a tab after the key", Crlf({"[Dest]", "Name\t=Old"}) + kChannels,
       Crlf({"[Dest]", "Name=New"}) + dest + channels + start},
      {"a key alone before the key's line", Crlf({"[Dest]", "Name", "Name=Old"}) + kChannels,
       Crlf({"[Dest]", "Name=New", "Name=Old"}) + dest + channels + start},
      {"blanks around a channel's key",
       Crlf({"[Dest]", "Name=Old", "[Channels]", " count = 1", "Name.1 =#old", "[Start]"}),
       Crlf({"[Dest]", "Name=New"}) + dest + channels + start},
      {"a header with a blank after another section",
       Crlf({"[Other]", "x=1", "[Dest] ", "Name=Old"}) + kChannels,
       Crlf({"[Other]", "x=1", "", "[Dest]", "Name=New"}) + dest + channels + start},
      {"a header with text after its ] before the engine's own",
       Crlf({"[Other]", "[Dest] ; the first", "Name=First", "[Dest]", "Name=Second", "Server=s"}) +
           kChannels,
       Crlf({"[Dest]", "Name=New", "Name=Second", "Server=irc.example.net", "Port=7000",
             "UseUTF8=1", ""}) +
           channels + start},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    qstest::TTempDir dir;
    const std::string path = dir.Put("c.qchannel", c.before);
    // Saves over the existing file, so old lines are changed where they stand: "Name = Old"
    // becomes "Name=New" without its blanks. Where a key occurs twice, the first line is rewritten
    // and the later one stays, even when the first was a bare "Name" without =. Two [Dest] headers
    // end up as one section, with the keys of the first in front.
    profile::SaveProfile(Saved(), path);
    // The exact bytes matter, since reading back alone would not show a leftover line or a changed
    // order.
    EXPECT_EQ(qstest::ReadBytes(path), c.after);
    EXPECT_EQ(profile::LoadProfile(path), Saved());
#ifdef _WIN32
    ExpectClientReads(path, Saved());
#endif
  }
}

}  // namespace
