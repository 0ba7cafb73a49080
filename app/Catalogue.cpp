// The server catalogue: one group per Servers/*.txt file beside the program and in the user's own
// Servers folder, one server per line.
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStandardPaths>
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Components/ansitext/AnsiText.h"
#include "app/Catalogue.h"
#include "app/FProfile.h"
#include "fs/FindUnit.h"
#include "rtl/StringList.h"
#include "rtl/TextFile.h"

namespace {

constexpr int kReadBufferSize = 65536;

std::string& ServersFolderOverride() {
  static std::string folder;
  return folder;
}

// The file name without its last "." and what follows it.
std::string_view GroupName(std::string_view fileName) {
  return fileName.substr(0, fileName.rfind('.'));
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
  ServerList = std::make_unique<rtl::TStringListOf<int>>();
  ComboBox1->clear();

  // The user's own folder is read after the one beside the program, and its group of a name
  // that is there already takes that group's place: a user changes a shipped group without
  // being able to write where it was installed.
  struct Group {
    std::string name;
    std::vector<std::string> servers;
  };
  std::vector<Group> groups;
  // The groups go into the window only once they are read; a failure still shows those read
  // before it and the failing one, without servers, and selects nothing.
  auto show = [&](bool complete) {
    for (const Group& group : groups) {
      ComboBox1->addItem(QString::fromStdString(group.name));
      const int groupIndex = ComboBox1->count() - 1;
      for (const std::string& server : group.servers) ServerList->AddObject(server, groupIndex);
    }
    if (!complete) {
      ComboBox1->setCurrentIndex(-1);
      return;
    }
    ComboBox1->addItem(QStringLiteral("その他のサーバー"));
    ComboBox1->setCurrentIndex(0);
    PointToUserCatalogue(groups.empty());
    ComboBox1Change(this);
  };

  try {
    rtl::TStringList lines;
    for (const std::string& folder : {ServersFolder(), app::UserServersFolder()}) {
      TFileFind find(folder + "*.txt", faAnyFile);
      for (; find.Found(); find.Next()) {
        const std::string& name = find.SearchRec().Name;
        if (name.empty() || name == "." || name == "..") continue;

        const std::string groupName(GroupName(name));
        auto same = std::find_if(groups.begin(), groups.end(),
                                 [&](const Group& group) { return group.name == groupName; });
        Group& group = same != groups.end() ? *same : groups.emplace_back(Group{groupName, {}});
        group.servers.clear();

        const rtl::TTextBuffer bytes = rtl::ReadTextFile(find.FullPath(), kReadBufferSize);
        lines.SetText(std::string_view(bytes.Data.get(), bytes.Size));
        for (int i = 0; i < lines.Count(); ++i) group.servers.push_back(lines.Strings(i));
      }
    }
  } catch (...) {
    show(false);
    throw;
  }
  show(true);
}

void TProfileForm::PointToUserCatalogue(bool empty) {
  // With nothing to offer, the server field says where a catalogue goes.
  const QString folder = QDir::toNativeSeparators(QString::fromStdString(app::UserServersFolder()));
  const QString hint = empty ? QStringLiteral(
                                   "サーバーの一覧は %1 に置けます (1 グループ 1 ファイルの "
                                   "*.txt、1 行に 1 サーバー)。")
                                   .arg(folder)
                             : QString();
  ComboBox2->lineEdit()->setPlaceholderText(empty ? QStringLiteral("一覧の置き場所: %1").arg(folder)
                                                  : QString());
  ComboBox1->setToolTip(hint);
  ComboBox2->setToolTip(hint);
}

void TProfileForm::ComboBox1Change(QObject* /*Sender*/) {
  // Clearing the list empties the typed text too, so an empty group leaves the field empty.
  ComboBox2->clear();
  const int group = ComboBox1->currentIndex();
  if (group == ComboBox1->count() - 1) return;

  // Servers are kept as the file's bytes; a byte that does not decode is shown as a stand-in
  // that turns back into the same byte when the field is saved.
  for (int i = 0; i < ServerList->Count(); ++i)
    if (ServerList->Objects(i) == group) ComboBox2->addItem(ansi::FromAnsi(ServerList->Strings(i)));
  ComboBox2->setCurrentIndex(0);
}
