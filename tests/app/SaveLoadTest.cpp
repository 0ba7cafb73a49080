// Saving the window into a channel settings file and loading it back, byte for byte.
#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <filesystem>

#include "Components/dialspin/DialSpinEdit.h"
#include "WindowHarness.h"
#include "app/Dialogs.h"
#include "app/ErrorBox.h"

namespace {

// Lines joined with CR LF after each.
QByteArray Crlf(std::initializer_list<const char*> lines) {
  // The last line gets its ending too: {"a", "b"} gives the six bytes a, CR, LF, b, CR, LF. An
  // empty string gives a blank line. A line cannot hold a NUL, since append stops at it.
  QByteArray bytes;
  for (const char* line : lines) bytes.append(line).append("\r\n");
  return bytes;
}

// ようこそ in code page 932.
const char kWelcome[] = "\x82\xE6\x82\xA4\x82\xB1\x82\xBB";

struct Channel {
  QString name;
  bool autoConnect;
};

// What the window should hold, in one value: SetWindow puts it into the controls and ExpectWindow
// compares the controls with it, so a test can state its input and its expectation in the same
// form.
struct WindowState {
  QString name;
  QString server;
  qint64 port;
  bool utf8;
  std::vector<Channel> channels;
  QString startChannel;  // empty: none
  QString message;
};

// Gives each test its own temporary folder and a new window. Save and Load queue a path as the
// dialog's answer and click the button, so the window's own code runs from the click to the file.
class SaveLoadTest : public WindowHarness {
 protected:
  // The harness is set up before the window is built. If the folder cannot be made, the fatal
  // check ends SetUp and the test body does not run.
  void SetUp() override {
    WindowHarness::SetUp();
    ASSERT_TRUE(folder.isValid());
    form = NewForm();
  }

  QString PathOf(const QString& name) const { return folder.filePath(name); }

  // Sets the controls directly, without key presses, and calls the form's handlers by hand where
  // they are needed. The order matters, as later steps build on earlier ones.
  void SetWindow(const WindowState& state) {
    form->Edit1->setText(state.name);
    // Picks the last entry and runs its handler before the server is filled in, so the server text
    // set next stands whatever the handler does to that field.
    form->ComboBox1->setCurrentIndex(form->ComboBox1->count() - 1);
    form->ComboBox1Change(form.get());
    form->ComboBox2->setEditText(state.server);
    form->DSE1->SetValue(state.port);
    (state.utf8 ? form->RB6 : form->RB7)->setChecked(true);
    form->CheckListBox1->clear();
    for (const Channel& channel : state.channels) {
      auto* item = new QListWidgetItem(channel.name, form->CheckListBox1);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(channel.autoConnect ? Qt::Checked : Qt::Unchecked);
    }
    // The start list is rebuilt from the channels just added. Without this, findText would search
    // the entries of the previous state.
    ProfileFormAccess::RefreshStartList(*form);
    const int start =
        state.startChannel.isEmpty() ? 0 : form->ComboBox3->findText(state.startChannel);
    // Index 0 is the entry for no start channel. A name that is not in the list gives -1, which
    // leaves nothing chosen.
    form->ComboBox3->setCurrentIndex(start);
    form->Edit2->setText(state.message);
    // Runs last, when the handler can see the complete new state.
    form->Edit1Change(form.get());
  }

  void ExpectWindow(const WindowState& state) {
    EXPECT_EQ(form->Edit1->text(), state.name);
    EXPECT_EQ(form->ComboBox2->currentText(), state.server);
    EXPECT_EQ(form->DSE1->Value(), state.port);
    EXPECT_EQ(form->RB6->isChecked(), state.utf8);
    EXPECT_EQ(form->RB7->isChecked(), !state.utf8);
    // Fatal, because the loop below indexes the expected channels by the window's count. It leaves
    // this function only; the calling test goes on.
    ASSERT_EQ(form->CheckListBox1->count(), int(state.channels.size()));
    for (int i = 0; i < form->CheckListBox1->count(); ++i) {
      EXPECT_EQ(form->CheckListBox1->item(i)->text(), state.channels[std::size_t(i)].name);
      EXPECT_EQ(form->CheckListBox1->item(i)->checkState() == Qt::Checked,
                state.channels[std::size_t(i)].autoConnect);
    }
    // The index is compared as well as the text, so the entry for no channel is told apart by its
    // place and not by its wording.
    EXPECT_EQ(form->ComboBox3->currentIndex() == 0, state.startChannel.isEmpty());
    if (!state.startChannel.isEmpty()) {
      EXPECT_EQ(form->ComboBox3->currentText(), state.startChannel);
    }
    EXPECT_EQ(form->Edit2->text(), state.message);
  }

