// Adding and deleting channels, the start-channel list and the save button, as a user does it.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "WindowHarness.h"

namespace {

// Drives the channel list CheckListBox1 through the window's own fields and buttons and checks
// what follows from it. Edit3 and Button1 add a channel, a click on a row and Button2 delete one,
// and after each change the start-channel box ComboBox3 and the save button Button3 have to agree
// with the list. SetUp makes a fresh form for every test, so the rows and indexes used in a test
// count only that test's own additions.
class ChannelListTest : public WindowHarness {
 protected:
  void SetUp() override {
    WindowHarness::SetUp();
    form = NewForm();
  }

  // Several calls can follow one another because the form empties Edit3 after an addition, and for
  // a duplicate too.
  void Add(const QString& typed) {
    Type(form->Edit3, typed);
    Click(form->Button1);
  }

  void Select(int row) {
    QListWidget* list = form->CheckListBox1;
    // visualItemRect gives viewport coordinates, so the click has to go to the viewport and not to
    // the list widget around it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(row)).center());
  }

  QStringList Channels() const {
    QStringList names;
    for (int i = 0; i < form->CheckListBox1->count(); ++i)
      names << form->CheckListBox1->item(i)->text();
    return names;
  }

  QStringList StartList() const {
    QStringList names;
    for (int i = 0; i < form->ComboBox3->count(); ++i) names << form->ComboBox3->itemText(i);
    return names;
  }

