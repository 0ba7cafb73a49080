// The server catalogue: one group per Servers/*.txt file beside the program, one server per line.
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <string>
#include <string_view>
#include <utility>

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

}  // namespace app

std::string TProfileForm::ServersFolder() const {
  if (!ServersFolderOverride().empty()) return ServersFolderOverride();
  // The executable's real folder: started through a link, the program still finds its catalogue.
  const QString separator = QDir::separator();
  QString folder = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
  if (!folder.endsWith(separator)) folder += separator;
  return QFile::encodeName(folder + QStringLiteral("Servers") + separator).toStdString();
}

void TProfileForm::LoadServerCatalogue() {
  ServerList = std::make_unique<rtl::TStringListOf<int>>();
  ComboBox1->clear();
  TFileFind find(ServersFolder() + "*.txt", faAnyFile);
  rtl::TStringList lines;
  for (; find.Found(); find.Next()) {
    const std::string& name = find.SearchRec().Name;
    if (name.empty() || name == "." || name == "..") continue;

    const QByteArray group(GroupName(name).data(), static_cast<qsizetype>(GroupName(name).size()));
    ComboBox1->addItem(QFile::decodeName(group));
    // Qt selects the first entry a list gets; nothing is chosen until the whole catalogue is in.
    ComboBox1->setCurrentIndex(-1);
    const int groupIndex = ComboBox1->count() - 1;

    const rtl::TTextBuffer bytes = rtl::ReadTextFile(find.FullPath(), kReadBufferSize);
    lines.SetText(std::string_view(bytes.Data.get(), bytes.Size));
    for (int i = 0; i < lines.Count(); ++i) ServerList->AddObject(lines.Strings(i), groupIndex);
  }
  ComboBox1->addItem(QStringLiteral("その他のサーバー"));
  ComboBox1->setCurrentIndex(0);
  ComboBox1Change(this);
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
