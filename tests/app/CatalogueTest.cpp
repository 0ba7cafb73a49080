// The server catalogue: groups and servers read from a Servers folder at start-up.
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "WindowHarness.h"
#include "app/Catalogue.h"
#include "app/ErrorBox.h"
#include "rtl/Cp932.h"

namespace {

// Checks how the group box ComboBox1 and the server box ComboBox2 are filled from text files in
// two folders. The fixture keeps both folders inside a temporary directory and points the program
// at them, one through a hook and the other through XDG_DATA_HOME. Tests that need files write
// them before calling NewForm, because a form takes its groups from what is on disk when it is
// made. They then compare the boxes, the catalogue behind them and the error boxes the harness has
// collected in errors. The hook and the environment outlive a single form, so TearDown undoes
// both.
const QString kOtherServers = QStringLiteral("その他のサーバー");

using Servers = std::vector<std::pair<std::string, int>>;

class CatalogueTest : public WindowHarness {
 protected:
  // Only the first folder is created here. The user's folder stays absent until FileIn or a test
  // makes it, so a test that writes only with File runs as for a user who has none.
  void SetUp() override {
    WindowHarness::SetUp();
    ASSERT_TRUE(temp.isValid());
    servers = temp.path() + QStringLiteral("/Servers/");
    ASSERT_TRUE(QDir().mkpath(servers));
    // Held in an optional so that the override can start here, once the path is known, and end in
    // TearDown before the harness is taken down.
    folderOverride.emplace(app::SetServersFolderForTesting,
                           QFile::encodeName(servers).toStdString());
    savedDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(temp.path() + QStringLiteral("/data")));
    userServers = temp.path() + QStringLiteral("/data/quorvelsetup/Servers/");
  }
  void TearDown() override {
    folderOverride.reset();
    qputenv("XDG_DATA_HOME", savedDataHome);
    WindowHarness::TearDown();
  }

  void File(const QString& name, const QByteArray& bytes) { FileIn(servers, name, bytes); }
  // The folder must end in a slash, as the name is appended directly. The file is closed when this
  // returns, so its bytes are on disk before a form reads them. A failed ASSERT leaves only this
  // helper, not the calling test.
  static void FileIn(const QString& folder, const QString& name, const QByteArray& bytes) {
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(folder + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
  }

  static QStringList Items(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
  }
  // Flattens the catalogue into pairs of server bytes and group index, in catalogue order: A with
  // x and y, then B with z, gives {x,0} {y,0} {z,1}. A group without servers leaves no pair but
  // still uses up its index. Each name must be encodable in code page 932, since the result is
  // dereferenced unchecked.
  static Servers ServerEntries(TProfileForm& form) {
    Servers entries;
    const std::vector<profile::TServerGroup>& groups =
        ProfileFormAccess::ServerList(form)->Groups();
    for (std::size_t g = 0; g < groups.size(); ++g)
      for (const std::u16string& server : groups[g].Servers)
        entries.emplace_back(*rtl::EncodeCp932(server), static_cast<int>(g));
    return entries;
  }
  // Picks a group as a user does, so that the change event is the one Qt raises.
  static void Pick(TProfileForm& form, int index) {
    // One key press moves one entry, so going from 0 to 2 also passes through group 1 and its
    // change event. The index must be that of an existing entry, or the loops would not end; when
    // it is already current, no key is sent and no event is raised.
    QComboBox* box = form.ComboBox1;
    box->setFocus();
    while (box->currentIndex() < index) QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() > index) QTest::keyClick(box, Qt::Key_Up);
  }

  // Declared before the override, so the directory is deleted only after the override is gone.
  QTemporaryDir temp;
  QString servers;
  std::optional<rtl::THookOverride<std::string>> folderOverride;
  QString userServers;
  QByteArray savedDataHome;
};

// The line break after y does not start an empty third server, and z counts although no line break
// ends it. The first group and its first server are chosen without any action by the user.
TEST_F(CatalogueTest, EachFileIsAGroupAndEachLineAServerOfIt) {
  File(QStringLiteral("A.txt"), "x\r\ny\r\n");
  File(QStringLiteral("B.txt"), "z");
  auto form = NewForm();

  EXPECT_EQ(Items(form->ComboBox1), (QStringList{"A", "B", kOtherServers}));
  EXPECT_EQ(ServerEntries(*form), (Servers{{"x", 0}, {"y", 0}, {"z", 1}}));
  EXPECT_EQ(form->ComboBox1->currentIndex(), 0);
  EXPECT_EQ(Items(form->ComboBox2), (QStringList{"x", "y"}));
  EXPECT_EQ(form->ComboBox2->currentText(), QStringLiteral("x"));
  EXPECT_TRUE(errors.empty());
}

