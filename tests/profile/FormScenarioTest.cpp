// The scenario table run by the form model alone, as a window would drive it.
#include <gtest/gtest.h>

#include "profile/FormModel.h"
#include "profile/Texts.h"
#include "tests/support/FormScenarios.h"

namespace {

using qstest::TUserStep;

// Plays both sides of the form: it turns each scenario step into a call on the model, and answers
// the dialogs the model opens during a save. The dialog interface is a private base, so it is
// reached just through the save step.
class TModelFrontEnd : public qstest::TFrontEnd, profile::TFormDialogs {
 public:
  void Do(const TUserStep& step, const std::string& path, std::vector<bool>& answers) override {
    // Both pointers refer to the caller's arguments and are set again for each step. The dialog
    // answers read them while the step runs.
    FPath = &path;
    FAnswers = &answers;
    // A save step with entry 0 plays a person who cancels the file dialog. The flag is computed
    // anew for each step, so it does not linger.
    FCancel = step.Kind == TUserStep::Save && step.Entry == 0;
    // What the window's error guard does with a failed handler.
    try {
      Step(step);
    } catch (const std::exception&) {
      // One failed step counts as one error box, and the scenario goes on with whatever state the
      // model has.
      ++FBoxes.Errors;
    }
  }

  std::optional<qstest::TShownForm> Shown() override {
    const profile::TFormText& form = FModel.Form();
    qstest::TShownForm shown{form.Name,
                             form.Server,
                             form.Port,
                             form.Encoding == irc::TEncoding::Utf8,
                             {},
                             {},
                             -1,
                             form.Message,
                             FModel.Readiness().Ready};
    for (const profile::TFormChannel& channel : form.Channels)
      shown.Channels.emplace_back(channel.Name, channel.AutoConnect);
    shown.StartEntries = FModel.StartEntries();
    shown.StartEntry = FModel.StartEntry();
    // Goes upward through the list, so the marked indexes come out in ascending order.
    for (std::size_t i = 0; i < form.Channels.size(); ++i)
      if (FModel.ChannelMarked(i)) shown.MarkedChannels.push_back(static_cast<int>(i));
    // The model gives the message mark as text, and an empty text means no mark.
    shown.MessageMarked = !FModel.MessageMarkText().empty();
    return shown;
  }
  // The counts run on over the whole scenario; nothing here sets them back between steps.
  qstest::TShownBoxes Boxes() override { return FBoxes; }

 private:
  void Step(const TUserStep& step) {
    switch (step.Kind) {
      case TUserStep::TypeName:
        return FModel.SetName(step.Text);
      case TUserStep::TypeServer:
        return FModel.SetServer(step.Text);
      case TUserStep::TypePort:
        return FModel.SetPort(step.Text);
      case TUserStep::TypeMessage:
        return FModel.SetMessage(step.Text);
      case TUserStep::ChooseUtf8:
        return FModel.SetEncoding(irc::TEncoding::Utf8);
      case TUserStep::ChooseIso2022Jp:
        return FModel.SetEncoding(irc::TEncoding::Iso2022Jp);
      case TUserStep::AddChannel:
        return FModel.AddChannel(step.Text);
      case TUserStep::ToggleCheck: {
        // A negative entry becomes a huge index, which at() below rejects with an exception. This
        // counts as an error box, and SetChecked is not reached.
        const auto entry = static_cast<std::size_t>(step.Entry);
        return FModel.SetChecked(entry, !FModel.Channels().at(entry).AutoConnect);
      }
      case TUserStep::Delete:
        // The entry goes through as it is, since the model ignores -1 and places past the end.
        return FModel.DeleteChannel(step.Entry);
      case TUserStep::MoveUp:
        // No bounds are checked here: for the first entry the target is -1, and the model has to
        // deal with it.
        return FModel.MoveChannel(step.Entry, step.Entry - 1);
      case TUserStep::MoveDown:
        return FModel.MoveChannel(step.Entry, step.Entry + 1);
      case TUserStep::ChooseStart:
        return FModel.SetStartEntry(step.Entry);
      case TUserStep::Save:
        // The save button does nothing while it is disabled.
        if (FModel.Readiness().Ready) FModel.Save(*this);
        return;
      case TUserStep::Load:
        return FModel.Load(*FPath);
    }
  }

  std::optional<std::string> SaveFileName() override {
    if (FCancel) return std::nullopt;
    // The scenario's path stands for the file a person would pick.
    return *FPath;
  }
  bool AskYesNo(const std::string& /*question*/) override {
    ++FBoxes.Questions;
    EXPECT_FALSE(FAnswers->empty()) << "an unexpected question";
    // The expectation does not end the call, and front() needs an element. An unexpected question
    // is answered with No.
    if (FAnswers->empty()) return false;
    const bool yes = FAnswers->front();
    // Removes the answer from the caller's own list, so the next question gets the next answer.
    FAnswers->erase(FAnswers->begin());
    return yes;
  }
  void ShowMessage(const std::string& /*text*/) override { ++FBoxes.Messages; }

  profile::TProfileFormModel FModel;
  qstest::TShownBoxes FBoxes;
  const std::string* FPath = nullptr;
  std::vector<bool>* FAnswers = nullptr;
  bool FCancel = false;
};

// Each scenario gets a new folder and a new model, so neither files nor box counts carry over to
// the next row. The folder is declared first and therefore outlives the front end.
TEST(FormScenario, EveryRowThroughTheModelAlone) {
  for (const qstest::TScenario& scenario : qstest::FormScenarios()) {
    const qstest::TTempDir folder;
    TModelFrontEnd frontEnd;
    qstest::RunScenario(scenario, frontEnd, folder);
  }
}

}  // namespace
