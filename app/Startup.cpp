#include "app/Startup.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>
#include <algorithm>

#include "app/ErrorBox.h"
#include "app/FProfile.h"

namespace app {

CommandLine ParseCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Quorvel のチャンネル設定ファイル (*.qchannel) を作成・編集します。"));
  // Qt's own help option would also offer its --help-all, which lists options of a display that
  // this program reads no option of.
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("この使い方を表示して終わる。"));
  const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                   QStringLiteral("バージョンを表示して終わる。"));
  parser.addOptions({help, version});
  parser.addPositionalArgument(QStringLiteral("FILE"),
                               QStringLiteral("開いて読み込むチャンネル設定ファイル。"),
                               QStringLiteral("[FILE]"));

  CommandLine result;
  const QString program = QFileInfo(arguments.value(0)).fileName();
  auto refuse = [&](const QString& reason) {
    result.Exit = true;
    result.ExitCode = 2;
    result.Error = QStringLiteral("%1: %2\n%3\n")
                       .arg(program, reason,
                            QStringLiteral("使い方は「%1 --help」で表示されます。").arg(program));
  };
  if (!parser.parse(arguments)) {
    refuse(parser.errorText());
    return result;
  }
  if (parser.isSet(help)) {
    result.Exit = true;
    result.Output = parser.helpText();
    return result;
  }
  if (parser.isSet(version)) {
    result.Exit = true;
    result.Output = QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                                  QCoreApplication::applicationVersion());
    return result;
  }
  const QStringList files = parser.positionalArguments();
  if (files.size() > 1)
    refuse(
        QStringLiteral("開けるファイルは一つだけです (%1 個が指定されました)。").arg(files.size()));
  else if (files.size() == 1 && files.front().isEmpty())
    refuse(QStringLiteral("ファイル名が空です。"));
  else if (files.size() == 1)
    result.File = files.front();
  return result;
}

TQtTranslations::TQtTranslations() {
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  // qtbase covers the dialogs, the message boxes and the command line of every Qt module used.
  auto translator = std::make_unique<QTranslator>();
  if (translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                       QStringLiteral("_"), folder) &&
      QCoreApplication::installTranslator(translator.get()))
    FTranslators.push_back(std::move(translator));
}

TQtTranslations::~TQtTranslations() {
  for (const auto& translator : FTranslators) QCoreApplication::removeTranslator(translator.get());
}

QPoint FitOnScreen(const QRect& available, const QSize& outer, const QPoint& designed) {
  auto fit = [](int designedAt, int size, int first, int extent) {
    return std::max(first, std::min(designedAt, first + extent - size));
  };
  return {fit(designed.x(), outer.width(), available.left(), available.width()),
          fit(designed.y(), outer.height(), available.top(), available.height())};
}

std::unique_ptr<TProfileForm> OpenMainWindow(const QString& file) {
  auto form = std::make_unique<TProfileForm>();
  ProfileForm = form.get();
  form->show();
  if (!file.isEmpty()) {
    // The open dialog then starts beside this file, as it would after choosing it there.
    form->OpenDialog1->SetFileName(QFileInfo(file).absoluteFilePath());
    TProfileForm* window = form.get();
    Guarded(window, [&] { window->LoadChannelFile(file, window); });
  }
  return form;
}

}  // namespace app
