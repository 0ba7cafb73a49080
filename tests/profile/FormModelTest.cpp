// The form model's flows and what it tells a window of them, without any window.
#include <gtest/gtest.h>

#include <deque>

#include "profile/FormModel.h"
#include "profile/Texts.h"
#include "rtl/IoError.h"
#include "tests/support/Files.h"

namespace {

using profile::TFormChange;
using profile::TFormPart;
using profile::TProfileFormModel;

// Answers a person would give, and what the model showed.
struct TAnswers : profile::TFormDialogs {
  // Taken from the front, one per dialog. An inner nullopt plays a cancelled dialog, while an
  // empty queue means that no dialog was expected.
  std::deque<std::optional<std::string>> names;
  std::deque<bool> answers;
  std::vector<std::string> questions, messages;
  // Kept in the order the model reports them, which a test can compare as a whole.
  std::vector<profile::TField> refused;

  std::optional<std::string> SaveFileName() override {
    EXPECT_FALSE(names.empty()) << "an unexpected save dialog";
    // The expectation above does not stop the function, and front() on an empty deque is
    // undefined, so this return is needed.
    if (names.empty()) return std::nullopt;
    auto name = names.front();
    names.pop_front();
    return name;
  }
  bool AskYesNo(const std::string& question) override {
    // Recorded before the queue is checked, so an unexpected question can still be seen in the
    // list.
    questions.push_back(question);
    EXPECT_FALSE(answers.empty()) << "an unexpected question: " << question;
    // No is the answer that leaves an existing file as it was.
    if (answers.empty()) return false;
    const bool yes = answers.front();
    answers.pop_front();
    return yes;
  }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void FieldRefused(profile::TField field) override { refused.push_back(field); }
};

// A model whose every report is kept.
struct TWatched {
  TProfileFormModel model;
  std::vector<TFormChange> changes;
  // The listener captures this object's address, so a TWatched must stay where it was made: a
  // copy's model would still report into the first object's list.
  TWatched() {
    model.SetListener([this](const TFormChange& change) { changes.push_back(change); });
  }
  // Returns a copy, so a change kept by a test is not altered by later reports. Before the first
  // report it is an empty change.
  TFormChange Last() const { return changes.empty() ? TFormChange{} : changes.back(); }
};

std::vector<std::u16string> Names(const TProfileFormModel& model) {
  return model.ChannelNames();
}

// The untouched model has no start entries and -1 as its choice. The entry for no start channel
// appears once the list is first built, and from then on 0 means that none is chosen.
TEST(FormModel, StartsAsTheWindowDoesWithNoStartEntriesYet) {
  const TProfileFormModel model;
  EXPECT_EQ(model.Form().Port, u"6667");
  EXPECT_EQ(model.Encoding(), irc::TEncoding::Iso2022Jp);
  EXPECT_TRUE(model.StartEntries().empty());
  EXPECT_EQ(model.StartEntry(), -1);
  EXPECT_FALSE(model.Readiness().Ready);
}

TEST(FormModel, AddingReportsTheNewEntryTheStartListAndTheSaveButton) {
  TWatched w;
  w.model.SetName(u"n");
  // Reported although the button stays disabled, since the hint now has less to ask for: a channel
  // is still missing, but the name is there.
  EXPECT_TRUE(w.Last().Has(TFormPart::Readiness));
  EXPECT_FALSE(w.model.Readiness().Ready);

  w.model.AddChannel(u"lobby");
  // A copy, because the calls below add more reports.
  TFormChange added = w.Last();
  EXPECT_EQ(added.List, TFormChange::Appended);
  // An index into the channels, counted from 0. The same channel is entry 1 in the start list.
  EXPECT_EQ(added.Index, 0);
  for (TFormPart part : {TFormPart::Channels, TFormPart::StartList, TFormPart::StartEntry,
                         TFormPart::AddText, TFormPart::Readiness})
    EXPECT_TRUE(added.Has(part));
  EXPECT_TRUE(w.model.Readiness().Ready);
  EXPECT_EQ(w.model.StartEntries(),
            (std::vector<std::u16string>{profile::NoStartChannel(), u"#lobby"}));
  // Adding a channel does not choose it: the choice goes from -1 to the entry for no start
  // channel.
  EXPECT_EQ(w.model.StartEntry(), 0);

  // The same name in other letter case adds nothing, but the typed text is still emptied.
  w.model.AddChannel(u"#LOBBY");
  EXPECT_FALSE(w.Last().Has(TFormPart::Channels));
  EXPECT_TRUE(w.Last().Has(TFormPart::AddText));
  EXPECT_EQ(Names(w.model), std::vector<std::u16string>{u"#lobby"});

  // Empty text does nothing at all, and reports nothing.
  const std::size_t reports = w.changes.size();
  w.model.AddChannel(u"");
  EXPECT_EQ(w.changes.size(), reports);
}

TEST(FormModel, ARefusedNameChangesNothing) {
  TWatched w;
  w.model.AddChannel(u"#a");
  const std::size_t reports = w.changes.size();
  // The blank is refused by an exception before the list is touched or a report is sent, so the
  // caller has nothing to undo.
  EXPECT_THROW(w.model.AddChannel(u"#a b"), profile::EProfileError);
  EXPECT_EQ(Names(w.model), std::vector<std::u16string>{u"#a"});
  EXPECT_EQ(w.changes.size(), reports);
}

// A start entry is one more than the channel's index, since entry 0 stands for no start channel.
// The model has to recompute it after each change of the list, or the choice would slide to a
// neighbour.
TEST(FormModel, TheStartChannelIsKeptByItsTextThroughEveryChangeOfTheList) {
  TWatched w;
  for (auto name : {u"#a", u"#b", u"#c"}) w.model.AddChannel(name);
  w.model.SetStartEntry(2);  // #b
  // Moves #b from index 1 to index 2, so its start entry goes from 2 to 3.
  w.model.MoveChannel(1, 2);
  EXPECT_EQ(Names(w.model), (std::vector<std::u16string>{u"#a", u"#c", u"#b"}));
  EXPECT_EQ(w.model.StartEntry(), 3);
  EXPECT_EQ(w.Last().List, TFormChange::Moved);
  // A channel index, like the argument of the move, not a start entry.
  EXPECT_EQ(w.Last().To, 2);

  w.model.DeleteChannel(0);
  // With #a gone, #b stands at index 1, which is entry 2.
  EXPECT_EQ(w.model.StartEntry(), 2);
  EXPECT_EQ(w.Last().List, TFormChange::Removed);

  // Deleting the start channel itself falls back to the no-start entry.
  w.model.DeleteChannel(1);
  EXPECT_EQ(w.model.StartEntry(), 0);
  // Nothing selected, or a place past the end, deletes nothing.
  const std::size_t reports = w.changes.size();
  w.model.DeleteChannel(-1);
  w.model.DeleteChannel(5);
  // Just #c is left, so index 1 is already past the end as a target.
  w.model.MoveChannel(0, 1);
  EXPECT_EQ(w.changes.size(), reports);

  w.model.DeleteChannel(0);
  // An emptied list keeps the entry for no start channel and does not return to the empty list of
  // a new model.
  EXPECT_EQ(w.model.StartEntries(), std::vector<std::u16string>{profile::NoStartChannel()});
  EXPECT_FALSE(w.model.Readiness().Ready);
}

// SetChannels takes a whole list and is told nothing of how it was reordered, so the name is what
// can carry the start channel over.
TEST(FormModel, AListEditedInTheWindowKeepsTheStartChannelByItsText) {
  TWatched w;
  for (auto name : {u"#a", u"#b"}) w.model.AddChannel(name);
  w.model.SetStartEntry(1);
  // A drop within the list: the window's list is the new state.
  w.model.SetChannels({{u"#b", true}, {u"#a", false}});
  // Reset tells the window to rebuild its list, where the other kinds describe a change of one
  // entry.
  EXPECT_EQ(w.Last().List, TFormChange::Reset);
  EXPECT_EQ(w.model.StartEntries(),
            (std::vector<std::u16string>{profile::NoStartChannel(), u"#b", u"#a"}));
  // #a was entry 1 and now stands second among the channels, so it is entry 2.
  EXPECT_EQ(w.model.StartEntry(), 2);
}

// The check mark is stored with the entry, while the mark depends on the name and the encoding.
// After a move both have to be found at the new index.
TEST(FormModel, AMovedEntryKeepsItsCheckMarkAndItsMark) {
  TWatched w;
  w.model.AddChannel(u"#plain");
  // 61 bytes in UTF-8, too long for some servers; 47 in ISO-2022-JP.
  w.model.AddChannel(std::u16string(u"#") + std::u16string(20, u'あ'));
  w.model.SetChecked(0, false);
  EXPECT_EQ(w.Last().List, TFormChange::Checked);
  const bool markedIso = w.model.ChannelMarked(1);
  w.model.SetEncoding(irc::TEncoding::Utf8);
  EXPECT_TRUE(w.Last().Has(TFormPart::Encoding));
  const bool markedUtf8 = w.model.ChannelMarked(1);
  // Stops the test here, because equal marks would mean that the change of encoding was not
  // exercised.
  ASSERT_NE(markedIso, markedUtf8) << "the fixture should be marked in one encoding only";

  // Swaps the two entries: the long name is now at 0 and the unchecked #plain at 1.
  w.model.MoveChannel(0, 1);
  EXPECT_FALSE(w.model.Channels()[1].AutoConnect);
  EXPECT_EQ(w.model.ChannelMarked(0), markedUtf8);
  EXPECT_FALSE(w.model.ChannelMarked(1));
  // The text is empty exactly when the entry is unmarked, so a window can use either of them to
  // decide.
  EXPECT_EQ(w.model.ChannelMarkText(0).empty(), !markedUtf8);
}

// Save returns true once the file is written and false when the person backs out, at the file
// dialog or at the question about losing content.
TEST(FormModel, SaveAsksInOrderAndWritesOnlyWhenEverythingAgrees) {
  const qstest::TTempDir dir;
  const std::string path = dir.File("a.qchannel");
  TProfileFormModel model;
  model.SetName(u"n");
  model.AddChannel(u"a");

  {
    TAnswers cancel;
    cancel.names = {std::nullopt};
    EXPECT_FALSE(model.Save(cancel));
    EXPECT_TRUE(cancel.messages.empty());
    // Cancelling must not leave a file behind, not even an empty one.
    EXPECT_EQ(qstest::MTime(path), -1);
  }
  {
    TAnswers save;
    save.names = {path};
    EXPECT_TRUE(model.Save(save));
    // The message shows the file name without its folder.
    EXPECT_EQ(save.messages, std::vector<std::string>{"a.qchannelに保存しました。"});
    // There is no file at this path yet, so nothing can be lost and nothing is asked.
    EXPECT_TRUE(save.questions.empty());
    // The exact bytes: lines end in CR LF, the typed "a" is stored as #a, a new channel connects
    // automatically, and no start channel is written as an empty value rather than as the entry's
    // caption.
    EXPECT_EQ(qstest::ReadBytes(path),
              "[Dest]\r\nName=n\r\nServer=\r\nPort=6667\r\nUseUTF8=0\r\n\r\n"
              "[Channels]\r\nCount=1\r\nName.1=#a\r\nAutoConnect.1=1\r\n\r\n"
              "[Start]\r\nChannel=\r\nMessage=\r\n\r\n");
  }
  // A file a save would lose some of asks first; No leaves it as it was.
  const std::string other = dir.Put("b.qchannel", "lost\r\n[Dest]\r\nName=x\r\n");
  // No has to come first. It leaves the file as it was, so the second pass meets the same content
  // and asks again.
  for (const bool yes : {false, true}) {
    TAnswers ask;
    ask.names = {other};
    ask.answers = {yes};
    EXPECT_EQ(model.Save(ask), yes);
    EXPECT_EQ(ask.questions.size(), 1u);
    EXPECT_EQ(ask.messages.size(), yes ? 1u : 0u);
    // The line before the first section has no place in a profile, so a save drops it. Its
    // presence shows whether the file was rewritten.
    EXPECT_EQ(qstest::ReadBytes(other).starts_with("lost\r\n"), !yes);
  }
}

TEST(FormModel, TextTheFileCannotHoldIsRefusedBeforeTheDialogNamingEveryField) {
  TProfileFormModel model;
  model.SetName(u"n\u20ACx");  // the euro sign has no code in code page 932
  model.AddChannel(u"a");
  model.SetPort(u"abc");
  // With no names queued, opening the save dialog would fail the test by itself.
  TAnswers answers;  // no dialog may open
  // A try block instead of EXPECT_THROW, because the message is examined as well as the type.
  try {
    model.Save(answers);
    FAIL() << "saved";
  } catch (const profile::EProfileError& error) {
    const std::string what = error.what();
    EXPECT_NE(what.find("abc"), std::string::npos) << what;
  }
  // Both fields are reported from one attempt, in field order, so a window can point at each of
  // them.
  EXPECT_EQ(answers.refused,
            (std::vector<profile::TField>{profile::TField::Name, profile::TField::Port}));
}

TEST(FormModel, LoadReplacesEverythingOrNothing) {
  const qstest::TTempDir dir;
  TWatched w;
  w.model.SetName(u"kept");
  w.model.AddChannel(u"kept");
  // A copy of the whole form, taken before the load that fails. Comparing it afterwards shows that
  // no field was replaced halfway.
  const auto before = w.model.Form();

  const std::string notChannels = dir.Put("x.qchannel", "[Other]\r\nA=1\r\n");
  // The file exists and can be read, but has none of the profile's sections. This is an error,
  // while a missing file further down loads as defaults.
  EXPECT_THROW(w.model.Load(notChannels), profile::EProfileError);
  EXPECT_EQ(w.model.Form(), before);

  // Several values need work: port 70000 is above the range, the first channel has no AutoConnect
  // key, and the start channel differs from #b in letter case.
  const std::string file =
      dir.Put("c.qchannel",
              "[Dest]\r\nName=n\r\nServer=IRC.Example.org\r\nPort=70000\r\nUseUTF8=1\r\n"
              "[Channels]\r\nCount=2\r\nName.1=#a\r\nName.2=#b\r\nAutoConnect.2=0\r\n"
              "[Start]\r\nChannel=#B\r\nMessage=m\r\n");
  // The model is given a pointer to it, so the catalogue has to stay alive through both loads
  // below.
  profile::TServerCatalogue catalogue;
  const std::string servers = dir.Folder("Servers");
  qstest::WriteBytes(dir.File("Servers/A.txt"), "a.example.org\r\n");
  qstest::WriteBytes(dir.File("Servers/B.txt"), "irc.example.org\r\n");
  const profile::TCatalogueFolder folders[] = {
      {servers + static_cast<char>(std::filesystem::path::preferred_separator), false}};
  catalogue.Read(folders);
  // Set before the load, so that the load can look up the group of the server it reads.
  w.model.SetCatalogue(&catalogue);
  w.model.Load(file);

  // Binding the returned copy to a const reference keeps it alive to the end of the test.
  const TFormChange& loaded = w.Last();
  EXPECT_EQ(loaded.List, TFormChange::Reset);
  EXPECT_TRUE(loaded.Has(TFormPart::ServerGroup));
  // The second group, from B.txt, found although the letter case differs. The server text itself
  // keeps the case of the file.
  EXPECT_EQ(w.model.ServerGroup(), 1);
  EXPECT_EQ(w.model.Form().Server, u"IRC.Example.org");
  // A number above the range is brought to the upper limit, 65535, when loaded.
  EXPECT_EQ(w.model.Form().Port, u"65535");
  EXPECT_EQ(w.model.Encoding(), irc::TEncoding::Utf8);
  // The first channel has no AutoConnect key and is taken as checked; the second says 0.
  EXPECT_EQ(w.model.Channels(),
            (std::vector<profile::TFormChannel>{{u"#a", true}, {u"#b", false}}));
  EXPECT_EQ(w.model.StartEntry(), 2);
  EXPECT_TRUE(w.model.Readiness().Ready);

  // A server of no group, and a file that does not exist: the other servers, after the groups.
  w.model.Load(dir.File("missing.qchannel"));
  // The two groups are 0 and 1, so the other servers come at 2.
  EXPECT_EQ(w.model.ServerGroup(), 2);
  // The name from the previous load is gone too: the defaults replace the whole form.
  EXPECT_EQ(w.model.Form().Name, u"");
  EXPECT_EQ(w.model.StartEntries(), std::vector<std::u16string>{profile::NoStartChannel()});
  EXPECT_EQ(w.model.StartEntry(), 0);
  EXPECT_FALSE(w.model.Readiness().Ready);
}

// Typing a message reports the mark when its text differs from before, so a window need not redraw
// it for each letter.
TEST(FormModel, TheMessageMarkIsReportedOnlyWhenItChanges) {
  TWatched w;
  w.model.AddChannel(u"a");
  w.model.SetStartEntry(1);
  w.model.SetMessage(u"hello");
  // A short message had no mark before this call and has none after it.
  EXPECT_FALSE(w.Last().Has(TFormPart::MessageMark));
  // 600 letters pass the 512 bytes of an IRC line without counting the command around them.
  w.model.SetMessage(std::u16string(600, u'x'));
  EXPECT_TRUE(w.Last().Has(TFormPart::MessageMark));
  EXPECT_FALSE(w.model.MessageMarkText().empty());
  // The words count the channel's bytes too.
  w.model.SetStartEntry(0);
  // The message is still too long, but its text changes. With #a the line takes 600 + 12 + 2 = 614
  // bytes, and without a channel 612.
  EXPECT_TRUE(w.Last().Has(TFormPart::MessageMark));
}

}  // namespace