TEST_F(CatalogueTest, GroupNamesComeFromTheFileNames) {
  for (const char* name : {"a.b.txt", ".txt", "UPPER.TXT", "日本.txt", "notes.ini", "x.txt.bak"})
    File(QString::fromUtf8(name), "irc.example");
  // A folder without the extension is passed over silently; one named like a group file is an
  // error, as a later test shows.
  ASSERT_TRUE(QDir(servers).mkdir(QStringLiteral("sub")));
  auto form = NewForm();

  // A name that is only its extension is a hidden file here, and still a group.
  EXPECT_EQ(Items(form->ComboBox1), (QStringList{"", "a.b", "UPPER", "日本", kOtherServers}));
  EXPECT_TRUE(errors.empty());
}

TEST_F(CatalogueTest, ChoosingAGroupReplacesTheServerField) {
  File(QStringLiteral("A.txt"), "x\r\ny");
  // An empty file still makes a group, which is how index 1 below comes to have no servers.
  File(QStringLiteral("B.txt"), "");
  File(QStringLiteral("C.txt"), "z");
  auto form = NewForm();
  // Typed text matches no item, so the checks below show that choosing a group discards it instead
  // of keeping it beside the new list.
  form->ComboBox2->setEditText(QStringLiteral("typed.example"));

  Pick(*form, 2);
  EXPECT_EQ(Items(form->ComboBox2), QStringList{"z"});
  EXPECT_EQ(form->ComboBox2->currentText(), QStringLiteral("z"));

  form->ComboBox2->setEditText(QStringLiteral("typed.example"));
  Pick(*form, 1);
  EXPECT_TRUE(Items(form->ComboBox2).isEmpty());
  EXPECT_EQ(form->ComboBox2->currentIndex(), -1);
  EXPECT_EQ(form->ComboBox2->currentText(), QString());

  Pick(*form, 0);
  form->ComboBox2->setEditText(QStringLiteral("typed.example"));
  // Index 3 is the entry after the three groups. It has no servers of its own, so the field is
  // emptied for typing.
  Pick(*form, 3);
  EXPECT_EQ(form->ComboBox1->currentText(), kOtherServers);
  EXPECT_TRUE(Items(form->ComboBox2).isEmpty());
  EXPECT_EQ(form->ComboBox2->currentText(), QString());
}

// GroupOf gives the index of the first group holding the name, or -1. Blanks are significant on
// both sides: the stored " blank.example" is not found without its blank, nor is "irc" found by
// "irc ".
TEST_F(CatalogueTest, LookupIgnoresLetterCaseOnlyAndFindsTheFirstFilesEntry) {
  File(QStringLiteral("A.txt"), " blank.example\r\nshared.example");
  File(QStringLiteral("B.txt"), "Shared.Example\r\nirc");
  auto form = NewForm();
  const profile::TServerCatalogue& catalogue = *ProfileFormAccess::ServerList(*form);

  EXPECT_EQ(catalogue.GroupOf(u"SHARED.example"), 0);
  EXPECT_EQ(catalogue.GroupOf(u"shared.example"), 0);
  EXPECT_EQ(catalogue.GroupOf(u"Irc"), 1);
  EXPECT_EQ(catalogue.GroupOf(u"blank.example"), -1);
  EXPECT_EQ(catalogue.GroupOf(u"irc "), -1);
  // The lookup stops at group A, but B still offers its own spelling of the shared server.
  Pick(*form, 1);
  EXPECT_EQ(Items(form->ComboBox2), (QStringList{"Shared.Example", "irc"}));
}