  // The path is queued first, because the click does not return until the save is over. The button
  // is enabled by force so that a click reaches the save code even when the form has disabled it.
  // A save refused before its dialog leaves the path in the queue, and the test must then clear
  // it.
  void Save(const QString& path) {
    dialogAnswers.push_back(path);
    form->Button3->setEnabled(true);
    Click(form->Button3);
  }

  void Load(const QString& path) {
    dialogAnswers.push_back(path);
    Click(form->Button4);
  }

  // Declared before the form, so the window is destroyed first and the folder is removed after it.
  QTemporaryDir folder;
  std::unique_ptr<TProfileForm> form;
};

const WindowState kExample = {"Sample Network",
                              "server1",
                              6667,
                              false,
                              {{"#lobby", true}, {"#help", false}},
                              "#lobby",
                              QStringLiteral("ようこそ")};

// The message line is added by hand because its text is raw code page bytes. A blank line ends
// each section, the last one included.
const QByteArray kExampleFile =
    Crlf({"[Dest]", "Name=Sample Network", "Server=server1", "Port=6667", "UseUTF8=0", "",
          "[Channels]", "Count=2", "Name.1=#lobby", "AutoConnect.1=1", "Name.2=#help",
          "AutoConnect.2=0", "", "[Start]", "Channel=#lobby"}) +
    "Message=" + kWelcome + "\r\n\r\n";

TEST_F(SaveLoadTest, SavesTheExampleByteForByteAndConfirms) {
  SetWindow(kExample);
  Save(PathOf("example.qchannel"));
  const QByteArray bytes = ReadBytes(PathOf("example.qchannel"));
  // The part built by Crlf is 180 bytes. The message line adds 8 for "Message=", 8 for four
  // two-byte characters and 4 for two line endings.
  EXPECT_EQ(bytes.size(), 200);
  EXPECT_EQ(bytes, kExampleFile);
  EXPECT_TRUE(errors.empty());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, QStringLiteral("example.qchannelに保存しました。"));
  EXPECT_EQ(messages[0].caption, app::ApplicationTitle());
}

TEST_F(SaveLoadTest, LoadsTheExampleIntoEveryControl) {
  WriteBytes(PathOf("example.qchannel"), kExampleFile);
  Load(PathOf("example.qchannel"));
  EXPECT_TRUE(errors.empty());
  ExpectWindow(kExample);
  EXPECT_TRUE(form->Button3->isEnabled());
  EXPECT_EQ(ReadBytes(PathOf("example.qchannel")), kExampleFile) << "a load never writes";
}

TEST_F(SaveLoadTest, RoundTrips) {
  std::vector<Channel> many;
  // Each third channel is left unticked (#c3, #c6, up to #c39), so a tick that slips to a
  // neighbouring row is noticed.
  for (int i = 1; i <= 40; ++i) many.push_back({QStringLiteral("#c%1").arg(i), i % 3 != 0});
  // The rows cover both encodings, both ends of the port range, blanks at the ends of texts,
  // equals signs inside a value, an empty server and two channels with the same name.
  const WindowState states[] = {
      kExample,
      {"日本語ネット", "irc.example.jp", 6697, true, {{"#雑談", true}}, "", ""},
      {" blanks ", " host ", 1, false, {{"#a", false}}, "#a", "  lead=ing = equals="},
      {"n", "", 65535, true, many, "#c40", "x"},
      {"dup", "s", 7000, false, {{"#same", true}, {"#same", false}, {"bare", true}}, "", "m"},
  };
  int n = 0;
  for (const WindowState& state : states) {
    SCOPED_TRACE(state.name.toStdString());
    const QString path = PathOf(QStringLiteral("round%1.qchannel").arg(++n));
    form = NewForm();
    SetWindow(state);
    Save(path);
    // Puts different values into the window, the opposite encoding among them. Without this, a
    // load that did nothing would pass.
    SetWindow({"other", "other", 2, !state.utf8, {{"#other", true}}, "#other", "other"});
    Load(path);
    ExpectWindow(state);
  }
  // The list is not cleared between rows, so this one check covers them together.
  EXPECT_TRUE(errors.empty());
}

