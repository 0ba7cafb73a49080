// What happens between the program's start and its message loop: the command line, Qt's own
// Japanese texts, and the window opened with the file it was given.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QTranslator;
class TProfileForm;

namespace app {

// The command line as the program understands it: either a reason to stop at once (help,
// version, a mistake) with what to print, or the window to open with at most one file.
struct CommandLine {
  bool Exit = false;
  int ExitCode = 0;
  QString Output;  // for standard output
  QString Error;   // for standard error
  QString File;    // empty: no file
};

// Arguments as QCoreApplication::arguments() gives them, the program's name first. Needs only a
// QCoreApplication (for its version), never a display.
CommandLine ParseCommandLine(const QStringList& arguments);

// Qt's own texts (file dialogs, message box buttons, the command line's messages) in Japanese,
// whatever the user's locale: the window around them speaks Japanese. Installed into the running
// application while the object lives; nothing is installed when Qt's translations are missing.
class TQtTranslations {
 public:
  TQtTranslations();
  ~TQtTranslations();
  TQtTranslations(const TQtTranslations&) = delete;
  TQtTranslations& operator=(const TQtTranslations&) = delete;
  bool Loaded() const { return !FTranslators.empty(); }

 private:
  std::vector<std::unique_ptr<QTranslator>> FTranslators;
};

// Creates the main window, shows it and, when a file was named, loads it as 「読み込み」 does;
// a failure goes to the error box over the open window.
std::unique_ptr<TProfileForm> OpenMainWindow(const QString& file);

}  // namespace app
