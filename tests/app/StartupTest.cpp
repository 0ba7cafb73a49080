// Ways into the window besides 「読み込み」: the command line and a dropped file.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWindow>

#include "Components/dialspin/DialSpinEdit.h"
#include "WindowHarness.h"
#include "app/Startup.h"

namespace {

// The second channel has no AutoConnect key on purpose. The tests expect "#lobby-" for the
// explicit 0 and "#help+" for the missing key, so a missing key has to load as checked.
const QByteArray kChannelFile =
    "[Dest]\r\nName=Sample Network\r\nServer=irc.example\r\nPort=7000\r\nUseUTF8=1\r\n"
    "[Channels]\r\nCount=2\r\nName.1=#lobby\r\nAutoConnect.1=0\r\nName.2=#help\r\n"
    "[Start]\r\nChannel=#help\r\nMessage=hello\r\n";

// Everything a load may set, to compare two windows.
QStringList Snapshot(const TProfileForm& form) {
  // These eight entries have fixed positions, and expected lists elsewhere must follow the same
  // order. The encoding is read from RB6 alone, so RB6 unchecked counts as ISO-2022-JP.
  QStringList state{form.Edit1->text(),
                    QString::number(form.ComboBox1->currentIndex()),
                    form.ComboBox2->currentText(),
                    QString::number(form.DSE1->Value()),
                    form.RB6->isChecked() ? "UTF-8" : "ISO-2022-JP",
                    form.ComboBox3->currentText(),
                    form.Edit2->text(),
                    form.Button3->isEnabled() ? "save enabled" : "save disabled"};
  // One entry per channel follows the fixed ones, so a difference in the number, order or check
  // state of the channels shows up in a comparison.
  for (int i = 0; i < form.CheckListBox1->count(); ++i)
    state << form.CheckListBox1->item(i)->text() +
                 (form.CheckListBox1->item(i)->checkState() == Qt::Checked ? "+" : "-");
  return state;
}

// ShownBox has no equality operator. Joined as "caption: text", two runs can be compared directly
// and a failure prints readably.
QStringList Texts(const std::vector<ShownBox>& boxes) {
  QStringList texts;
  for (const ShownBox& box : boxes) texts << box.caption + ": " + box.text;
  return texts;
}

// Gives each test its own temporary folder on top of the harness. The folder and what was written
// there are removed when the fixture is destroyed.
class StartupTest : public WindowHarness {
 protected:
  void SetUp() override {
    WindowHarness::SetUp();
    ASSERT_TRUE(folder.isValid());
  }
  QString PathOf(const QString& name) const { return folder.filePath(name); }