TEST_F(SaveLoadTest, SavingOverAFileKeepsWhatItDoesNotWrite) {
  const QString path = PathOf("keep.qchannel");
  WriteBytes(path,
             Crlf({"; comment before any section", "[Other]", "x=1", "[dest]", "; note", "name=old",
                   "Extra=keep", "[Channels]", "Count=5", "Name.1=#1", "AutoConnect.1=1",
                   "Name.2=#2", "AutoConnect.2=1", "Name.3=#3", "AutoConnect.3=1", "Name.4=#4",
                   "AutoConnect.4=0", "Name.5=#5", "AutoConnect.5=1"}));
  // Three channels go over a file that lists five, which leaves entries 4 and 5 without a
  // counterpart in the window.
  SetWindow({"New", "srv", 6667, false, {{"#a", true}, {"#b", false}, {"#c", true}}, "", ""});
  questionAnswers.push_back(true);  // the comment before the first section is not kept
  Save(path);
  EXPECT_EQ(questions.size(), 1u);
  // Keys already there are rewritten in place, so Name stays above Extra, and missing keys are
  // added at the end of their section. The section keeps its spelling [dest], while name becomes
  // Name. Entries 4 and 5 stay in the file, but Count is now 3.
  EXPECT_EQ(ReadBytes(path), Crlf({"[Other]",
                                   "x=1",
                                   "",
                                   "[dest]",
                                   "; note",
                                   "Name=New",
                                   "Extra=keep",
                                   "Server=srv",
                                   "Port=6667",
                                   "UseUTF8=0",
                                   "",
                                   "[Channels]",
                                   "Count=3",
                                   "Name.1=#a",
                                   "AutoConnect.1=1",
                                   "Name.2=#b",
                                   "AutoConnect.2=0",
                                   "Name.3=#c",
                                   "AutoConnect.3=1",
                                   "Name.4=#4",
                                   "AutoConnect.4=0",
                                   "Name.5=#5",
                                   "AutoConnect.5=1",
                                   "",
                                   "[Start]",
                                   "Channel=",
                                   "Message=",
                                   ""}));
  // Count decides how many entries are read, so the leftover names 4 and 5 do not come back as
  // channels.
  Load(path);
  EXPECT_EQ(form->CheckListBox1->count(), 3);
}

TEST_F(SaveLoadTest, SavingTheSameSettingsAgainLeavesTheFileAlone) {
  const QString path = PathOf("same.qchannel");
  SetWindow(kExample);
  Save(path);
  // A time stamp far in the past shows whether the file is written again.
  const std::filesystem::path native(QFile::encodeName(path).toStdString());
  // Counted back from the file's own stamp by whole hours, which keeps its fraction of a second,
  // so the exact comparison below can hold.
  const auto past = std::filesystem::last_write_time(native) - std::chrono::hours(24 * 365);
  std::filesystem::last_write_time(native, past);
  Save(path);
  EXPECT_EQ(std::filesystem::last_write_time(native), past);
  EXPECT_EQ(messages.size(), 2u) << "confirmed all the same";
}

TEST_F(SaveLoadTest, DefaultExtensionAndCancel) {
  SetWindow(kExample);
  Save(PathOf("noext"));
  // The answer had no extension, so the form added it before writing. The message and the dialog's
  // remembered name show the completed name too.
  EXPECT_TRUE(QFile::exists(PathOf("noext.qchannel")));
  EXPECT_EQ(messages.back().text, QStringLiteral("noext.qchannelに保存しました。"));
  EXPECT_EQ(form->SaveDialog1->FileName(), PathOf("noext.qchannel"));

  const auto entries = QDir(folder.path()).entryList(QDir::Files);
  // An empty optional is a cancelled dialog. Both buttons are tried, and neither may touch the
  // folder, the window or the list of messages.
  dialogAnswers.push_back(std::nullopt);
  Click(form->Button3);
  dialogAnswers.push_back(std::nullopt);
  Click(form->Button4);
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), entries);
  // The one message is from the first save; a cancelled save confirms nothing.
  EXPECT_EQ(messages.size(), 1u);
  ExpectWindow(kExample);
  EXPECT_TRUE(form->OpenDialog1->FileName().isEmpty()) << "the dialogs never share a name";
}