TEST_F(CatalogueTest, TheServerFieldNeverChangesTheLetterCaseOfItsText) {
  File(QStringLiteral("A.txt"), "Shared.Example\r\nother.example");
  QTemporaryDir files;
  const QString path = files.filePath(QStringLiteral("s.qchannel"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[Dest]\r\nServer=SHARED.EXAMPLE\r\n");
  // Closing writes out the buffered bytes, which the form is about to read through its own handle.
  file.close();
  auto form = NewForm();
  QLineEdit* edit = form->ComboBox2->lineEdit();

  // The answer has to be queued before the click, because the dialog opened by Button4 takes it
  // during the click.
  dialogAnswers.push_back(path);
  QTest::mouseClick(form->Button4, Qt::LeftButton);
  ASSERT_EQ(form->ComboBox2->currentText(), QStringLiteral("SHARED.EXAMPLE"));
  edit->setFocus();
  // Return and leaving the field by Tab both end the editing, the moments at which an editable
  // combo box may swap in an item that differs only in letter case, here Shared.Example.
  QTest::keyClick(edit, Qt::Key_Return);
  QTest::keyClick(edit, Qt::Key_Tab);
  EXPECT_EQ(form->ComboBox2->currentText(), QStringLiteral("SHARED.EXAMPLE"));

  // Typed text keeps its letters too, whatever completion offers.
  edit->setFocus();
  // Selecting everything makes the typed text replace the loaded name instead of being added to
  // it.
  edit->selectAll();
  QTest::keyClicks(edit, QStringLiteral("shared.example"));
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(form->ComboBox2->currentText(), QStringLiteral("shared.example"));
  QTest::keyClick(edit, Qt::Key_Tab);
  EXPECT_EQ(form->ComboBox2->currentText(), QStringLiteral("shared.example"));
}

TEST_F(CatalogueTest, ServerLinesAreShownDecodedAndSaveBackToTheSameBytes) {
  // 日本.example, then a line that is not valid code page 932.
  const std::string japanese = "\x93\xFA\x96\x7B.example";
  // 82 opens a two-byte character, and FF cannot be its second byte.
  const std::string broken = "bad\x82\xFF.example";
  File(QStringLiteral("J.txt"), QByteArray::fromStdString(japanese + "\r\n" + broken));
  auto form = NewForm();

  EXPECT_EQ(form->ComboBox2->itemText(0), QStringLiteral("日本.example"));
  const QString shown = form->ComboBox2->itemText(1);
  EXPECT_TRUE(shown.startsWith(QStringLiteral("bad"))) << shown.toStdString();
  EXPECT_NE(shown, QString::fromLatin1("bad\x82\xFF.example")) << "never silently other text";
  form->ComboBox2->setCurrentIndex(1);
  // The text shown for the bad bytes must encode back to exactly those bytes, so merely showing a
  // replacement character for them would lose the line on saving.
  EXPECT_EQ(rtl::EncodeCp932(form->ComboBox2->currentText().toStdU16String()), broken);
  EXPECT_EQ(ServerEntries(*form), (Servers{{japanese, 0}, {broken, 0}}));
}

TEST_F(CatalogueTest, NoCatalogueLeavesOnlyTheOtherServersEntry) {
  // The first pass has an empty folder, the second none at all; neither is an error. The order
  // matters, as the second pass removes the folder.
  for (bool folderExists : {true, false}) {
    if (!folderExists) {
      ASSERT_TRUE(QDir(servers).removeRecursively());
    }
    auto form = NewForm();
    EXPECT_EQ(Items(form->ComboBox1), QStringList{kOtherServers}) << folderExists;
    EXPECT_EQ(form->ComboBox1->currentIndex(), 0);
    EXPECT_TRUE(Items(form->ComboBox2).isEmpty());
    EXPECT_EQ(form->ComboBox2->currentText(), QString());
    EXPECT_TRUE(ProfileFormAccess::ServerList(*form)->Groups().empty());
  }
  EXPECT_TRUE(errors.empty());
}

// The scan goes A, B, C and breaks off at B. A keeps its servers, B stays as a group without any,
// and neither C nor the closing entry for other servers is added. No group is chosen, so the
// server box is empty although A was read.
TEST_F(CatalogueTest, AnEntryThatIsNotAReadableFileStopsTheScanWithTheErrorBox) {
  struct Case {
    const char* what;
    void (*make)(const QString& path);
    // The errno value whose system text the error box has to carry.
    int reason;
  } cases[] = {
      {"folder", [](const QString& path) { ASSERT_TRUE(QDir().mkdir(path)); }, EISDIR},
      {"dangling link",
       [](const QString& path) { ASSERT_TRUE(QFile::link(path + ".missing", path)); }, ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(QDir(servers).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(servers));
    // The harness collects errors across forms, so the first case's box would otherwise be counted
    // in the second.
    errors.clear();
    File(QStringLiteral("A.txt"), "x\r\ny");
    c.make(servers + QStringLiteral("B.txt"));
    File(QStringLiteral("C.txt"), "z");

    auto form = NewForm();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].caption, app::ApplicationTitle());
    EXPECT_TRUE(errors[0].text.startsWith(QStringLiteral("Cannot open file ") + servers +
                                          QStringLiteral("B.txt")))
        << errors[0].text.toStdString();
    EXPECT_TRUE(errors[0].text.contains(QString::fromLocal8Bit(std::strerror(c.reason))))
        << errors[0].text.toStdString();
    EXPECT_EQ(Items(form->ComboBox1), (QStringList{"A", "B"}));
    EXPECT_EQ(form->ComboBox1->currentIndex(), -1);
    EXPECT_EQ(ServerEntries(*form), (Servers{{"x", 0}, {"y", 0}}));
    EXPECT_TRUE(Items(form->ComboBox2).isEmpty());
    EXPECT_EQ(form->ComboBox2->currentText(), QString());
  }
}

TEST_F(CatalogueTest, TheUsersOwnFolderComesAfterAndReplacesAGroupOfTheSameName) {
  File(QStringLiteral("A.txt"), "x\r\ny");
  File(QStringLiteral("B.txt"), "shipped.example");
  File(QStringLiteral("C.txt"), "z");
  // The same name as a shipped file, so these two lines take over index 1 and shipped.example
  // disappears from the catalogue.
  FileIn(userServers, QStringLiteral("B.txt"), "mine.example\r\nshared.example");
  FileIn(userServers, QStringLiteral("b2.txt"), "shared.example");
  FileIn(userServers, QStringLiteral("c.txt"), "lower.example");
  auto form = NewForm();

  // A replaced group keeps its place; a name differing only in letter case is another group.
  EXPECT_EQ(Items(form->ComboBox1), (QStringList{"A", "B", "C", "b2", "c", kOtherServers}));
  EXPECT_EQ(ServerEntries(*form), (Servers{{"x", 0},
                                           {"y", 0},
                                           {"mine.example", 1},
                                           {"shared.example", 1},
                                           {"z", 2},
                                           {"shared.example", 3},
                                           {"lower.example", 4}}));
  Pick(*form, 1);
  EXPECT_EQ(Items(form->ComboBox2), (QStringList{"mine.example", "shared.example"}));
  // The hint about the user's folder is only for an empty catalogue.
  EXPECT_TRUE(form->ComboBox2->lineEdit()->placeholderText().isEmpty());
  EXPECT_TRUE(errors.empty());
}

TEST_F(CatalogueTest, OnlyTheUsersFolderIsEnough) {
  ASSERT_TRUE(QDir(servers).removeRecursively());
  FileIn(userServers, QStringLiteral("Mine.txt"), "irc.example");
  auto form = NewForm();
  EXPECT_EQ(Items(form->ComboBox1), (QStringList{"Mine", kOtherServers}));
  EXPECT_EQ(form->ComboBox2->currentText(), QStringLiteral("irc.example"));
  EXPECT_TRUE(errors.empty());
}

// The shipped folder is read in full first, giving x and y. Then the user's A replaces x with
// mine, and the user's B, being a folder, fails: y is gone as well, and C is not reached.
TEST_F(CatalogueTest, AnUnreadableEntryInTheUsersFolderStopsTheScanThere) {
  File(QStringLiteral("A.txt"), "x");
  File(QStringLiteral("B.txt"), "y");
  FileIn(userServers, QStringLiteral("A.txt"), "mine");
  ASSERT_TRUE(QDir().mkpath(userServers + QStringLiteral("B.txt")));
  FileIn(userServers, QStringLiteral("C.txt"), "z");
  auto form = NewForm();

  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].text.contains(userServers + QStringLiteral("B.txt")))
      << errors[0].text.toStdString();
  // The failing file's group is there without servers, even where it replaces one.
  EXPECT_EQ(Items(form->ComboBox1), (QStringList{"A", "B"}));
  EXPECT_EQ(form->ComboBox1->currentIndex(), -1);
  EXPECT_EQ(ServerEntries(*form), (Servers{{"mine", 0}}));
  EXPECT_EQ(form->ComboBox2->currentText(), QString());
}

