// The channel list beyond its buttons: reordering by mouse and keys, the keys standing in for
// the buttons, the hints, the refusal of names IRC cannot carry and the marks of names and of
// the start message, as a user meets them.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QHelpEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include "Components/dialspin/DialSpinEdit.h"
#include "Components/dialspin/PanelDialButton.h"
#include "WindowHarness.h"

namespace {

// The tool tip a widget shows when the pointer rests on it at pos, or an empty text.
QString ToolTipAt(QWidget* widget, QPoint pos) {
  QHelpEvent event(QEvent::ToolTip, pos, widget->mapToGlobal(pos));
  QApplication::sendEvent(widget, &event);
  // Accepted when the widget or one of its parents showed a tip.
  return event.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
}

QString ToolTipOf(QWidget* widget) {
  return ToolTipAt(widget, widget->rect().center());
}

class ChannelExtrasTest : public ChannelListHarness {
 protected:
  void Select(int row) { QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, RowPoint(row)); }

  void Key(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    widget->setFocus();
    QTest::keyClick(widget, key, modifiers);
  }

  // Clicks a radio button on its round mark.
  static void Choose(QRadioButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    ASSERT_TRUE(button->isChecked());
  }

  // Pastes text from the clipboard at the end of a field.
  static void Paste(QLineEdit* edit, const QString& text) {
    QApplication::clipboard()->setText(text);
    edit->setFocus();
    edit->end(false);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  }

  QString ItemToolTip(int row) const { return ToolTipAt(list->viewport(), RowPoint(row)); }

  // The warning inside the start message's field.
  QAction* MessageMark() const {
    const QList<QAction*> actions = form->Edit2->actions();
    return actions.isEmpty() ? nullptr : actions.front();
  }

  QTemporaryDir folder;
};

TEST_F(ChannelExtrasTest, KeysMoveTheSelectedEntry) {
  Add("a");
  Add("b");
  Add("c");
  list->item(1)->setCheckState(Qt::Unchecked);
  form->ComboBox3->setCurrentIndex(3);  // #c
  Select(1);

  struct Step {
    Qt::KeyboardModifier modifier;
    Qt::Key key;
    QStringList channels;
  };
  const Step steps[] = {
      {Qt::AltModifier, Qt::Key_Down, {"#a", "#c", "#b"}},
      {Qt::AltModifier, Qt::Key_Down, {"#a", "#c", "#b"}},  // already last
      {Qt::ShiftModifier, Qt::Key_Up, {"#a", "#b", "#c"}},
      {Qt::ShiftModifier, Qt::Key_Up, {"#b", "#a", "#c"}},
      {Qt::AltModifier, Qt::Key_Up, {"#b", "#a", "#c"}},  // already first
      {Qt::ShiftModifier, Qt::Key_Down, {"#a", "#b", "#c"}},
  };
  for (const Step& step : steps) {
    Key(list, step.key, step.modifier);
    SCOPED_TRACE(step.channels.join(' ').toStdString());
    EXPECT_EQ(Channels(), step.channels);
    EXPECT_EQ(Selected(), "#b") << "the selection stays on the moved entry";
    EXPECT_EQ(list->item(list->currentRow())->text(), "#b");
    EXPECT_EQ(Checked(), (QStringList{"#a", "#c"})) << "and so does its check mark";
    EXPECT_EQ(StartList(), QStringList{"設定なし"} + step.channels);
    EXPECT_EQ(form->ComboBox3->currentText(), "#c");
  }

  // The keys belong to the list: elsewhere they do what they always did.
  Type(form->Edit3, "x");
  Key(form->Edit3, Qt::Key_Up, Qt::AltModifier);
  EXPECT_EQ(Channels(), (QStringList{"#a", "#b", "#c"}));
  // With nothing selected nothing moves.
  list->clearSelection();
  Key(list, Qt::Key_Down, Qt::AltModifier);
  EXPECT_EQ(Channels(), (QStringList{"#a", "#b", "#c"}));
  EXPECT_TRUE(errors.empty());
}

TEST_F(ChannelExtrasTest, DeleteKeyInTheListActsAsTheDeleteButton) {
  Type(form->Edit1, "net");
  Add("a");
  Add("b");
  form->ComboBox3->setCurrentIndex(1);  // #a
  Key(list, Qt::Key_Delete);
  EXPECT_EQ(Channels(), (QStringList{"#a", "#b"})) << "nothing selected, nothing deleted";
  Select(0);
  Key(list, Qt::Key_Delete);
  EXPECT_EQ(Channels(), QStringList{"#b"});
  EXPECT_EQ(StartList(), (QStringList{"設定なし", "#b"}));
  EXPECT_EQ(form->ComboBox3->currentIndex(), 0);
  Select(0);
  Key(list, Qt::Key_Delete);
  EXPECT_FALSE(form->Button3->isEnabled()) << "the last channel gone, saving is not possible";

  // In a text field Delete deletes a character and nothing else.
  Add("c");
  Type(form->Edit3, "xy");
  list->setCurrentRow(0);
  form->Edit3->setFocus();
  QTest::keyClick(form->Edit3, Qt::Key_Home);
  QTest::keyClick(form->Edit3, Qt::Key_Delete);
  EXPECT_EQ(form->Edit3->text(), "y");
  EXPECT_EQ(Channels(), QStringList{"#c"});
}