struct LoadCase {
  const char* what;
  QByteArray file;
  WindowState expected;
};

TEST_F(SaveLoadTest, LoadCases) {
  // The file's defaults and the reading rules are the core's; these rows show the controls
  // taking what it gives: a port clamped as the field shows it, the start list's choice, the
  // encoding's buttons.
  const LoadCase cases[] = {
      {"only a name", Crlf({"[Dest]", "Name=n"}), {"n", "", 6667, false, {}, "", ""}},
      {"port above the range", Crlf({"[Dest]", "Port=70000"}), {"", "", 65535, false, {}, "", ""}},
      {"keys and sections in other letter case",
       Crlf({"[DEST]", "NAME=n", "useutf8=1", "[channels]", "COUNT=1", "name.1=x"}),
       {"n", "", 6667, true, {{"x", true}}, "", ""}},
      {"start channel in other letter case",
       Crlf({"[Channels]", "Count=1", "Name.1=#Lobby", "[Start]", "Channel=#LOBBY"}),
       {"", "", 6667, false, {{"#Lobby", true}}, "#Lobby", ""}},
  };
  int n = 0;
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = PathOf(QStringLiteral("case%1.qchannel").arg(++n));
    WriteBytes(path, c.file);
    form = NewForm();
    // Starts from a full window, so a default in the expected state proves that the load replaced
    // the old value and did not just leave an empty control alone.
    SetWindow(kExample);
    Load(path);
    // Keys the file lacks show as defaults: port 6667, UTF-8 off, and a channel without an
    // AutoConnect key ticked. The start channel appears in the channel list's spelling, #Lobby,
    // although the file asks for #LOBBY.
    ExpectWindow(c.expected);
    EXPECT_EQ(ReadBytes(path), c.file);
  }
  EXPECT_TRUE(errors.empty());
}

// A path with no file behind it is not an error: the window goes back to its defaults, which also
// leaves the save button disabled.
TEST_F(SaveLoadTest, MissingFileLoadsTheDefaultsAndCreatesNothing) {
  SetWindow(kExample);
  Load(PathOf("missing.qchannel"));
  ExpectWindow({"", "", 6667, false, {}, "", ""});
  // The last entry, the same one that SetWindow chooses.
  EXPECT_EQ(form->ComboBox1->currentIndex(), form->ComboBox1->count() - 1);
  EXPECT_FALSE(form->Button3->isEnabled());
  EXPECT_FALSE(QFile::exists(PathOf("missing.qchannel")));
  EXPECT_TRUE(errors.empty());
}

TEST_F(SaveLoadTest, TextTheCodePageCannotHoldIsRefused) {
  const QString path = PathOf("refused.qchannel");
  SetWindow(kExample);
  Save(path);
  const QByteArray before = ReadBytes(path);
  // Holds a function that finds the field and not a pointer to it, because each row builds a new
  // form and a stored pointer would be left dangling.
  struct Field {
    QLineEdit* (*edit)(TProfileForm& form);
    QString text;
    QString refused;
  };
  const Field fields[] = {
      {[](TProfileForm& f) { return f.Edit1; }, QStringLiteral("net 😀"), QStringLiteral("😀")},
      {[](TProfileForm& f) { return f.ComboBox2->lineEdit(); }, QStringLiteral("𠮷.example"),
       QStringLiteral("𠮷")},
      {[](TProfileForm& f) { return f.Edit2; }, QStringLiteral("hello ☃ snow"),
       QStringLiteral("☃")},
  };
  for (const Field& field : fields) {
    SCOPED_TRACE(field.text.toStdString());
    form = NewForm();
    SetWindow(kExample);
    // One field is spoiled and the others stay valid, so the refusal can come from this field
    // alone.
    field.edit(*form)->setText(field.text);
    errors.clear();
    messages.clear();
    Save(path);
    EXPECT_EQ(dialogAnswers.size(), 1u) << "refused before the dialog opens";
    // The path was never taken. Left in the queue, it would answer the next row's dialog and upset
    // its count.
    dialogAnswers.clear();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].text.contains(field.refused)) << errors[0].text.toStdString();
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(field.edit(*form)->text(), field.text) << "the window is unchanged";
  }
}

