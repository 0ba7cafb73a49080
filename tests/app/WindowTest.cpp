// The window right after start-up: its settings, controls, tab order and error box.
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <stdexcept>

#include "Components/dialspin/DialSpinEdit.h"
#include "WindowHarness.h"
#include "app/ErrorBox.h"
#include "app/Guard.h"

namespace {

using WindowTest = WindowHarness;

// Checks the window as a whole; its controls are compared one by one further down.
TEST_F(WindowTest, WindowSettings) {
  auto form = NewForm();
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Quorvel サーバーセットアップ作成ツール"));
  EXPECT_EQ(form->size(), QSize(431, 414));
  // Equal limits leave no room for resizing, whatever the window's flags say.
  EXPECT_EQ(form->minimumSize(), form->maximumSize()) << "the border cannot be dragged";
  EXPECT_EQ(form->font().family(), QStringLiteral("Tahoma"));
  EXPECT_EQ(form->font().pixelSize(), 11);
  EXPECT_FALSE(form->windowIcon().isNull());
  const QImage icon(QStringLiteral(":/QuorvelSetup.png"));
  EXPECT_EQ(icon.size(), QSize(32, 32));
  EXPECT_EQ(icon.depth(), 32);
}

// One expected control. The parent is given by object name, with "" for a control that lies
// directly on the window's client area.
struct ControlRow {
  const char* name;
  const char* className;
  const char* parent;
  const char* caption;  // nullptr: the control has none
  QRect geometry;       // for labels only the top left counts: they size themselves
};

// Positions are relative to the parent, so CheckListBox1 at 8, 20 is measured from the corner of
// GroupBox1. A width of 0 marks a label whose size is not compared.
const ControlRow kControls[] = {
    {"Label3", "QLabel", "", "つなぐ場所", {16, 8, 0, 0}},
    {"Edit1", "QLineEdit", "", "", {104, 4, 249, 21}},
    {"Label2", "QLabel", "", "チャンネル", {360, 8, 0, 0}},
    {"Label4", "QLabel", "", "インストール時に常に、一番上に表示されます。", {104, 28, 0, 0}},
    {"Label1", "QLabel", "", "サーバーの系列", {16, 52, 0, 0}},
    {"ComboBox1", "QComboBox", "", nullptr, {104, 48, 209, 21}},
    {"Label5", "QLabel", "", "接続先", {16, 76, 0, 0}},
    {"ComboBox2", "QComboBox", "", nullptr, {104, 72, 209, 21}},
    {"Label6", "QLabel", "", "ポート", {16, 104, 0, 0}},
    {"DSE1", "TDialSpinEdit", "", "6667", {104, 100, 77, 22}},
    {"Label7", "QLabel", "", "文字コード", {12, 132, 0, 0}},
    {"RB6", "QRadioButton", "", "UTF-8", {104, 128, 113, 17}},
    {"RB7", "QRadioButton", "", "ISO-2022-JP", {240, 128, 113, 17}},
    {"GroupBox1", "QGroupBox", "", "入るチャンネル", {4, 156, 425, 157}},
    {"CheckListBox1", "QListWidget", "GroupBox1", nullptr, {8, 20, 145, 129}},
    {"GroupBox2", "QGroupBox", "GroupBox1", "チャンネルを追加", {160, 12, 253, 57}},
    {"Edit3", "QLineEdit", "GroupBox2", "", {12, 20, 145, 21}},
    {"Button1", "QPushButton", "GroupBox2", "を追加", {168, 20, 75, 25}},
    {"GroupBox3", "QGroupBox", "GroupBox1", "チャンネルの削除", {160, 72, 253, 53}},
    {"Button2", "QPushButton", "GroupBox3", "選択しているチャンネルを削除", {16, 20, 225, 25}},
    {"Label8",
     "QLabel",
     "GroupBox1",
     "チェックを付けたチャンネルに自動接続します。",
     {162, 136, 0, 0}},
    {"GroupBox4", "QGroupBox", "", "スタートチャンネル", {4, 316, 405, 69}},
    {"Label9", "QLabel", "GroupBox4", "チャンネル", {12, 20, 0, 0}},
    {"ComboBox3", "QComboBox", "GroupBox4", nullptr, {64, 16, 181, 21}},
    {"Label10", "QLabel", "GroupBox4", "メッセージ", {12, 40, 0, 0}},
    {"Edit2", "QLineEdit", "GroupBox4", "", {64, 40, 337, 21}},
    {"Button4", "QPushButton", "", "読み込み", {4, 388, 75, 25}},
    {"Button3", "QPushButton", "", "保存", {340, 388, 91, 25}},
};

// Picks the text by the kind of widget; the button case covers both push buttons and radio
// buttons. DSE1's row expects "6667", so its class has to pass one of these casts too.
QString CaptionOf(QWidget* widget) {
  if (auto* w = qobject_cast<QLabel*>(widget)) return w->text();
  if (auto* w = qobject_cast<QLineEdit*>(widget)) return w->text();
  if (auto* w = qobject_cast<QAbstractButton*>(widget)) return w->text();
  if (auto* w = qobject_cast<QGroupBox*>(widget)) return w->title();
  return {};
}

TEST_F(WindowTest, EveryControlAsLaidOut) {
  auto form = NewForm();
  for (const ControlRow& row : kControls) {
    SCOPED_TRACE(row.name);
    auto* widget = form->findChild<QWidget*>(QString::fromLatin1(row.name));
    ASSERT_NE(widget, nullptr);
    // This is the name in Qt's meta-object. A subclass without its own Q_OBJECT reports its base's
    // name, so "QLineEdit" does not rule out a derived class.
    EXPECT_STREQ(widget->metaObject()->className(), row.className);
    // The window's own controls lie on its client area, which scrolls on a screen too small.
    const QString parent = widget->parentWidget() == ProfileFormAccess::Client(*form)
                               ? QString()
                               : widget->parentWidget()->objectName();
    EXPECT_EQ(parent, QString::fromLatin1(row.parent));
    // nullptr skips the check, while "" demands that the caption or field is really empty at the
    // start.
    if (row.caption) {
      EXPECT_EQ(CaptionOf(widget), QString::fromUtf8(row.caption));
    }
    EXPECT_EQ(widget->pos(), row.geometry.topLeft());
    if (row.geometry.width() > 0) {
      EXPECT_EQ(widget->size(), row.geometry.size());
    }
  }
}

// Label sizes follow the font and the text, so they are measured here rather than fixed in the
// table. Both widgets of each pair share a parent, which makes their coordinates comparable.
TEST_F(WindowTest, LabelsStandClearOfTheControlsBesideThem) {
  auto form = NewForm();
  struct Pair {
    QWidget* label;
    QWidget* neighbour;
  };
  for (const Pair& pair : {Pair{form->Label9, form->ComboBox3}, Pair{form->Label10, form->Edit2},
                           Pair{form->Label3, form->Edit1}, Pair{form->Label1, form->ComboBox1},
                           Pair{form->Label6, form->DSE1}, Pair{form->Label7, form->RB6}}) {
    SCOPED_TRACE(pair.label->objectName().toStdString());
    // right() is the last column inside the label. One that starts at 16 and is 88 wide ends at
    // 103, just before a field at 104.
    EXPECT_LE(pair.label->geometry().right(), pair.neighbour->geometry().left());
  }
  // These two have no control to their right, so the limit is the edge of the window or of the box
  // around them.
  EXPECT_LE(form->Label2->geometry().right(), form->width());
  EXPECT_LE(form->Label8->geometry().right(), form->GroupBox1->width());
}

TEST_F(WindowTest, StateAfterStartUp) {
  auto form = NewForm();
  EXPECT_FALSE(form->ComboBox1->isEditable()) << "choose only";
  EXPECT_TRUE(form->ComboBox2->isEditable()) << "free text with a list";
  EXPECT_FALSE(form->ComboBox3->isEditable());
  EXPECT_EQ(form->ComboBox3->count(), 0);
  // Label5 has its place in the layout table but stays hidden, which is why that table does not
  // look at visibility.
  EXPECT_FALSE(form->Label5->isVisible());
  EXPECT_FALSE(form->RB6->isChecked());
  EXPECT_TRUE(form->RB7->isChecked());
  // Saving is off while the channel list is empty.
  EXPECT_FALSE(form->Button3->isEnabled());
  EXPECT_EQ(form->CheckListBox1->count(), 0);
  EXPECT_EQ(form->CheckListBox1->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_EQ(form->DSE1->Value(), 6667);
  EXPECT_EQ(form->DSE1->MinValue(), 1);
  EXPECT_EQ(form->DSE1->MaxValue(), 65535);
  // In a dialog, Enter presses a default or auto-default button. With both off, Enter in a field
  // cannot start an action by that route.
  for (QPushButton* button : {form->Button1, form->Button2, form->Button3, form->Button4}) {
    EXPECT_FALSE(button->isDefault());
    EXPECT_FALSE(button->autoDefault());
  }
  // The list's type is spelled out so that both pointers are taken as TFileDialog*, whatever the
  // exact types of the two dialogs.
  for (TFileDialog* dialog :
       std::initializer_list<TFileDialog*>{form->OpenDialog1.get(), form->SaveDialog1.get()}) {
    EXPECT_EQ(dialog->DefaultExt, QStringLiteral("qchannel"));
    EXPECT_EQ(dialog->Filter,
              QStringLiteral("Quorvel チャンネル設定ファイル(*.qchannel)|*.qchannel"));
    // The filter holds a caption and a pattern split by "|", and only the caption part is expected
    // to reach Qt as a name filter.
    EXPECT_EQ(dialog->NameFilters(),
              QStringList{QStringLiteral("Quorvel チャンネル設定ファイル(*.qchannel)")});
    EXPECT_TRUE(dialog->FileName().isEmpty());
  }
  EXPECT_FALSE(form->OpenDialog1->IsSaveDialog());
  EXPECT_TRUE(form->SaveDialog1->IsSaveDialog());
}

// Presses Tab from the first control and records where the focus goes.
std::vector<QString> TabWalk(QWidget* form, QWidget* first, int steps) {
  // The result has steps + 1 names, because the starting control is recorded before the first Tab.
  first->setFocus(Qt::TabFocusReason);
  std::vector<QString> visited{QApplication::focusWidget()->objectName()};
  for (int i = 0; i < steps; ++i) {
    // The key goes to whichever widget has the focus at that moment, as a real key press would.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Climbs from a nameless inner widget to its nearest named ancestor, so that ComboBox2 is
    // recorded by its own name. The climb stops below the form, and a lost focus is recorded as an
    // empty name.
    QWidget* focus = QApplication::focusWidget();
    // The editable combo box hands its focus to its line edit.
    while (focus && focus->objectName().isEmpty() && focus->parentWidget() != form)
      focus = focus->parentWidget();
    visited.push_back(focus ? focus->objectName() : QString());
  }
  return visited;
}

// Twelve steps give 13 names. With Button3 disabled there are 12 stops, so the last name is
// ComboBox1 again; with it enabled there are 13, and the walk ends on Edit2 just before it would
// wrap.
TEST_F(WindowTest, TabOrderFollowsTheLayout) {
  auto form = NewForm();
  const std::vector<QString> withSaveDisabled = {
      "ComboBox1", "Edit1",   "DSE1",      "RB7",       "CheckListBox1", "Edit3",    "Button1",
      "Button2",   "Button4", "ComboBox2", "ComboBox3", "Edit2",         "ComboBox1"};
  EXPECT_EQ(TabWalk(form.get(), form->ComboBox1, 12), withSaveDisabled);

  // Tab reaches only the checked radio button of a group, so this click also moves the stop from
  // RB7 to RB6.
  form->RB6->click();
  form->Button3->setEnabled(true);
  const std::vector<QString> withSaveEnabled = {
      "ComboBox1", "Edit1",   "DSE1",    "RB6",       "CheckListBox1", "Edit3", "Button1",
      "Button2",   "Button3", "Button4", "ComboBox2", "ComboBox3",     "Edit2"};
  EXPECT_EQ(TabWalk(form.get(), form->ComboBox1, 12), withSaveEnabled);
}

// One control as assistive software sees it. A nullptr in any of the last three columns means that
// the test skips that check.
struct ReadAloudRow {
  const char* control;
  const char* name;         // nullptr: a combo box, which reads its current value instead
  const char* labelledBy;   // nullptr: no label
  const char* description;  // nullptr: not checked
};

// What a screen reader reads for each control that has no caption of its own, or whose caption
// would be that of the box around it.
const ReadAloudRow kReadAloud[] = {
    {"Edit1", "つなぐ場所", "つなぐ場所", "インストール時に常に、一番上に表示されます。"},
    {"ComboBox1", nullptr, "サーバーの系列", nullptr},
    {"ComboBox2", nullptr, "接続先", nullptr},
    {"DSE1", "ポート", "ポート", nullptr},
    {"RB6", "UTF-8", nullptr, "文字コード"},
    {"RB7", "ISO-2022-JP", nullptr, "文字コード"},
    {"CheckListBox1", "入るチャンネル", nullptr, "チェックを付けたチャンネルに自動接続します。"},
    {"GroupBox2", "チャンネルを追加", nullptr, nullptr},
    {"Edit3", "チャンネルを追加", nullptr, nullptr},
    {"GroupBox3", "チャンネルの削除", nullptr, nullptr},
    {"ComboBox3", nullptr, "チャンネル", nullptr},
    {"Edit2", "メッセージ", "メッセージ", nullptr},
};

// Asks Qt's accessibility layer directly, so no screen reader has to be running.
TEST_F(WindowTest, ScreenReadersReadEachControlByTheLabelBesideIt) {
  auto form = NewForm();
  for (const ReadAloudRow& row : kReadAloud) {
    SCOPED_TRACE(row.control);
    auto* widget = form->findChild<QWidget*>(QString::fromUtf8(row.control));
    ASSERT_NE(widget, nullptr);
    // Qt keeps this interface in its own cache and deletes it with the widget, so the test must
    // not delete it.
    QAccessibleInterface* control = QAccessible::queryAccessibleInterface(widget);
    ASSERT_NE(control, nullptr);
    if (row.name != nullptr) {
      EXPECT_EQ(control->text(QAccessible::Name), QString::fromUtf8(row.name));
    }
    QStringList labels;
    // Each relation pairs a related interface with the kind of relation. Asking for Label gives
    // the widgets that label this control.
    for (const auto& [label, relation] : control->relations(QAccessible::Label))
      labels << label->text(QAccessible::Name);
    if (row.labelledBy != nullptr) {
      // Looks for the expected label among all that were found, so a control with a further label
      // still passes.
      EXPECT_TRUE(labels.contains(QString::fromUtf8(row.labelledBy)))
          << labels.join(' ').toStdString();
    }
    if (row.description != nullptr) {
      EXPECT_EQ(control->text(QAccessible::Description), QString::fromUtf8(row.description));
    }
  }
  // Without this role, DSE1 would be announced as a plain text field and its value could not be
  // recognised as one to step.
  EXPECT_EQ(QAccessible::queryAccessibleInterface(form->DSE1)->role(), QAccessible::SpinBox);
}

// Clicks each button in turn, so that checking one is seen to uncheck the other in both
// directions.
TEST_F(WindowTest, ExactlyOneEncodingIsChecked) {
  auto form = NewForm();
  // Clicked on the round mark, as a user would.
  QTest::mouseClick(form->RB6, Qt::LeftButton, {}, QPoint(6, 8));
  EXPECT_TRUE(form->RB6->isChecked());
  EXPECT_FALSE(form->RB7->isChecked());
  QTest::mouseClick(form->RB7, Qt::LeftButton, {}, QPoint(6, 8));
  EXPECT_TRUE(form->RB7->isChecked());
  EXPECT_FALSE(form->RB6->isChecked());
}

// Enter must not add the typed channel, and Escape must neither clear the field nor close the
// window.
TEST_F(WindowTest, EnterAndEscapeDoNothingSpecial) {
  auto form = NewForm();
  Type(form->Edit3, QStringLiteral("lobby"));
  QTest::keyClick(form->Edit3, Qt::Key_Return);
  QTest::keyClick(form->Edit3, Qt::Key_Escape);
  EXPECT_EQ(form->CheckListBox1->count(), 0);
  EXPECT_EQ(form->Edit3->text(), QStringLiteral("lobby"));
  EXPECT_TRUE(form->isVisible());
}

TEST_F(WindowTest, AnExceptionEndsInTheErrorBoxAndGoesNoFurther) {
  auto form = NewForm();
  form->Edit1->setText(QStringLiteral("before"));
  // The function runs before Guarded returns, so the checks can follow directly. The exception is
  // thrown between two states to show that nothing is rolled back.
  app::Guarded(form.get(), [&] {
    form->Edit1->setText(QStringLiteral("half way"));
    throw std::runtime_error("ファイルを開けません");
  });
  // ASSERT protects the access to errors[0] below, which would be out of range if no box had been
  // shown.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].caption, app::ApplicationTitle());
  // The exception's bytes are UTF-8 and have to reach the box as the same Japanese text.
  EXPECT_EQ(errors[0].text, QStringLiteral("ファイルを開けません"));
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("half way")) << "the state at the error stays";
}

TEST_F(WindowTest, ASignalsHandlerThatThrowsEndsInTheErrorBox) {
  auto form = NewForm();
  // Qt does not support exceptions that pass through its signal delivery, so a handler connected
  // this way has to have them caught before they get back to Qt.
  app::Connect(form->Edit2, &QLineEdit::textChanged, form.get(),
               [](const QString& text) { throw std::runtime_error(text.toStdString()); });
  // One key changes the text once, so exactly one box is expected. The handler throws the new
  // text, which shows that the signal's argument was passed on.
  QTest::keyClicks(form->Edit2, QStringLiteral("x"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].text, QStringLiteral("x"));
  EXPECT_EQ(form->Edit2->text(), QStringLiteral("x"));
}

}  // namespace
