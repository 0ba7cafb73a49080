/*
 * Drives a real window with simulated input while hooks stand in for the boxes and dialogs that
 * would wait for a person. SetUp installs the hooks, which record what is shown and take answers
 * from queues that a test fills beforehand; TearDown removes them. Because the hooks write into
 * the fixture, windows should be created between the two. Typing and clicking go through Qt's
 * events, so the window's own handlers run. The channel list fixture builds on this with one
 * window and reads its state back from the widgets.
 */
#include "WindowHarness.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "app/Dialogs.h"
#include "app/ErrorBox.h"

void WindowHarness::SetUp() {
  errorBoxHook.emplace(app::SetErrorBoxHook,
                       [this](QWidget*, const QString& caption, const QString& text) {
                         errors.push_back({caption, text});
                       });
  messageHook.emplace(app::SetMessageHook, [this](const QString& caption, const QString& text) {
    messages.push_back({caption, text});
  });
  questionHook.emplace(app::SetQuestionHook, [this](const QString& caption, const QString& text) {
    questions.push_back({caption, text});
    // An unexpected question fails the test but is still answered with No, so the run continues
    // instead of stopping at a box.
    if (questionAnswers.empty()) {
      ADD_FAILURE() << "a question came that the test did not expect: " << text.toStdString();
      return false;
    }
    const bool answer = questionAnswers.front();
    questionAnswers.pop_front();
    return answer;
  });
  dialogHook.emplace(TFileDialog::SetHook, [this](TFileDialog&) -> std::optional<QString> {
    // An empty queue is a failure, whereas a queued nullopt is a cancel that the test asked for.
    // The dialog sees the same answer in both cases.
    if (dialogAnswers.empty()) {
      ADD_FAILURE() << "a file dialog opened that the test did not expect";
      return std::nullopt;
    }
    std::optional<QString> answer = dialogAnswers.front();
    dialogAnswers.pop_front();
    return answer;
  });
}

void WindowHarness::TearDown() {
  questionHook.reset();
  dialogHook.reset();
  messageHook.reset();
  errorBoxHook.reset();
}

std::unique_ptr<TProfileForm> WindowHarness::NewForm() {
  auto form = std::make_unique<TProfileForm>();
  form->show();
  form->activateWindow();
  // EXPECT is used because ASSERT cannot stand in a function that returns a value. The window is
  // handed back even if it was not exposed in time.
  EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  return form;
}

void WindowHarness::Type(QWidget* widget, const QString& text) {
  widget->setFocus();
  // Setting the focus can select the text or leave the cursor elsewhere. Moving to the end without
  // selecting makes the typed text an addition.
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->end(false);
  for (const QChar c : text) {
    if (c.unicode() < 0x80) {
      QTest::keyClicks(widget, QString(c));
    } else {
      // Japanese and other text arrives from the input method, committed in one piece.
      QInputMethodEvent event;
      event.setCommitString(QString(c));
      QApplication::sendEvent(widget, &event);
    }
  }
}

void WindowHarness::Retype(QWidget* widget, const QString& text) {
  widget->setFocus();
  QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(widget, Qt::Key_Delete);
  Type(widget, text);
}

void WindowHarness::Click(QPushButton* button) {
  QTest::mouseClick(button, Qt::LeftButton);
}

QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  // An empty file and one that cannot be opened give the same result, so a test that must tell
  // them apart has to check for existence.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // A short write fails too. The file is closed when the function returns, so the bytes can be
  // read back from then on.
  ASSERT_EQ(file.write(bytes), bytes.size());
}

void ChannelListHarness::SetUp() {
  WindowHarness::SetUp();
  form = NewForm();
  // Borrowed from the form, which owns the list. A test that replaces the form has to fetch this
  // pointer again.
  list = form->CheckListBox1;
}

void ChannelListHarness::Add(const QString& typed) {
  Type(form->Edit3, typed);
  Click(form->Button1);
}

QPoint ChannelListHarness::RowPoint(int row) const {
  // The result is in the viewport's coordinates, so mouse events for it go to the viewport. The
  // row must exist, and its height on screen depends on the scroll position.
  return {list->viewport()->width() / 3, list->visualItemRect(list->item(row)).center().y()};
}

QStringList ChannelListHarness::Channels() const {
  QStringList names;
  for (int i = 0; i < list->count(); ++i) names << list->item(i)->text();
  return names;
}

QStringList ChannelListHarness::Checked() const {
  QStringList names;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->checkState() == Qt::Checked) names << list->item(i)->text();
  return names;
}

QStringList ChannelListHarness::StartList() const {
  QStringList names;
  for (int i = 0; i < form->ComboBox3->count(); ++i) names << form->ComboBox3->itemText(i);
  return names;
}

QString ChannelListHarness::Selected() const {
  const QList<QListWidgetItem*> items = list->selectedItems();
  // With single selection there is at most one item. An empty string means that nothing is
  // selected.
  return items.isEmpty() ? QString() : items.front()->text();
}