// Bytes that stand for no character must still come back unchanged after passing through the
// window's text fields.
TEST_F(SaveLoadTest, UndecodableBytesSurviveALoadAndASave) {
  const QString path = PathOf("raw.qchannel");
  const QByteArray file = Crlf({"[Dest]", "Name=a\x80z\xFD", "Server=s\x81", "Port=6667",
                                "UseUTF8=0", "", "[Channels]", "Count=1", "Name.1=#\xA0",
                                "AutoConnect.1=1", "", "[Start]", "Channel=", "Message=\xFF"}) +
                          "\r\n";
  WriteBytes(path, file);
  Load(path);
  // Changes one setting so that the save has something to write. With equal settings the file is
  // left alone, and the test would show nothing about the bytes.
  form->RB6->setChecked(true);
  Save(path);
  QByteArray expected = file;
  // The flag is the one difference allowed; the raw bytes around it must match.
  expected.replace("UseUTF8=0", "UseUTF8=1");
  EXPECT_EQ(ReadBytes(path), expected);
  EXPECT_TRUE(errors.empty());
}

TEST_F(SaveLoadTest, CountAboveTheBoundIsRefusedBeforeAnythingChanges) {
  const QString path = PathOf("huge.qchannel");
  // One above the bound of 100000. The name x must not reach the window either, so the count has
  // to be checked before any control is set.
  WriteBytes(path, Crlf({"[Dest]", "Name=x", "[Channels]", "Count=100001"}));
  SetWindow(kExample);
  Load(path);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].text.contains("100000"));
  ExpectWindow(kExample);

  // Exactly at the bound the file loads. It names no channel, yet the list gets as many entries as
  // Count says.
  WriteBytes(path, Crlf({"[Channels]", "Count=100000"}));
  errors.clear();
  Load(path);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(form->CheckListBox1->count(), 100000);
}

TEST_F(SaveLoadTest, FailuresShowTheErrorAndChangeNothing) {
  SetWindow(kExample);
  // The folder in this path does not exist, so the write fails after the dialog has been answered.
  Save(PathOf("no such folder/x.qchannel"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].text.contains("x.qchannel"));
  EXPECT_TRUE(messages.empty());
  ExpectWindow(kExample);

  // A name that is there but cannot be opened: a symbolic link to itself.
  ASSERT_TRUE(QFile::link(PathOf("loop.qchannel"), PathOf("loop.qchannel")));
  errors.clear();
  // The link exists but cannot be followed, so this must be reported and not treated as a missing
  // file, which would reset the window to the defaults.
  Load(PathOf("loop.qchannel"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].text.contains("loop.qchannel")) << errors[0].text.toStdString();
  ExpectWindow(kExample);
}

TEST_F(SaveLoadTest, EveryCharacterTheFileCannotHoldIsNamedAtOnceBeforeTheDialog) {
  SetWindow({QStringLiteral("net😀"),
             "srv",
             6667,
             false,
             {{"#ok", true}, {QStringLiteral("#雪☃"), true}},
             "",
             QStringLiteral("𠮷 and ☃")});
  Click(form->Button3);  // no dialog may open: none is answered
  ASSERT_EQ(errors.size(), 1u);
  // One box reports the problems together, a line for each, in the order name, channels, message.
  // The message has two bad characters and so gets two lines.
  const QStringList lines = errors[0].text.split('\n');
  EXPECT_EQ(lines,
            (QStringList{
                QStringLiteral("つなぐ場所: 「😀」(U+1F600) はシフトJISで保存できない文字です。"),
                QStringLiteral(
                    "入るチャンネル「#雪☃」: 「☃」(U+2603) はシフトJISで保存できない文字です。"),
                QStringLiteral("メッセージ: 「𠮷」(U+20BB7) はシフトJISで保存できない文字です。"),
                QStringLiteral("メッセージ: 「☃」(U+2603) はシフトJISで保存できない文字です。")}));
  EXPECT_TRUE(messages.empty());
}

