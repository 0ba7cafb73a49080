/*
 * Answers the command line first, and only if that gives no reason to exit opens the window and
 * runs the message loop.
 */
#include <QApplication>
#include <cstdio>

#include "app/FProfile.h"
#include "app/Startup.h"

namespace {

// Help, version and mistakes on the command line are answered before anything needs a display.
app::CommandLine ReadCommandLine(int& argc, char* argv[]) {
  // Destroyed on return, because Qt allows one application object at a time and main builds a
  // QApplication next.
  QCoreApplication core(argc, argv);
  const app::TQtTranslations translations;
  return app::ParseCommandLine(QCoreApplication::arguments());
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication::setApplicationVersion(QStringLiteral(QS_VERSION));
  const app::CommandLine commandLine = ReadCommandLine(argc, argv);
  if (commandLine.Exit) {
    std::fputs(commandLine.Output.toLocal8Bit().constData(), stdout);
    std::fputs(commandLine.Error.toLocal8Bit().constData(), stderr);
    return commandLine.ExitCode;
  }

  QApplication application(argc, argv);
  const app::TQtTranslations translations;
  // Declared after application, so the window is destroyed before it.
  std::unique_ptr<TProfileForm> form = app::OpenMainWindow(commandLine.File);
  return QApplication::exec();
}