  QTemporaryDir folder;
};

// Each file takes the whole route of a start: the arguments are parsed, the window is opened with
// the result, and that window and its error boxes are then compared with those of a load through
// Button4.
TEST_F(StartupTest, AFileOnTheCommandLineIsLoadedAsTheLoadButtonLoadsIt) {
  WriteBytes(PathOf("sample.qchannel"), kChannelFile);
  // The length is given because the bytes contain zeros. Without it the array would end at the
  // first zero, after 8 of the 16 bytes.
  WriteBytes(PathOf("picture.png"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  struct Case {
    const char* file;
    QString name;  // what the window then shows as the destination name
    bool created;  // whether the file exists after the start
  } cases[] = {
      {"sample.qchannel", "Sample Network", true},
      {"missing.qchannel", "", false},
      {"picture.png", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const QString path = PathOf(QString::fromLatin1(c.file));
    const app::CommandLine commandLine =
        app::ParseCommandLine({QStringLiteral("QuorvelSetup"), path});
    // ASSERT stops here on a parsing failure, since the window opened below would otherwise be
    // judged on the wrong file.
    ASSERT_FALSE(commandLine.Exit);
    ASSERT_EQ(commandLine.File, path);
    std::unique_ptr<TProfileForm> started = app::OpenMainWindow(commandLine.File);
    // The start's boxes are set aside and the list emptied, so that the second window's boxes can
    // be compared on their own.
    const QStringList startErrors = Texts(errors);
    errors.clear();

    EXPECT_TRUE(started->isVisible()) << "the window opens whatever the file";
    EXPECT_EQ(started->Edit1->text(), c.name);
    EXPECT_EQ(QFile::exists(path), c.created) << "a start never creates the file";
    EXPECT_EQ(started->OpenDialog1->FileName(), path) << "the open dialog starts at the file";

    // The same file through the load button gives the same window and the same boxes.
    auto loaded = NewForm();
    // The answer has to be queued before the click, because the dialog hook takes it while the
    // click is being handled.
    dialogAnswers.push_back(path);
    Click(loaded->Button4);
    EXPECT_EQ(Snapshot(*started), Snapshot(*loaded));
    EXPECT_EQ(startErrors, Texts(errors));
    errors.clear();
  }
}

// Ties the file's bytes to fixed values. The test above only shows that two ways of loading agree,
// which they would also do if both were wrong in the same way.
TEST_F(StartupTest, TheSampleFileFillsTheWindow) {
  WriteBytes(PathOf("sample.qchannel"), kChannelFile);
  std::unique_ptr<TProfileForm> form = app::OpenMainWindow(PathOf("sample.qchannel"));
  // The server family is expected to be the last entry of ComboBox1, computed from its count so
  // that a longer list does not break the test. "#help" appears twice: as the start channel and as
  // a checked row.
  EXPECT_EQ(
      Snapshot(*form),
      (QStringList{"Sample Network", QString::number(form->ComboBox1->count() - 1), "irc.example",
                   "7000", "UTF-8", "#help", "hello", "save enabled", "#lobby-", "#help+"}));
  EXPECT_TRUE(errors.empty());
}

// The program itself, started with no display at all: help and version still answer.
TEST(ProgramWithoutDisplay, AnswersHelpVersionAndMistakes) {
  // Successful calls are expected to write to standard output alone and end with 0, mistakes to
  // write to standard error alone and end with 2.
  struct Case {
    QStringList arguments;
    int exitCode;
    QString output;  // expected within standard output
    QString error;   // expected within standard error
  } cases[] = {
      {{"--help"}, 0, "--version", ""},
      {{"-h"}, 0, "[FILE]", ""},
      {{"--version"}, 0, "QuorvelSetup " QS_VERSION "\n", ""},
      {{"-v"}, 0, "QuorvelSetup " QS_VERSION "\n", ""},
      {{"--bogus"}, 2, "", "bogus"},
      {{"one.qchannel", "two.qchannel"}, 2, "", "--help"},
  };
  // The child gets a copy of the environment without these variables. QT_QPA_PLATFORM goes too,
  // since a test run that sets it would hand the program a working platform.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    environment.remove(QString::fromLatin1(name));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(QS_PROGRAM), c.arguments);
    // A program that opened a window would never end by itself, so the wait is limited to 30
    // seconds.
    ASSERT_TRUE(program.waitForFinished(30000)) << "the program waited for something";
    const QString output = QString::fromUtf8(program.readAllStandardOutput());
    const QString error = QString::fromUtf8(program.readAllStandardError());
    // The exit code means something only after a normal exit, so a crash is told apart first.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), c.exitCode) << error.toStdString();
    EXPECT_TRUE(output.contains(c.output)) << output.toStdString();
    EXPECT_TRUE(error.contains(c.error)) << error.toStdString();
    // Every string contains the empty string, so the two checks above pass for an empty
    // expectation. These two make sure that the stream really stayed silent.
    EXPECT_EQ(output.isEmpty(), c.output.isEmpty()) << output.toStdString();
    EXPECT_EQ(error.isEmpty(), c.error.isEmpty()) << error.toStdString();
  }
}

// Drags arrive at the window's native window as the platform delivers them, and Qt hands them
// to the widget under the pointer.
class DropTest : public StartupTest {
 protected:
  // The window is made after the base class has installed the hooks, so boxes shown from its
  // creation on are captured.
  void SetUp() override {
    StartupTest::SetUp();
    form = NewForm();
  }

  // Drags data over the widget and lets go; true when the window took the drop.
  bool Drop(QWidget* over, QMimeData* data,
            Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction) {
    QWindow* window = form->windowHandle();
    // The events go to the native window, so the point is given in the form's coordinates rather
    // than the widget's.
    const QPoint at = over->mapTo(form.get(), over->rect().center());
    QDragEnterEvent enter(at, actions, data, Qt::LeftButton, Qt::NoModifier);
    // A move is proposed on purpose. The window has to change it to a copy itself, which is
    // checked once the drag is accepted.
    enter.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(window, &enter);
    QDragMoveEvent move(at, actions, data, Qt::LeftButton, Qt::NoModifier);
    move.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(window, &move);
    // A refused drag ends without a drop. The leave event tells Qt that the drag is over, so its
    // state does not reach into the next one.
    if (!enter.isAccepted() || !move.isAccepted()) {
      QDragLeaveEvent leave;
      QApplication::sendEvent(window, &leave);
      return false;
    }
    EXPECT_EQ(move.dropAction(), Qt::CopyAction) << "a move would delete the dragged file";
    QDropEvent drop(at, actions, data, Qt::LeftButton, Qt::NoModifier);
    // The drop is a new event that proposes a move again, so the choice of a copy has to be made
    // here as well as during the drag.
    drop.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(window, &drop);
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    // Runs whatever the drop has queued, so that callers look at the finished state.
    QCoreApplication::processEvents();
    return drop.isAccepted();
  }

  // The caller owns the result. With a text given, the data offers both formats, as a drag from a
  // file manager may.
  static QMimeData* Files(const QList<QUrl>& urls, const QString& text = {}) {
    auto* data = new QMimeData;
    data->setUrls(urls);
    if (!text.isEmpty()) data->setText(text);
    return data;
  }

  std::unique_ptr<TProfileForm> form;
};

TEST_F(DropTest, OneDroppedFileIsLoadedWhereverItLands) {
  WriteBytes(PathOf("sample.qchannel"), kChannelFile);
  const QUrl url = QUrl::fromLocalFile(PathOf("sample.qchannel"));
  // On a label the window takes it; on an edit, which takes dropped text, the file is still
  // the window's and its name never becomes the field's text.
  using Target = QWidget* (*)(TProfileForm&);
  const Target targets[] = {[](TProfileForm& f) -> QWidget* { return f.Label4; },
                            [](TProfileForm& f) -> QWidget* { return f.Edit2; },
                            [](TProfileForm& f) -> QWidget* { return f.ComboBox2->lineEdit(); },
                            // The channel list takes drops of its own entries only.
                            [](TProfileForm& f) -> QWidget* { return f.CheckListBox1; }};
  for (const Target target : targets) {
    // The new window is built before the old one is destroyed by the assignment, so for a moment
    // both exist.
    form = NewForm();
    QWidget* over = target(*form);
    SCOPED_TRACE(over->metaObject()->className());
    // The address is also offered as plain text. A field that took the drop itself would insert
    // it, and the checks on Edit2 and ComboBox2 would then fail.
    const std::unique_ptr<QMimeData> data(Files({url}, url.toString()));
    EXPECT_TRUE(Drop(over, data.get()));
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("Sample Network"));
    EXPECT_EQ(form->Edit2->text(), QStringLiteral("hello"));
    EXPECT_EQ(form->ComboBox2->currentText(), QStringLiteral("irc.example"));
    EXPECT_EQ(form->OpenDialog1->FileName(), PathOf("sample.qchannel"));
    EXPECT_TRUE(errors.empty());
  }
}

// A refusal must leave everything as it was: the fields, the channel list, the open dialog's file
// name and the list of error boxes.
TEST_F(DropTest, AnythingElseIsRefusedWithoutAChange) {
  WriteBytes(PathOf("a.qchannel"), kChannelFile);
  WriteBytes(PathOf("b.qchannel"), kChannelFile);
  // The folder carries the extension of a channel file, so the name alone cannot decide whether a
  // drop is taken.
  ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("folder.qchannel")));
  const QUrl a = QUrl::fromLocalFile(PathOf("a.qchannel"));
  struct Case {
    const char* what;
    QList<QUrl> urls;
    Qt::DropActions actions;
  } cases[] = {
      {"two files", {a, QUrl::fromLocalFile(PathOf("b.qchannel"))}, Qt::CopyAction},
      {"a folder", {QUrl::fromLocalFile(PathOf("folder.qchannel"))}, Qt::CopyAction},
      {"a remote file", {QUrl(QStringLiteral("https://example.org/a.qchannel"))}, Qt::CopyAction},
      {"a file no longer there", {QUrl::fromLocalFile(PathOf("gone.qchannel"))}, Qt::CopyAction},
      {"only text", {}, Qt::CopyAction},
      {"a file that may only be moved", {a}, Qt::MoveAction},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    form = NewForm();
    // These values differ from those in the file, so a load that happened by mistake would change
    // the snapshot.
    form->Edit1->setText(QStringLiteral("kept"));
    form->Edit2->setText(QStringLiteral("kept too"));
    const QStringList before = Snapshot(*form);
    // Text alone is the edits' own matter, so it is only dragged over a label.
    std::vector<QWidget*> targets{form->Label4};
    // The five cases with addresses are tried over the label and over the edit, the case with text
    // alone only over the label.
    if (!c.urls.isEmpty()) targets.push_back(form->Edit2);
    for (QWidget* over : targets) {
      // Text comes along in every case, so an edit that fell back to it after the files were
      // refused would show "dragged text".
      const std::unique_ptr<QMimeData> data(Files(c.urls, QStringLiteral("dragged text")));
      EXPECT_FALSE(Drop(over, data.get(), c.actions)) << over->objectName().toStdString();
      EXPECT_EQ(Snapshot(*form), before);
    }
    EXPECT_TRUE(form->OpenDialog1->FileName().isEmpty());
    EXPECT_TRUE(errors.empty());
  }
}

}  // namespace

namespace {

// The texts are read from new widgets each time, before, during and after the translations' life,
// because a widget may keep the text it was built with.
TEST(QtTranslations, QtsOwnTextsSpeakJapaneseWhileInstalled) {
  auto texts = [] {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("t"), QStringLiteral("m"),
                    QMessageBox::Ok | QMessageBox::Cancel);
    QFileDialog dialog;
    // Qt's own dialog is needed for the label searched for next, as a native one has no such child
    // widget.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const auto* lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    return QStringList{box.button(QMessageBox::Cancel)->text(),
                       lookIn ? lookIn->text() : QString()};
  };
  const QStringList english = texts();
  {
    const app::TQtTranslations translations;
    ASSERT_TRUE(translations.Loaded()) << "Qt's translations are not installed";
    const QStringList japanese = texts();
    EXPECT_EQ(japanese.value(0), QStringLiteral("キャンセル"));
    // Only a difference from the English is asked for here, so the exact Japanese wording is left
    // to Qt. The check below rules out a label that was not found, which gives an empty text.
    EXPECT_NE(japanese.value(1), english.value(1));
    EXPECT_FALSE(japanese.value(1).isEmpty());
  }
  EXPECT_EQ(texts(), english) << "removed again with the object";
}

}  // namespace
