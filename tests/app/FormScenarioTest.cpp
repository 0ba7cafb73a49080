// The scenario table run by the Linux window, through its real widgets.
#include <algorithm>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "Components/ansitext/AnsiText.h"
#include "Components/dialspin/DialSpinEdit.h"
#include "WindowHarness.h"
#include "tests/support/FormScenarios.h"

namespace {

using qstest::TUserStep;

// Plays a shared table of scenarios against the real window. For each row the test builds a new
// form and wraps it in a front end, which RunScenario drives. The front end turns each user step
// into mouse clicks and key presses on the widgets, and reads the widgets back as plain values to
// compare. It shares the harness's answer queues and box lists by reference, so an answer must be
// queued before the click that opens its dialog.
class FormScenarioTest : public WindowHarness {
 protected:
  // Nested, so it has the fixture's access to what the harness keeps protected. It calls Retype
  // and Click without a fixture object, so both must stay static.
  class TQtFrontEnd;
};

class FormScenarioTest::TQtFrontEnd : public qstest::TFrontEnd {
 public:
  TQtFrontEnd(TProfileForm& form, std::deque<std::optional<QString>>& files,
              std::deque<bool>& answers, const std::vector<ShownBox>& questions,
              const std::vector<ShownBox>& messages, const std::vector<ShownBox>& errors)
      : form_(form),
        files_(files),
        answers_(answers),
        questions_(questions),
        messages_(messages),
        errors_(errors) {}

  void Do(const TUserStep& step, const std::string& path, std::vector<bool>& answers) override {
    const QString text = ansi::FromUtf16(step.Text);
    QListWidget* list = form_.CheckListBox1;
    // Item rectangles are in viewport coordinates, so the click goes to the viewport. It makes the
    // row current, which the key press or button that follows acts on.
    auto select = [list](int row) {
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                        list->visualItemRect(list->item(row)).center());
    };
    switch (step.Kind) {
      case TUserStep::TypeName:
        return FormScenarioTest::Retype(form_.Edit1, text);
      case TUserStep::TypeServer:
        return FormScenarioTest::Retype(form_.ComboBox2->lineEdit(), text);
      case TUserStep::TypePort:
        return FormScenarioTest::Retype(form_.DSE1, text);
      case TUserStep::TypeMessage:
        return FormScenarioTest::Retype(form_.Edit2, text);
      case TUserStep::ChooseUtf8:
        // The point is near the left edge, on the button's indicator; the middle of a wide radio
        // button can lie outside the area that takes clicks.
        return QTest::mouseClick(form_.RB6, Qt::LeftButton, {}, QPoint(6, 8));
      case TUserStep::ChooseIso2022Jp:
        return QTest::mouseClick(form_.RB7, Qt::LeftButton, {}, QPoint(6, 8));
      case TUserStep::AddChannel:
        FormScenarioTest::Retype(form_.Edit3, text);
        return FormScenarioTest::Click(form_.Button1);
      case TUserStep::ToggleCheck:
        select(step.Entry);
        return QTest::keyClick(list, Qt::Key_Space);
      case TUserStep::Delete:
        // A negative entry clicks no row, so Button2 meets whatever selection is there.
        if (step.Entry >= 0) select(step.Entry);
        return FormScenarioTest::Click(form_.Button2);
      case TUserStep::MoveUp:
      case TUserStep::MoveDown:
        select(step.Entry);
        return QTest::keyClick(list, step.Kind == TUserStep::MoveUp ? Qt::Key_Up : Qt::Key_Down,
                               Qt::AltModifier);
      case TUserStep::ChooseStart:
        // The drop-down list's own keys: Home, then Down to the entry.
        form_.ComboBox3->setFocus();
        QTest::keyClick(form_.ComboBox3, Qt::Key_Home);
        // Home goes to index 0, so the number of Down presses equals the index: entry 2 takes two.
        for (int i = 0; i < step.Entry; ++i) QTest::keyClick(form_.ComboBox3, Qt::Key_Down);
        return;
      case TUserStep::Save:
        // Entry 0 cancels the dialog; other values answer it with the path.
        files_.push_back(step.Entry == 0 ? std::nullopt
                                         : std::optional<QString>(QString::fromStdString(path)));
        // The answers move to the harness's queue and the caller's list is emptied, so a later
        // save does not queue them twice.
        for (const bool answer : answers) answers_.push_back(answer);
        answers.clear();
        FormScenarioTest::Click(form_.Button3);
        // A disabled button opens no dialog.
        files_.clear();
        return;
      case TUserStep::Load:
        files_.push_back(QString::fromStdString(path));
        return FormScenarioTest::Click(form_.Button4);
    }
  }

  std::optional<qstest::TShownForm> Shown() override {
    // The values follow the member order of TShownForm. The two empty lists are filled in the loop
    // below.
    qstest::TShownForm shown{std::u16string(ansi::View(form_.Edit1->text())),
                             std::u16string(ansi::View(form_.ComboBox2->currentText())),
                             std::u16string(ansi::View(form_.DSE1->text())),
                             form_.RB6->isChecked(),
                             {},
                             {},
                             form_.ComboBox3->currentIndex(),
                             std::u16string(ansi::View(form_.Edit2->text())),
                             form_.Button3->isEnabled()};
    for (int i = 0; i < form_.CheckListBox1->count(); ++i) {
      const QListWidgetItem* item = form_.CheckListBox1->item(i);
      shown.Channels.emplace_back(ansi::View(item->text()), item->checkState() == Qt::Checked);
      // A marked entry shows the warning icon before its name.
      if (!item->icon().isNull()) shown.MarkedChannels.push_back(i);
    }
    // The message's mark is an icon inside its field.
    const QList<QAction*> inField = form_.Edit2->actions();
    shown.MessageMarked = std::any_of(inField.begin(), inField.end(),
                                      [](const QAction* a) { return a->isVisible(); });
    for (int i = 0; i < form_.ComboBox3->count(); ++i)
      shown.StartEntries.emplace_back(ansi::View(form_.ComboBox3->itemText(i)));
    return shown;
  }
  qstest::TShownBoxes Boxes() override {
    // The lists are references, so these are the counts at the moment of the call.
    return {questions_.size(), messages_.size(), errors_.size()};
  }

 private:
  TProfileForm& form_;
  std::deque<std::optional<QString>>& files_;
  std::deque<bool>& answers_;
  const std::vector<ShownBox>& questions_;
  const std::vector<ShownBox>& messages_;
  const std::vector<ShownBox>& errors_;
};

TEST_F(FormScenarioTest, EveryRowThroughTheWindow) {
  for (const qstest::TScenario& scenario : qstest::FormScenarios()) {
    // A fresh window, and fresh boxes, for each row.
    questions.clear();
    messages.clear();
    errors.clear();
    const qstest::TTempDir folder;
    // Declared before the front end and so destroyed after it, which keeps the front end's
    // reference valid.
    const std::unique_ptr<TProfileForm> form = NewForm();
    TQtFrontEnd frontEnd(*form, dialogAnswers, questionAnswers, questions, messages, errors);
    qstest::RunScenario(scenario, frontEnd, folder);
  }
}

}  // namespace
