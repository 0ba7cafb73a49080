// The scenario table run by the Windows window, in process, with the messages a user's clicks,
// keys and typing produce.
#include <windows.h>

#include <commctrl.h>

#include <iterator>

#include "profile/Texts.h"
#include "tests/support/FormScenarios.h"
#include "tests/win32/WindowHarness.h"
#include "win32/WinText.h"

namespace {

using qstest::TUserStep;

// Plays a shared table of scenarios against the real window. For each row a fresh fixture builds
// the window, a temporary folder and a front end, and passes them to the common runner. The front
// end turns a step into messages to the controls, then reads the controls back as a plain
// description of the form. Boxes are answered from queues in the fixture, so a reply has to be
// queued before the click that may open its box.
class FormScenarioTest : public qstest::TWindowFixture {
 protected:
  // Nested so that it has the fixture's own access to members, which a class beside it would lack.
  class TWin32FrontEnd;
};

class FormScenarioTest::TWin32FrontEnd : public qstest::TFrontEnd {
 public:
  explicit TWin32FrontEnd(FormScenarioTest& fixture) : F(fixture) {}

  // The path answers a file box and answers holds the replies to questions; only Save uses up the
  // replies.
  void Do(const TUserStep& step, const std::string& path, std::vector<bool>& answers) override {
    const std::wstring text = win32::Wide(step.Text);
    const HWND list = F.Control("CheckListBox1");
    // Clicks four pixels from the right edge, at half the row's height. The check box is at the
    // left, so the entry is selected and its mark stays as it was.
    auto select = [&](int item) {
      RECT row;
      SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&row));
      F.ClickAt(list, row.right - 4, (row.top + row.bottom) / 2);
    };
    switch (step.Kind) {
      case TUserStep::TypeName:
        return F.SetText("Edit1", text);
      case TUserStep::TypeServer:
        return F.SetText("ComboBox2", text);
      case TUserStep::TypePort:
        return F.SetText("DSE1", text);
      case TUserStep::TypeMessage:
        return F.SetText("Edit2", text);
      case TUserStep::ChooseUtf8:
        return F.Click("RB6");
      case TUserStep::ChooseIso2022Jp:
        return F.Click("RB7");
      case TUserStep::AddChannel:
        F.SetText("Edit3", text);
        return F.Click("Button1");
      case TUserStep::ToggleCheck:
        // The space key acts on the selected entry, so the selection comes first.
        select(step.Entry);
        return F.Key(list, VK_SPACE);
      case TUserStep::Delete:
        // A negative entry presses the button with whatever selection the list has at that moment.
        if (step.Entry >= 0) select(step.Entry);
        return F.Click("Button2");
      case TUserStep::MoveUp:
      case TUserStep::MoveDown:
        select(step.Entry);
        // The arrow key goes with Alt held.
        return F.Key(list, step.Kind == TUserStep::MoveUp ? VK_UP : VK_DOWN, {VK_MENU});
      case TUserStep::ChooseStart:
        return F.Pick("ComboBox3", step.Entry);
      case TUserStep::Save:
        // A disabled button takes no click.
        if (!IsWindowEnabled(F.Control("Button3"))) return;
        // Entry 0 queues an answer without a path; any other entry queues the path.
        F.FileAnswers.push_back(step.Entry == 0 ? std::nullopt
                                                : std::optional<std::wstring>(win32::Wide(path)));
        for (const bool answer : answers) F.QuestionAnswers.push_back(answer);
        // Emptied in the caller's vector too, or the next Save would queue the same replies again.
        answers.clear();
        F.Click("Button3");
        // A save may end without asking for a file; its unused answer must not reach a later step.
        F.FileAnswers.clear();
        return;
      case TUserStep::Load:
        F.FileAnswers.push_back(win32::Wide(path));
        return F.Click("Button4");
    }
  }

  std::optional<qstest::TShownForm> Shown() override {
    qstest::TShownForm shown{win32::U16(F.Text("Edit1")),
                             win32::U16(F.Text("ComboBox2")),
                             win32::U16(F.Text("DSE1")),
                             SendMessageW(F.Control("RB6"), BM_GETCHECK, 0, 0) == BST_CHECKED,
                             {},
                             {},
                             F.Selected("ComboBox3"),
                             win32::U16(F.Text("Edit2")),
                             IsWindowEnabled(F.Control("Button3")) != FALSE};
    const std::vector<std::wstring> names = F.ListEntries("CheckListBox1");
    const std::vector<bool> marks = F.CheckMarks();
    // A mark missing for a name counts as unchecked, so a short list of marks is not read past its
    // end.
    for (std::size_t i = 0; i < names.size(); ++i)
      shown.Channels.emplace_back(win32::U16(names[i]), i < marks.size() && marks[i]);
    for (const std::wstring& entry : F.ListEntries("ComboBox3"))
      shown.StartEntries.push_back(win32::U16(entry));
    // An entry counts as marked when its tip is anything but the list's general hint.
    for (std::size_t i = 0; i < names.size(); ++i)
      if (TipOver(static_cast<int>(i)) != win32::Wide(profile::ChannelListHint))
        shown.MarkedChannels.push_back(static_cast<int>(i));
    shown.MessageMarked = IsWindowVisible(F.Window().MessageMark()) != FALSE;
    return shown;
  }
  qstest::TShownBoxes Boxes() override {
    // Totals since the window's boxes were first recorded, not the number added by the last step.
    return {F.Questions.size(), F.Messages.size(), F.Errors.size()};
  }

 private:
  // The tip the list shows with the pointer resting on an entry, through the tool tip control as
  // a user sees it: a marked entry's warning, else the list's own keys.
  std::wstring TipOver(int item) {
    const HWND list = F.Control("CheckListBox1");
    RECT row;
    SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&row));
    // The move comes before the question, because the tip depends on the entry under the pointer.
    SendMessageW(list, WM_MOUSEMOVE, 0, MAKELPARAM(row.right / 2, (row.top + row.bottom) / 2));
    wchar_t shown[1024] = {};
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = F.Window().Handle();
    // The tool tip control finds a tool by owner window and id together; the id here is the list's
    // handle.
    tool.uId = reinterpret_cast<UINT_PTR>(list);
    tool.lpszText = shown;
    SendMessageW(F.Window().ToolTips(), TTM_GETTEXTW, std::size(shown),
                 reinterpret_cast<LPARAM>(&tool));
    return shown;
  }

  FormScenarioTest& F;
};

// A fresh window, with fresh boxes, for each row.
class FormScenarioRow : public FormScenarioTest {
 public:
  // Google Test's base class leaves this pure virtual. The body stays empty because the row is
  // created directly and driven through Run.
  void TestBody() override {}
  void Run(const qstest::TScenario& row) {
    Window();
    const qstest::TTempDir folder;
    TWin32FrontEnd frontEnd(*this);
    qstest::RunScenario(row, frontEnd, folder);
  }
};

TEST(FormScenario, EveryRowThroughTheWindow) {
  // The temporary is destroyed at the end of each statement, so one row's fixture is gone before
  // the next is built.
  for (const qstest::TScenario& scenario : qstest::FormScenarios()) FormScenarioRow().Run(scenario);
}

}  // namespace