TEST_F(ChannelExtrasTest, CtrlSSavesWhenPossibleAndCtrlOLoads) {
  const QString path = folder.filePath("keys.qchannel");
  // Saving is not possible yet: no dialog opens (the harness fails on one it did not expect).
  Key(form->Edit3, Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(messages.empty());

  Type(form->Edit1, "net");
  Add("lobby");
  dialogAnswers.push_back(path);
  Key(list, Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "keys.qchannelに保存しました。");
  EXPECT_TRUE(ReadBytes(path).contains("Name.1=#lobby\r\n"));

  form->Edit1->clear();
  dialogAnswers.push_back(path);
  Key(form->Edit2, Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(form->Edit1->text(), "net");
  EXPECT_TRUE(form->Button3->isEnabled());
  EXPECT_TRUE(dialogAnswers.empty());

  // The keys come without mnemonic letters in the captions.
  EXPECT_EQ(form->Button3->text(), "保存");
  EXPECT_EQ(form->Button4->text(), "読み込み");
  EXPECT_TRUE(errors.empty());
}

TEST_F(ChannelExtrasTest, ToolTipsSayWhatSavingNeedsAndWhatTheDialDoes) {
  EXPECT_EQ(ToolTipOf(form->Button3),
            "保存するには、つなぐ場所の名前を入力し、チャンネルを 1 つ以上追加してください。");
  Type(form->Edit1, "net");
  EXPECT_EQ(ToolTipOf(form->Button3), "保存するには、チャンネルを 1 つ以上追加してください。");
  Add("lobby");
  EXPECT_EQ(ToolTipOf(form->Button3), "チャンネル設定ファイルに保存します (Ctrl+S)");
  Retype(form->Edit1, "");
  EXPECT_FALSE(form->Button3->isEnabled());
  EXPECT_EQ(ToolTipOf(form->Button3), "保存するには、つなぐ場所の名前を入力してください。");
  EXPECT_EQ(ToolTipOf(form->Button4), "チャンネル設定ファイルを読み込みます (Ctrl+O)");

  auto* dial = form->DSE1->findChild<TDireDrawPanel*>();
  ASSERT_NE(dial, nullptr);
  EXPECT_EQ(ToolTipOf(dial), "上下にドラッグするとポート番号が変わります。");
}

TEST_F(ChannelExtrasTest, NamesIrcCannotCarryAreRefused) {
  Type(form->Edit1, "net");
  Add("lobby");
  struct Case {
    QString typed;
    QString message;
  };
  // Every refusal and its words are the core's; here each reaches the error box.
  const Case cases[] = {
      {"a b", "チャンネル名に空白は使えません。"},
      {"#", "チャンネル名が「#」だけです。続けて名前を入力してください。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    errors.clear();
    Retype(form->Edit3, c.typed);
    Click(form->Button1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, c.message);
    EXPECT_EQ(form->Edit3->text(), c.typed) << "the text stays for correcting";
    EXPECT_EQ(Channels(), QStringList{"#lobby"});
    EXPECT_TRUE(form->Button3->isEnabled());
  }

  // Control characters arrive by pasting.
  const Case pasted[] = {
      {QStringLiteral("x\ay"), "チャンネル名に制御文字 BEL (7) は使えません。"},
      {QString::fromUtf16(u"x\0y", 3), "チャンネル名に制御文字 NUL (0) は使えません。"},
  };
  for (const Case& c : pasted) {
    errors.clear();
    Retype(form->Edit3, "");
    Paste(form->Edit3, c.typed);
    ASSERT_EQ(form->Edit3->text(), c.typed) << "the field took the text as pasted";
    Click(form->Button1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, c.message);
    EXPECT_EQ(Channels(), QStringList{"#lobby"});
  }

  // A name with the characters IRC allows goes in; the next name is typed afresh.
  Retype(form->Edit3, "");
  Paste(form->Edit3, "a\tb");
  Click(form->Button1);
  EXPECT_EQ(Channels(), (QStringList{"#lobby", "#a\tb"}));
}

TEST_F(ChannelExtrasTest, MarksOfNamesFollowTheEncoding) {
  const QString longInUtf8 = QString(17, QChar(0x65E5));  // 日: 52 bytes in UTF-8, 41 in JIS
  Add(longInUtf8);
  Add(QStringLiteral("①"));
  Add("ok");
  ASSERT_TRUE(form->RB7->isChecked());

  const QString circledTip =
      "ISO-2022-JP で 9 バイトです。\n「①」(NEC 特殊文字)は JIS X 0208 にない文字です。"
      "クライアントによって送り方が異なり、別のチャンネルに入ることがあります。";
  const QString longTip =
      "UTF-8 で 52 バイトです。\n50 バイトを超えるチャンネル名は、サーバーが切り詰めることが"
      "あります。";
  auto expectMarks = [&](const QStringList& tips) {
    for (int row = 0; row < list->count(); ++row) {
      SCOPED_TRACE(row);
      EXPECT_EQ(ItemToolTip(row), tips[row]);
      EXPECT_EQ(list->item(row)->icon().isNull(), tips[row].isEmpty());
    }
  };
  expectMarks({"", circledTip, ""});
  Choose(form->RB6);
  expectMarks({longTip, "", ""});
  Choose(form->RB7);
  expectMarks({"", circledTip, ""});
  EXPECT_TRUE(errors.empty());
}

TEST_F(ChannelExtrasTest, MarksOfLoadedNamesNeverStopASave) {
  // ｱ (half-width), a user-defined character, 51 letters: loaded as they stand.
  const QString path = folder.filePath("marks.qchannel");
  const QByteArray file =
      "[Dest]\r\nName=net\r\n[Channels]\r\nCount=4\r\nName.1=#\xB1\r\n"
      "Name.2=#\xF0\x40\r\nName.3=#" +
      QByteArray(50, 'x') + "\r\nName.4=#o k\r\n";
  WriteBytes(path, file);
  dialogAnswers.push_back(path);
  Click(form->Button4);
  ASSERT_EQ(list->count(), 4);
  EXPECT_EQ(ItemToolTip(0),
            "ISO-2022-JP で 8 バイトです。\n「ｱ」(半角カタカナ)は JIS X 0208 にない文字です。"
            "クライアントによって送り方が異なり、別のチャンネルに入ることがあります。");
  EXPECT_TRUE(ItemToolTip(1).contains("(外字)は JIS X 0208 にない文字です。"));
  EXPECT_EQ(ItemToolTip(2),
            "ISO-2022-JP で 51 バイトです。\n50 バイトを超えるチャンネル名は、サーバーが"
            "切り詰めることがあります。");
  EXPECT_EQ(ItemToolTip(3), "");
  EXPECT_EQ(list->item(0)->text(), "#ｱ") << "loading changes no name";
  EXPECT_EQ(list->item(3)->text(), "#o k") << "nor refuses one";

  const QString saved = folder.filePath("saved.qchannel");
  dialogAnswers.push_back(saved);
  Click(form->Button3);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(ReadBytes(saved).contains("Name.1=#\xB1\r\nAutoConnect.1=1\r\nName.2=#\xF0\x40\r\n"));
  EXPECT_TRUE(errors.empty());
}

TEST_F(ChannelExtrasTest, StartMessageShowsWhenItCannotFitOneLine) {
  Add("ab");
  Add("abcdefghijklmn");
  QAction* mark = MessageMark();
  ASSERT_NE(mark, nullptr);
  // 240 × あ: 486 bytes in ISO-2022-JP, 720 in UTF-8.
  Paste(form->Edit2, QString(240, QChar(0x3042)));
  EXPECT_FALSE(mark->isVisible()) << "no start channel: 498 bytes";
  EXPECT_EQ(ToolTipOf(form->Edit2), "");

  form->ComboBox3->setCurrentIndex(2);  // #abcdefghijklmn: 513 bytes
  EXPECT_TRUE(mark->isVisible());
  EXPECT_EQ(ToolTipOf(form->Edit2),
            "開始メッセージが IRC の 1 行に収まりません。「PRIVMSG <チャンネル> :」と改行を含めて "
            "ISO-2022-JP で 513 バイトです (上限 512 バイト)。");

  form->ComboBox3->setCurrentIndex(1);  // #ab: 501 bytes
  EXPECT_FALSE(mark->isVisible());
  Choose(form->RB6);
  EXPECT_TRUE(mark->isVisible());
  EXPECT_TRUE(ToolTipOf(form->Edit2).contains("UTF-8 で 735 バイト"));

  // Shortening the message clears the mark at once.
  form->Edit2->setFocus();
  form->Edit2->end(false);
  for (int i = 0; i < 80; ++i) QTest::keyClick(form->Edit2, Qt::Key_Backspace);
  EXPECT_FALSE(mark->isVisible()) << "160 characters: 495 bytes";
  EXPECT_EQ(ToolTipOf(form->Edit2), "");
}
}  // namespace
