#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/FProfile.h"
#include "app/Startup.h"
#include "profile/Texts.h"

namespace {

// Help, version and mistakes on the command line are answered before anything needs a display.
app::CommandLine ReadCommandLine(int& argc, char* argv[]) {
  QCoreApplication core(argc, argv);
  const app::TQtTranslations translations;
  return app::ParseCommandLine(QCoreApplication::arguments());
}

// Qt's messages while it connects to the display. Qt ends a program that finds no display with a
// fatal message and an abort, which leaves a core dump behind a report in English; the user
// reads one line that says what is missing instead, and the program ends as after any other
// mistake. Once the display is there, what Qt said meanwhile is passed on as it would have been.
struct HeldMessage {
  QtMsgType type;
  std::string category;
  QString text;
};
std::vector<HeldMessage>& Held() {
  static std::vector<HeldMessage> held;
  return held;
}
QtMessageHandler gPassedOn = nullptr;

void WhileOpeningTheDisplay(QtMsgType type, const QMessageLogContext& context,
                            const QString& text) {
  if (type == QtFatalMsg) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(profile::NoDisplayMessage.size()),
                 profile::NoDisplayMessage.data());
    std::fflush(stderr);
    std::_Exit(1);
  }
  Held().push_back({type, context.category ? context.category : "", text});
}

class TDisplayWatch {
 public:
  TDisplayWatch() { gPassedOn = qInstallMessageHandler(WhileOpeningTheDisplay); }
  ~TDisplayWatch() {
    qInstallMessageHandler(gPassedOn);
    for (const HeldMessage& message : Held()) {
      const QMessageLogContext context(nullptr, 0, nullptr, message.category.c_str());
      qt_message_output(message.type, context, message.text);
    }
    Held().clear();
  }
  TDisplayWatch(const TDisplayWatch&) = delete;
  TDisplayWatch& operator=(const TDisplayWatch&) = delete;
};

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication::setApplicationVersion(QStringLiteral(QS_VERSION));
  const app::CommandLine commandLine = ReadCommandLine(argc, argv);
  if (commandLine.Exit) {
    std::fputs(commandLine.Output.toLocal8Bit().constData(), stdout);
    std::fputs(commandLine.Error.toLocal8Bit().constData(), stderr);
    return commandLine.ExitCode;
  }

  std::optional<TDisplayWatch> watch(std::in_place);
  QApplication application(argc, argv);
  watch.reset();
  const app::TQtTranslations translations;
  std::unique_ptr<TProfileForm> form = app::OpenMainWindow(commandLine.File);
  return QApplication::exec();
}