  std::unique_ptr<TProfileForm> form;
};

TEST_F(ChannelListTest, PrefixRule) {
  struct Case {
    QString typed;
    QString added;
  };
  // The rule itself is the core's; here the list takes what it gives, checked.
  const Case cases[] = {{"general", "#general"}, {"&local", "&local"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    // A new form for each case, so that the count of 1 and row 0 below refer to this case alone.
    form = NewForm();
    Add(c.typed);
    ASSERT_EQ(form->CheckListBox1->count(), 1);
    EXPECT_EQ(form->CheckListBox1->item(0)->text(), c.added);
    EXPECT_EQ(form->CheckListBox1->item(0)->checkState(), Qt::Checked);
    EXPECT_TRUE(form->Edit3->text().isEmpty());
  }
}

TEST_F(ChannelListTest, EmptyEditAddsNothing) {
  Click(form->Button1);
  EXPECT_EQ(form->CheckListBox1->count(), 0);
  // Differs from the state after the last channel is deleted, where the box keeps its entry for no
  // start channel.
  EXPECT_EQ(form->ComboBox3->count(), 0) << "the start list is not even built";
  EXPECT_FALSE(form->Button3->isEnabled());
}

TEST_F(ChannelListTest, DuplicatesIgnoringCaseAreNotAdded) {
  Add("chat");
  // New entries come in checked, so an unchecked mark shows whether a duplicate touches the
  // existing entry.
  form->CheckListBox1->item(0)->setCheckState(Qt::Unchecked);
  Add("#Chat");
  EXPECT_TRUE(form->Edit3->text().isEmpty()) << "emptied for a duplicate too";
  Add("CHAT");
  EXPECT_EQ(Channels(), QStringList{"#chat"});
  EXPECT_EQ(form->CheckListBox1->item(0)->checkState(), Qt::Unchecked)
      << "the user's mark stays as it was";
  // Letter case is ignored beyond ASCII too: these four additions, full-width Latin and Greek,
  // leave two new entries, each in the spelling that came first.
  Add("ＡＢＣ");
  Add("ａｂｃ");
  Add("ΑΒΓ");
  Add("αβγ");
  EXPECT_EQ(Channels(), (QStringList{"#chat", "#ＡＢＣ", "#ΑΒΓ"}));
  Add("ｱ");
  Add("ア");
  // The three entries so far plus half-width and full-width ｱ, which stay apart.
  EXPECT_EQ(Channels().size(), 5) << "width is not folded";
  Add("general");
  Add("#general");
  EXPECT_EQ(Channels().size(), 6) << "general and #general are one";
}

TEST_F(ChannelListTest, DeleteRemovesOnlyTheSelectedEntry) {
  Add("a");
  Add("b");
  Add("c");
  // The mark has to travel with its entry: #c is unchecked in row 2 and must still be so in row 1
  // once #b is gone.
  form->CheckListBox1->item(2)->setCheckState(Qt::Unchecked);
  Click(form->Button2);
  EXPECT_EQ(Channels(), (QStringList{"#a", "#b", "#c"})) << "nothing selected, nothing deleted";
  Select(1);
  Click(form->Button2);
  EXPECT_EQ(Channels(), (QStringList{"#a", "#c"}));
  EXPECT_EQ(form->CheckListBox1->item(1)->checkState(), Qt::Unchecked);
  EXPECT_EQ(StartList(), (QStringList{"設定なし", "#a", "#c"}));
}

// If the selection passed to the entry that moves up into row 1, the second click would delete #c.
TEST_F(ChannelListTest, NothingStaysSelectedAfterADelete) {
  Add("a");
  Add("b");
  Add("c");
  Select(1);
  Click(form->Button2);
  EXPECT_TRUE(form->CheckListBox1->selectedItems().isEmpty());
  Click(form->Button2);
  EXPECT_EQ(Channels(), (QStringList{"#a", "#c"})) << "a second click deletes nothing";
}

TEST_F(ChannelListTest, StartChannelKeptOrFallingBack) {
  Add("a");
  Add("b");
  EXPECT_EQ(StartList(), (QStringList{"設定なし", "#a", "#b"}));
  EXPECT_EQ(form->ComboBox3->currentIndex(), 0);

  // Index 0 is the entry for no start channel, so channel n of the list is at index n + 1.
  form->ComboBox3->setCurrentIndex(2);  // #b
  Add("c");
  EXPECT_EQ(form->ComboBox3->currentText(), "#b") << "adding keeps the choice";
  Select(0);
  Click(form->Button2);
  // Deleting #a moves #b from index 2 to 1, so the choice has to be kept by name and not by index.
  EXPECT_EQ(form->ComboBox3->currentText(), "#b") << "deleting another channel keeps it";
  Select(0);  // #b
  Click(form->Button2);
  EXPECT_EQ(form->ComboBox3->currentIndex(), 0) << "its own deletion falls back to none";
  EXPECT_EQ(StartList(), (QStringList{"設定なし", "#c"}));
}

TEST_F(ChannelListTest, DeletingTheLastChannel) {
  // Saving needs a name as well as a channel; without this text the button would be disabled from
  // the start and its later state would prove nothing.
  Type(form->Edit1, "net");
  Add("only");
  EXPECT_TRUE(form->Button3->isEnabled());
  Select(0);
  Click(form->Button2);
  EXPECT_EQ(StartList(), QStringList{"設定なし"});
  EXPECT_EQ(form->ComboBox3->currentIndex(), 0);
  EXPECT_FALSE(form->Button3->isEnabled());
}

TEST_F(ChannelListTest, SaveButtonFollowsNameAndChannels) {
  Type(form->Edit1, "net");
  EXPECT_FALSE(form->Button3->isEnabled()) << "no channel yet";
  Add("lobby");
  EXPECT_TRUE(form->Button3->isEnabled());
  Retype(form->Edit1, "");
  EXPECT_FALSE(form->Button3->isEnabled());
  Type(form->Edit1, " ");
  EXPECT_TRUE(form->Button3->isEnabled()) << "a blank counts as a name";
  // setText raises textChanged but not textEdited, so a form listening only for the user's edits
  // would leave the button enabled here.
  form->Edit1->setText(QString());
  EXPECT_FALSE(form->Button3->isEnabled()) << "a change from code counts too";
}

}  // namespace