TEST_F(SaveLoadTest, VariantCharactersAreSavedAsTheCodePageHoldsThem) {
  const QString path = PathOf("variants.qchannel");
  WindowState state = kExample;
  // Seven characters that code page 932 does not hold under these code points but for which it has
  // close equivalents, each written as two bytes.
  state.message = QStringLiteral("〜−—‖¢£¬");
  SetWindow(state);
  Save(path);
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(ReadBytes(path).contains(
      "\r\nMessage=\x81\x60\x81\x7C\x81\x5C\x81\x61\x81\x91\x81\x92\x81\xCA\r\n"));
  Load(path);
  // The text read back is the code page's own form and not what was typed. The change happens
  // once; from here on, text and bytes agree.
  EXPECT_EQ(form->Edit2->text(), QStringLiteral("～－―∥￠￡￢"));
  // Saved again, the code page's own characters give the same bytes.
  const QByteArray before = ReadBytes(path);
  Save(path);
  EXPECT_EQ(ReadBytes(path), before);
  // The yen sign is still refused, never written as a backslash.
  form->Edit2->setText(QStringLiteral("¥100"));
  Save(path);
  // The save was refused before its dialog, so the path is still queued.
  dialogAnswers.clear();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].text.contains(QStringLiteral("U+00A5")));
  EXPECT_EQ(ReadBytes(path), before);
}

