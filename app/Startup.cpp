/*
 * Adapts the parser, Qt's translators and the main window to what main needs. Arguments go to the
 * parser as UTF-8 and its answer comes back as QString. A TQtTranslations must be built after the
 * application object and destroyed before it.
 */
#include "app/Startup.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>
#include <string>
#include <vector>

#include "app/ErrorBox.h"
#include "app/FProfile.h"
#include "profile/CommandLine.h"

namespace app {

CommandLine ParseCommandLine(const QStringList& arguments) {
  std::vector<std::string> utf8;
  utf8.reserve(static_cast<std::size_t>(arguments.size()));
  for (const QString& argument : arguments) utf8.push_back(argument.toStdString());
  const profile::TCommandLine parsed =
      profile::ParseCommandLine(utf8, QCoreApplication::applicationVersion().toStdString());
  CommandLine result;
  result.Exit = parsed.Exit;
  result.ExitCode = parsed.ExitCode;
  result.Output = QString::fromStdString(parsed.Output);
  result.Error = QString::fromStdString(parsed.Error);
  result.File = QString::fromStdString(parsed.File);
  return result;
}

TQtTranslations::TQtTranslations() {
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  // qtbase covers the dialogs, the message boxes and the command line of every Qt module used.
  auto translator = std::make_unique<QTranslator>();
  // A translator that fails to load or to install is freed on return, so FTranslators holds
  // installed ones only and Loaded() is false after a failure.
  if (translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                       QStringLiteral("_"), folder) &&
      QCoreApplication::installTranslator(translator.get()))
    FTranslators.push_back(std::move(translator));
}

TQtTranslations::~TQtTranslations() {
  // Qt keeps plain pointers to installed translators, so they are taken out before the vector
  // frees them.
  for (const auto& translator : FTranslators) QCoreApplication::removeTranslator(translator.get());
}

std::unique_ptr<TProfileForm> OpenMainWindow(const QString& file) {
  auto form = std::make_unique<TProfileForm>();
  form->show();
  if (!file.isEmpty()) {
    // The open dialog then starts beside this file, as it would after choosing it there.
    form->OpenDialog1->SetFileName(QFileInfo(file).absoluteFilePath());
    TProfileForm* window = form.get();
    // The load takes the name as given; only the dialog gets the absolute path.
    Guarded(window, [&] { window->LoadChannelFile(file, window); });
  }
  return form;
}

}  // namespace app
