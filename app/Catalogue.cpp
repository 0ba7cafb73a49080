// The server catalogue in the window: which folders it is read from (beside the program, then the
// user's own), the group list and the server field. The core reads the folders.
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStandardPaths>
#include <string>
#include <utility>

#include "Components/ansitext/AnsiText.h"
#include "app/Catalogue.h"
#include "app/FProfile.h"
#include "profile/Texts.h"

namespace {

std::string& ServersFolderOverride() {
  static std::string folder;
  return folder;
}

}  // namespace

namespace app {

std::string SetServersFolderForTesting(std::string folder) {
  return std::exchange(ServersFolderOverride(), std::move(folder));
}

std::string UserServersFolder() {
  const QString separator = QDir::separator();
  QString folder = QDir::toNativeSeparators(
      QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
  if (!folder.endsWith(separator)) folder += separator;
  // UTF-8, as the layers below take paths on every platform.
  return (folder + QStringLiteral("quorvelsetup") + separator + QStringLiteral("Servers") +
          separator)
      .toUtf8()
      .toStdString();
}

}  // namespace app

std::string TProfileForm::ServersFolder() const {
  if (!ServersFolderOverride().empty()) return ServersFolderOverride();
  // The executable's real folder: started through a link, the program still finds its catalogue.
  const QString separator = QDir::separator();
  QString folder = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
  if (!folder.endsWith(separator)) folder += separator;
  return (folder + QStringLiteral("Servers") + separator).toUtf8().toStdString();
}

void TProfileForm::LoadServerCatalogue() {
  ServerList = std::make_unique<profile::TServerCatalogue>();
  FModel.SetCatalogue(ServerList.get());
  ComboBox1->clear();
  // The groups go into the window only once they are read; a failure still shows those read
  // before it and the failing one, without servers, and selects nothing.
  auto show = [this] {
    for (const profile::TServerGroup& group : ServerList->Groups())
      ComboBox1->addItem(ansi::FromUtf16(group.Name));
    if (!ServerList->Complete()) {
      ComboBox1->setCurrentIndex(-1);
      return;
    }
    ComboBox1->addItem(ansi::FromUtf16(profile::OtherServers()));
    ComboBox1->setCurrentIndex(0);
    PointToUserCatalogue(ServerList->Groups().empty());
    ComboBox1Change(this);
  };
  const profile::TCatalogueFolder folders[] = {{ServersFolder(), false},
                                               {app::UserServersFolder(), true}};
  try {
    ServerList->Read(folders);
  } catch (...) {
    show();
    throw;
  }
  show();
}

void TProfileForm::PointToUserCatalogue(bool empty) {
  // With nothing to offer, the server field says where a catalogue goes.
  const std::string utf8 = app::UserServersFolder();
  ComboBox2->lineEdit()->setPlaceholderText(
      empty ? ansi::FromUtf8(profile::CataloguePlaceholder(utf8)) : QString());
  const QString hint = empty ? ansi::FromUtf8(profile::CatalogueHint(utf8)) : QString();
  ComboBox1->setToolTip(hint);
  ComboBox2->setToolTip(hint);
}

void TProfileForm::ComboBox1Change(QObject* /*Sender*/) {
  // Clearing the list empties the typed text too, so an empty group leaves the field empty.
  ComboBox2->clear();
  const int group = ComboBox1->currentIndex();
  if (group < 0 || group == ComboBox1->count() - 1) return;
  const std::vector<profile::TServerGroup>& groups = ServerList->Groups();
  if (static_cast<std::size_t>(group) >= groups.size()) return;
  // A byte of a server line that does not decode is shown as a stand-in that turns back into the
  // same byte when the field is saved.
  for (const std::u16string& server : groups[static_cast<std::size_t>(group)].Servers)
    ComboBox2->addItem(ansi::FromUtf16(server));
  ComboBox2->setCurrentIndex(0);
}