// Each row replaces the field's text by paste, by typing or by deleting it, then saves. The port
// must reach the file as a number in range, or the save must stop with a message.
TEST_F(SaveLoadTest, ThePortFieldSavesWhatItShowsOrNothing) {
  struct Case {
    const char* what;
    QString pasted;   // pasted over the whole text; empty: the text is deleted
    QString typed;    // typed after that
    QByteArray port;  // the file's Port line; empty: the save is refused
    int beeps;
  };
  // A paste with anything but digits is rejected with one beep and the old 6667 stays. "007" is
  // accepted and saved as 7. An empty field, 0 and 70000 raise no beep while editing and are
  // refused at the save.
  const Case cases[] = {
      {"letters", "abc", "", "Port=6667", 1},
      {"hexadecimal", "$1A0B", "", "Port=6667", 1},
      {"blanks and a comma", " 6,697 ", "", "Port=6667", 1},
      {"leading zeros", "007", "", "Port=7", 0},
      {"empty", "", "", "", 0},
      {"0", "", "0", "", 0},
      {"70000", "", "70000", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    form = NewForm();
    SetWindow(kExample);
    errors.clear();
    messages.clear();
    const QString path = PathOf(QStringLiteral("port.qchannel"));
    // Removes the previous row's file, which would otherwise satisfy or break the checks on the
    // file below.
    QFile::remove(path);
    int beeps = 0;
    // The lambda refers to beeps, which is declared first and so outlives the override.
    const rtl::THookOverride<TMessageBeepHook> counting(SetMessageBeepHook, [&beeps] { ++beeps; });
    form->DSE1->setFocus();
    form->DSE1->selectAll();
    // An empty clipboard text could not replace the selection, so the Delete key empties the field
    // for the rows that type or leave it blank.
    if (c.pasted.isEmpty()) {
      QTest::keyClick(form->DSE1, Qt::Key_Delete);
    } else {
      QGuiApplication::clipboard()->setText(c.pasted);
      QTest::keyClick(form->DSE1, Qt::Key_V, Qt::ControlModifier);
    }
    QTest::keyClicks(form->DSE1, c.typed);
    EXPECT_EQ(beeps, c.beeps);
    const QString shown = form->DSE1->text();
    // As a keyboard shortcut would: the focus stays in the field.
    if (!c.port.isEmpty()) dialogAnswers.push_back(path);
    form->Button3->click();
    if (c.port.isEmpty()) {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(errors[0].text,
                QStringLiteral("「ポート」には 1 から 65535 までの数を入力してください。"));
      EXPECT_FALSE(QFile::exists(path));
      EXPECT_TRUE(form->DSE1->hasFocus());
      EXPECT_EQ(form->DSE1->text(), shown) << "the field keeps what the user typed";
    } else {
      EXPECT_TRUE(errors.empty());
      // The line endings on both sides make this match a whole line; without them "Port=7" would
      // also be found in "Port=7000".
      EXPECT_TRUE(ReadBytes(path).contains("\r\n" + c.port + "\r\n"))
          << ReadBytes(path).toStdString();
    }
  }
}

TEST_F(SaveLoadTest, SavingOverContentASaveWouldNotKeepAsksFirst) {
  struct Case {
    const char* what;
    QByteArray file;
    const char* question;  // how it starts; null: not asked
  };
  // Two openings: one for a file that is no settings file at all, the other for a settings file
  // with parts a save would drop.
  const char* const notChannelFile = "「notes.txt」はチャンネル設定ファイルではありません。\n";
  const char* const losing = "「notes.txt」に保存すると、次の内容は失われます。\n";
  const Case cases[] = {
      {"text", "my notes\r\nline two\r\n", notChannelFile},
      {"text before the first section", "notes\r\n[Dest]\r\nName=x\r\n", losing},
      {"NUL bytes", QByteArray("[Dest]\r\nName=a\0b\r\n", 17), losing},
      {"text after byte 26", "[Dest]\r\nName=x\r\n\x1Amore", losing},
      {"a repeated section", "[Dest]\r\nName=x\r\n[DEST]\r\nNote=kept?\r\n", losing},
      {"empty", "", nullptr},
      {"blank lines only", "\r\n\r\n", nullptr},
      {"a channel file", kExampleFile, nullptr},
      {"another INI file", "[Other]\r\nx=1\r\n", nullptr},
  };
  for (const Case& c : cases) {
    // Each row runs with both answers. Where no question is expected the two runs are the same,
    // since the file and the window are made anew each time.
    for (bool yes : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (yes ? " yes" : " no"));
      const QString path = PathOf(QStringLiteral("notes.txt"));
      WriteBytes(path, c.file);
      form = NewForm();
      SetWindow(kExample);
      questions.clear();
      messages.clear();
      // Queued only where a question is due, so that no unused answer is left for a later row.
      if (c.question) questionAnswers.push_back(yes);
      Save(path);
      ASSERT_EQ(questions.size(), c.question ? 1u : 0u);
      EXPECT_TRUE(errors.empty());
      if (c.question) {
        EXPECT_EQ(questions[0].caption, app::ApplicationTitle());
        EXPECT_TRUE(questions[0].text.startsWith(QString::fromUtf8(c.question)))
            << questions[0].text.toStdString();
        EXPECT_TRUE(questions[0].text.endsWith(QStringLiteral("それでも保存しますか？")));
      }
      // A refusal must leave the file as it was and confirm nothing. In the other cases the save
      // goes through and its result must load back as the example, even where the file was plain
      // text before.
      if (c.question && !yes) {
        EXPECT_EQ(ReadBytes(path), c.file) << "left byte for byte";
        EXPECT_TRUE(messages.empty());
      } else {
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, QStringLiteral("notes.txtに保存しました。"));
        Load(path);
        ExpectWindow(kExample);
      }
    }
  }
}