TEST_F(CatalogueTest, AnEmptyCatalogueSaysWhereTheUsersFolderIs) {
  auto form = NewForm();
  const QString folder = QDir::toNativeSeparators(userServers);
  EXPECT_TRUE(form->ComboBox2->lineEdit()->placeholderText().contains(folder))
      << form->ComboBox2->lineEdit()->placeholderText().toStdString();
  EXPECT_TRUE(form->ComboBox1->toolTip().contains(folder));
  EXPECT_EQ(form->ComboBox2->currentText(), QString()) << "the hint is not text to save";
}

TEST_F(CatalogueTest, TheUsersFolderFollowsXdgDataHome) {
  // The folder is worked out from the environment on each call, so no new form is needed and the
  // path need not exist. TearDown puts the variable back.
  qputenv("XDG_DATA_HOME", "/elsewhere/data");
  EXPECT_EQ(app::UserServersFolder(), "/elsewhere/data/quorvelsetup/Servers/");
  const QByteArray home = qgetenv("HOME");
  qunsetenv("XDG_DATA_HOME");
  EXPECT_EQ(app::UserServersFolder(), home.toStdString() + "/.local/share/quorvelsetup/Servers/");
}

TEST_F(CatalogueTest, TheCatalogueLiesBesideTheExecutable) {
  // Laid over the fixture's own override and ended at the close of this test, before TearDown ends
  // the outer one.
  rtl::THookOverride<std::string> besideTheProgram(app::SetServersFolderForTesting, {});
  auto form = NewForm();
  const std::string expected =
      QFile::encodeName(QCoreApplication::applicationDirPath() + QStringLiteral("/Servers/"))
          .toStdString();
  EXPECT_EQ(ProfileFormAccess::ServersFolder(*form), expected);
}

}  // namespace
