// The scenario table run by qchannel: each row that needs no window, with the user's steps put
// as a qchannel user puts them. What is typed and chosen becomes set's options, a save runs set,
// a load runs show --json, and what the user then sees is what show --json and check say of the
// file.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/Qchannel.h"
#include "profile/ChannelProfile.h"
#include "profile/Encodings.h"
#include "profile/Form.h"
#include "profile/Texts.h"
#include "rtl/Utf8.h"
#include "tests/support/FormScenarios.h"

namespace {

using qstest::TUserStep;

struct TRun {
  int Code = -1;
  std::string Out;
  std::string Err;
};

TRun RunQchannel(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "qchannel");
  qchannel::TConsole console;
  console.ReadInput = [](std::size_t) { return std::string(); };
  TRun run;
  run.Code = qchannel::Run(arguments, console);
  run.Out = std::move(console.Out);
  run.Err = std::move(console.Err);
  return run;
}

std::string Utf8(std::u16string_view text) {
  return rtl::Utf16ToUtf8(text);
}
std::u16string Utf16(const std::string& text) {
  return rtl::Utf8ToUtf16(text).value_or(u"?");
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

std::string FieldName(profile::TField field) {
  return profile::DefaultFieldNames()[static_cast<std::size_t>(field)];
}

// What the window's save button says while it is disabled: set and check say the same words as
// their refusal.
bool IsNotReadyHint(std::string_view said) {
  for (const auto& [name, channels] :
       {std::pair<std::u16string_view, std::size_t>{u"", 0}, {u"", 1}, {u"n", 0}})
    if (said == profile::SaveReadiness(name, channels).Hint) return true;
  return false;
}

class TQchannelFrontEnd : public qstest::TFrontEnd {
 public:
  void Do(const TUserStep& step, const std::string& path, std::vector<bool>& answers) override {
    FPath = path;
    // What the user types is on their command line, not yet in the file.
    FFileHoldsForm = false;
    switch (step.Kind) {
      case TUserStep::TypeName:
        return Type("--name", Utf8(step.Text));
      case TUserStep::TypeServer:
        return Type("--server", Utf8(step.Text));
      case TUserStep::TypePort:
        return Type("--port", Utf8(step.Text));
      case TUserStep::TypeMessage:
        return Type("--message", Utf8(step.Text));
      case TUserStep::ChooseUtf8:
        return Type("--encoding",
                    std::string(profile::EncodingRow(irc::TEncoding::Utf8).CommandName));
      case TUserStep::ChooseIso2022Jp:
        return Type("--encoding",
                    std::string(profile::EncodingRow(irc::TEncoding::Iso2022Jp).CommandName));
      case TUserStep::AddChannel:
        // --channel gives the whole list: the channels the user has, then the one added.
        FChannels.emplace_back(Utf8(step.Text), true);
        FChannelsTyped = true;
        return;
      case TUserStep::ToggleCheck: {
        bool& checked = FChannels.at(static_cast<std::size_t>(step.Entry)).second;
        checked = !checked;
        FChannelsTyped = true;
        return;
      }
      case TUserStep::ChooseStart:
        // Entry 0 of the start list is its no-start entry, then the channels in order.
        FStart = step.Entry == 0 ? std::string()
                                 : FChannels.at(static_cast<std::size_t>(step.Entry) - 1).first;
        return;
      case TUserStep::Save:
        if (step.Entry == 0) break;
        return Save(answers);
      case TUserStep::Load:
        return Load();
      case TUserStep::Delete:
      case TUserStep::MoveUp:
      case TUserStep::MoveDown:
        break;
    }
    ADD_FAILURE() << "a step qchannel has no words for: the row needs a window";
  }

  // qchannel's only view of the form is the file: it shows the form while the file holds what the
  // user has, after a load or a save with nothing typed since. What check says of the file
  // gives the marks and the save button's state.
  std::optional<qstest::TShownForm> Shown() override {
    if (!FFileHoldsForm) return std::nullopt;
    const TRun show = RunQchannel({"show", "--json", FPath});
    EXPECT_EQ(show.Code, qchannel::kDone) << show.Err;
    const nlohmann::json json = nlohmann::json::parse(show.Out);
    qstest::TShownForm shown{
        Utf16(json["name"]),
        Utf16(json["server"]),
        Utf16(std::to_string(json["port"].get<int>())),
        json["encoding"] == profile::EncodingRow(irc::TEncoding::Utf8).JsonName,
        {},
        {profile::NoStartChannel()},
        0,
        Utf16(json["message"]),
        true};
    for (const nlohmann::json& channel : json["channels"]) {
      shown.Channels.emplace_back(Utf16(channel["name"]), channel["autoConnect"].get<bool>());
      shown.StartEntries.push_back(shown.Channels.back().first);
      if (channel["name"] == json["start"])
        shown.StartEntry = static_cast<int>(shown.Channels.size());
    }

    const TRun check = RunQchannel({"check", FPath});
    EXPECT_EQ(check.Err, "");
    const std::string prefix = FPath + ": ";
    const std::string channelMark = prefix + "警告: " + FieldName(profile::TField::Channel) + "「";
    const std::string messageMark = prefix + "警告: " + FieldName(profile::TField::Message) + ": ";
    const std::string error = prefix + "エラー: ";
    for (const std::string& line : Lines(check.Out)) {
      if (line.starts_with(error) && IsNotReadyHint(std::string_view(line).substr(error.size())))
        shown.SaveEnabled = false;
      if (line.starts_with(messageMark)) shown.MessageMarked = true;
      if (!line.starts_with(channelMark)) continue;
      // A mark of several sentences takes a line for each.
      const std::string name =
          line.substr(channelMark.size(), line.find("」: ") - channelMark.size());
      std::vector<int>& marked = shown.MarkedChannels;
      for (int i = 0; i < static_cast<int>(shown.Channels.size()); ++i)
        if (Utf8(shown.Channels[static_cast<std::size_t>(i)].first) == name &&
            std::find(marked.begin(), marked.end(), i) == marked.end())
          marked.push_back(i);
    }
    return shown;
  }
  qstest::TShownBoxes Boxes() override { return FBoxes; }

 private:
  void Type(const std::string& option, std::string value) { FOptions[option] = std::move(value); }

  // 「保存」 is set with what the user has typed. Its answers become the window's boxes: a save
  // refused only for want of --force is the window's question, and Yes runs it again with
  // --force; a refusal in the words of the save button's hint is the disabled button, which
  // shows nothing; any other refusal is the error box, and a save done the confirmation.
  void Save(std::vector<bool>& answers) {
    std::vector<std::string> arguments = {"set", FPath};
    for (const auto& [option, value] : FOptions) arguments.insert(arguments.end(), {option, value});
    if (FChannelsTyped)
      for (const auto& [name, checked] : FChannels)
        arguments.insert(arguments.end(), {"--channel", checked ? name : name + ":off"});
    if (FStart && FStart->empty()) arguments.emplace_back("--no-start");
    if (FStart && !FStart->empty()) arguments.insert(arguments.end(), {"--start", *FStart});

    TRun run = RunQchannel(arguments);
    if (run.Code == qchannel::kProblems && run.Err.find("--force") != std::string::npos) {
      ++FBoxes.Questions;
      EXPECT_FALSE(answers.empty()) << "an unexpected question";
      const bool yes = !answers.empty() && answers.front();
      if (!answers.empty()) answers.erase(answers.begin());
      if (!yes) return;
      arguments.emplace_back("--force");
      run = RunQchannel(arguments);
    }
    ASSERT_NE(run.Code, qchannel::kUsage) << "qchannel did not take the steps: " << run.Err;
    if (run.Code == qchannel::kDone) {
      ++FBoxes.Messages;
      FileHoldsForm();
      return;
    }
    const std::string prefix = FPath + ": ";
    for (const std::string& line : Lines(run.Err))
      if (line.starts_with(prefix) && IsNotReadyHint(std::string_view(line).substr(prefix.size())))
        return;
    ++FBoxes.Errors;
  }

  // 「読み込み」 is show --json: the form becomes what it prints, or an error box.
  void Load() {
    const TRun run = RunQchannel({"show", "--json", FPath});
    if (run.Code != qchannel::kDone) {
      ++FBoxes.Errors;
      return;
    }
    FileHoldsForm();
    FChannels.clear();
    const nlohmann::json shown = nlohmann::json::parse(run.Out);
    for (const nlohmann::json& channel : shown.at("channels"))
      FChannels.emplace_back(channel.at("name"), channel.at("autoConnect").get<bool>());
  }

  // The file holds the form: nothing typed is left to give.
  void FileHoldsForm() {
    FFileHoldsForm = true;
    FOptions.clear();
    FChannelsTyped = false;
    FStart.reset();
  }

  std::string FPath;
  std::map<std::string, std::string> FOptions;
  std::vector<std::pair<std::string, bool>> FChannels;  // name as typed, check mark
  bool FChannelsTyped = false;
  std::optional<std::string> FStart;  // empty: --no-start
  bool FFileHoldsForm = false;
  qstest::TShownBoxes FBoxes;
};

TEST(FormScenario, EveryRowWithoutAWindowThroughQchannel) {
  for (const qstest::TScenario& scenario : qstest::FormScenarios()) {
    if (scenario.NeedsWindow) continue;
    const qstest::TTempDir folder;
    TQchannelFrontEnd frontEnd;
    qstest::RunScenario(scenario, frontEnd, folder);
  }
}

}  // namespace