TEST_F(SaveLoadTest, LoadingAFileThatIsNotAChannelFileIsRefused) {
  const QByteArray png("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x20\0\0\0\x20\x08\x06", 24);
  // The last row has a Name key, but under [Other], which does not make it a channel file. Saving
  // over such a file asks no question, while loading it is refused.
  const std::pair<const char*, QByteArray> refused[] = {
      {"picture.png", png},
      {"notes.txt", "my notes\r\n"},
      {"other.ini", "[Other]\r\nName=x\r\n"},
  };
  for (const auto& [name, bytes] : refused) {
    SCOPED_TRACE(name);
    form = NewForm();
    SetWindow(kExample);
    errors.clear();
    WriteBytes(PathOf(name), bytes);
    Load(PathOf(name));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(
        errors[0].text,
        QString::fromLatin1(name) +
            QStringLiteral("はチャンネル設定ファイルではありません。読み込みを中止しました。"));
    // The window still holds the example, so the file was judged before any control was changed.
    ExpectWindow(kExample);
    EXPECT_EQ(ReadBytes(PathOf(name)), bytes);
  }

  // A folder (named on the command line, say) holds no settings either; the engine reads it as
  // nothing, which must not pass for a missing file and wipe the window.
  {
    form = NewForm();
    SetWindow(kExample);
    errors.clear();
    ASSERT_TRUE(QDir().mkpath(PathOf("folder.qchannel")));
    Load(PathOf("folder.qchannel"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text,
              QStringLiteral("folder.qchannelはチャンネル設定ファイルではありません。"
                             "読み込みを中止しました。"));
    ExpectWindow(kExample);
  }

  // An empty file, or one of blank lines, is no file at all: the defaults, as for a missing one.
  for (const QByteArray& bytes : {QByteArray(), QByteArray("\r\n\r\n")}) {
    // Filled with the example first, so that the defaults expected below must come from the load.
    form = NewForm();
    SetWindow(kExample);
    errors.clear();
    WriteBytes(PathOf("empty.qchannel"), bytes);
    Load(PathOf("empty.qchannel"));
    EXPECT_TRUE(errors.empty());
    ExpectWindow({"", "", 6667, false, {}, "", ""});
  }
}

// The real dialog, typed into as a user would: once it is open, the name is typed into its name
// field and its accept button clicked. A dialog still open afterwards is cancelled so the test
// cannot hang.
void AnswerRealDialog(const QString& typed) {
  // Returns at once and leaves a timer running, so it must be called before the click: the click
  // blocks while the dialog is open, and the timer fires from inside the dialog's own event loop.
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, poll, [poll, typed] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    // The timer has done its work once the dialog is found. It is running this very function, so
    // it may not be deleted directly.
    poll->deleteLater();
    if (!QTest::qWaitForWindowExposed(dialog)) ADD_FAILURE() << "the dialog never showed";
    // The object name Qt gives the name field in its own file dialog; a native dialog has no such
    // child.
    auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!nameEdit) {
      ADD_FAILURE() << "the dialog has no file name field";
      dialog->reject();
      return;
    }
    // Selects any name already filled in, so the typing replaces it and is not added to it.
    nameEdit->selectAll();
    QTest::keyClicks(nameEdit, typed);
    // The list of completions opens while typing and, as a popup, would take the click meant for
    // the button.
    if (QWidget* popup = nameEdit->completer() ? nameEdit->completer()->popup() : nullptr)
      popup->hide();
    // The accept button has a different role in each mode, Save or Open, so it is looked up by the
    // mode.
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    QPushButton* accept = buttons ? buttons->button(dialog->acceptMode() == QFileDialog::AcceptSave
                                                        ? QDialogButtonBox::Save
                                                        : QDialogButtonBox::Open)
                                  : nullptr;
    if (accept) QTest::mouseClick(accept, Qt::LeftButton);
    // An accepted dialog has closed by now. One still open has not taken the name.
    if (dialog->isVisible()) {
      ADD_FAILURE() << "the dialog did not take the name " << typed.toStdString();
      dialog->reject();
    }
  });
  poll->start(20);
}

TEST_F(SaveLoadTest, ThroughTheRealDialog) {
  rtl::THookOverride<TFileDialog::Hook> realDialog(TFileDialog::SetHook, nullptr);
  SetWindow(kExample);
  // Typed without the extension; the file is then expected as real.qchannel, as with the scripted
  // dialog.
  AnswerRealDialog(PathOf("real"));
  Click(form->Button3);
  EXPECT_EQ(ReadBytes(PathOf("real.qchannel")), kExampleFile);
  ASSERT_EQ(messages.size(), 1u);

  // Clears the channels and changes the other fields, so the example seen afterwards must come
  // from the file.
  SetWindow({"other", "other", 2, true, {}, "", "other"});
  AnswerRealDialog(PathOf("real.qchannel"));
  Click(form->Button4);
  ExpectWindow(kExample);
  EXPECT_TRUE(errors.empty());
}

}  // namespace
