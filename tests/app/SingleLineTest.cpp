// The window's one-line fields keep only the first line of what is pasted or dropped into them,
// and the server field never changes the letter case of its text.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include "WindowHarness.h"

namespace {

using SingleLineTest = WindowHarness;

// A drag of text from another program entering the field and dropped at its end.
void DropText(QLineEdit* edit, const QString& text) {
  // Each of the three events keeps only a pointer to this object, so it is declared first and
  // outlives them all.
  QMimeData data;
  data.setText(text);
  const QPointF at(edit->width() - 4, edit->height() / 2);
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(edit, &enter);
  // An ASSERT leaves only this helper. The calling test goes on and then reports its own mismatch
  // as well.
  ASSERT_TRUE(enter.isAccepted());
  QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(edit, &move);
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(edit, &drop);
  EXPECT_TRUE(drop.isAccepted());
}

// Opens the field's own context menu and triggers its paste entry. The entry is found by object
// name, because its caption changes with the language.
void PasteFromContextMenu(QLineEdit* edit) {
  QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5),
                            edit->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(edit, &request);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  auto* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"));
  ASSERT_NE(paste, nullptr);
  paste->trigger();
  // Triggering the action from code does not close the popup. Left open, it would still be the
  // active popup when the next case looks for its menu.
  menu->close();
}

// Tries 4 fields with 5 texts in 3 ways, 60 cases, each in a new window so that nothing carries
// over.
TEST_F(SingleLineTest, APasteOrADropKeepsTheTextBeforeTheFirstLineBreak) {
  using Field = QLineEdit* (*)(TProfileForm&);
  // Only lambdas without captures convert to this pointer type, and their return type must match
  // exactly, hence the spelled-out QLineEdit*.
  const std::pair<const char*, Field> fields[] = {
      {"Edit1", [](TProfileForm& f) -> QLineEdit* { return f.Edit1; }},
      {"ComboBox2", [](TProfileForm& f) { return f.ComboBox2->lineEdit(); }},
      {"Edit3", [](TProfileForm& f) -> QLineEdit* { return f.Edit3; }},
      {"Edit2", [](TProfileForm& f) -> QLineEdit* { return f.Edit2; }},
  };
  struct Text {
    QString given;
    QString kept;
  };
  const Text texts[] = {
      {"net\r\nServer=evil.example", "net"},
      {"a\nb", "a"},
      {"a\rb", "a"},
      {"\r\n[Dest]", ""},
      {"one line", "one line"},
  };
  enum How { Keys, Menu, Drop };
  for (const auto& [name, field] : fields) {
    for (const Text& text : texts) {
      for (How how : {Keys, Menu, Drop}) {
        SCOPED_TRACE(std::string(name) + " " + text.given.toStdString() + " " +
                     std::to_string(how));
        auto form = NewForm();
        QLineEdit* edit = field(*form);
        edit->setText(QStringLiteral("<>"));
        edit->setFocus();
        if (how == Drop) {
          // A drop lands at the end rather than between the brackets, so the field is emptied and
          // the result is the kept text alone.
          edit->setText(QString());
          DropText(edit, text.given);
          EXPECT_EQ(edit->text(), text.kept);
          continue;
        }
        edit->setCursorPosition(1);  // between the brackets: the rest of the field stays
        QGuiApplication::clipboard()->setText(text.given);
        if (how == Keys)
          QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        else
          PasteFromContextMenu(edit);
        // Pasting "a\nb" at position 1 of "<>" gives "<a>", while "\r\n[Dest]" starts with a break
        // and leaves "<>".
        EXPECT_EQ(edit->text(), '<' + text.kept + '>');
      }
    }
  }
}

// Text set from code keeps its line break, so here the check made on saving has to catch it.
TEST_F(SingleLineTest, ALineBreakSetFromCodeIsNamedBeforeAnythingIsWritten) {
  auto form = NewForm();
  form->Edit1->setText(QStringLiteral("net\r\nServer=evil.example"));
  form->Edit3->setText(QStringLiteral("lobby"));
  Click(form->Button1);
  ASSERT_TRUE(form->Button3->isEnabled());
  // The answer queue is empty, so a dialog that opened would fail the test through the harness's
  // hook.
  Click(form->Button3);  // no dialog may open: none is answered
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].text.startsWith(QStringLiteral("つなぐ場所: 改行")))
      << errors[0].text.toStdString();
  EXPECT_TRUE(messages.empty());
}

}  // namespace
