// A user's way through the form, without any window: the steps the window's handlers take, each
// through the core alone, ending in the file the chat client reads.
#include <gtest/gtest.h>

#include <filesystem>

#include "profile/Catalogue.h"
#include "profile/Form.h"
#include "profile/Texts.h"
#include "tests/support/Files.h"

namespace {

using profile::TFormText;

std::vector<std::u16string> Names(const TFormText& form) {
  std::vector<std::u16string> names;
  for (const profile::TFormChannel& channel : form.Channels) names.push_back(channel.Name);
  return names;
}

// What Button1 does with the text typed beside it.
void Add(TFormText& form, std::u16string_view typed) {
  const std::optional<profile::TChannelAdd> add = profile::AddChannel(typed, Names(form));
  ASSERT_TRUE(add);
  if (add->Existing < 0) form.Channels.push_back({add->Name, true});
}

TEST(FormScenario, TheExampleFileTypedIntoTheFormSavesByteForByte) {
  const qstest::TTempDir dir;
  const std::string catalogueFolder = dir.Folder("Servers");
  qstest::WriteBytes(dir.File("Servers/Example.txt"), "server1\r\nserver2\r\n");
  profile::TServerCatalogue catalogue;
  const profile::TCatalogueFolder folders[] = {
      {catalogueFolder + static_cast<char>(std::filesystem::path::preferred_separator), false}};
  catalogue.Read(folders);
  ASSERT_EQ(catalogue.Groups().size(), 1u);

  TFormText form = profile::DefaultForm();
  EXPECT_FALSE(profile::SaveReadiness(form.Name, form.Channels.size()).Ready);
  form.Name = u"Sample Network";
  // The first group is chosen at start, its first server in the field.
  form.Server = catalogue.Groups()[0].Servers[0];
  Add(form, u"lobby");
  Add(form, u"#help");
  EXPECT_TRUE(profile::SaveReadiness(form.Name, form.Channels.size()).Ready);
  form.Channels[1].AutoConnect = false;
  const std::vector<std::u16string> entries = profile::StartEntries(Names(form));
  ASSERT_EQ(entries, (std::vector<std::u16string>{profile::NoStartChannel(), u"#lobby", u"#help"}));
  form.StartEntry = 1;
  form.Message = u"ようこそ";

  const std::string path = dir.File("sample.qchannel");
  EXPECT_FALSE(profile::SaveQuestion(path));
  profile::SaveProfile(profile::ProfileFromForm(form), path);
  EXPECT_EQ(profile::SavedMessage(profile::DisplayName(path)), "sample.qchannelに保存しました。");

  EXPECT_EQ(qstest::ReadBytes(path),
            "[Dest]\r\nName=Sample Network\r\nServer=server1\r\nPort=6667\r\nUseUTF8=0\r\n\r\n"
            "[Channels]\r\nCount=2\r\nName.1=#lobby\r\nAutoConnect.1=1\r\nName.2=#help\r\n"
            "AutoConnect.2=0\r\n\r\n"
            "[Start]\r\nChannel=#lobby\r\nMessage=\x82\xE6\x82\xA4\x82\xB1\x82\xBB\r\n\r\n");

  // And back: the form shows what was typed, the server found in its group.
  const TFormText loaded = profile::FormFromProfile(profile::LoadProfile(path));
  EXPECT_EQ(loaded, form);
  EXPECT_EQ(catalogue.GroupOf(loaded.Server), 0);
}

}  // namespace
