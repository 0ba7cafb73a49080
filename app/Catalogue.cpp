// The server catalogue: one group per Servers/*.txt file beside the program, one server per line.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <string>
#include <string_view>

#include "app/AnsiText.h"
#include "app/Catalogue.h"
#include "app/FProfile.h"
#include "fs/FindUnit.h"
#include "rtl/IoError.h"
#include "rtl/StringList.h"

namespace {

std::string& ServersFolderOverride() {
  static std::string folder;
  return folder;
}

class TFdCloser {
 public:
  explicit TFdCloser(int fd) : fd_(fd) {}
  ~TFdCloser() { ::close(fd_); }
  TFdCloser(const TFdCloser&) = delete;
  TFdCloser& operator=(const TFdCloser&) = delete;

 private:
  int fd_;
};

// The whole content of a catalogue file, its bytes as they stand.
std::string ReadCatalogueFile(const std::string& path) {
  // Not blocking, so a pipe that matches the mask cannot stall the start-up.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw rtl::EInOutError::FromErrno(errno, "Cannot open file", path);
  TFdCloser closer(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) throw rtl::EInOutError::FromErrno(errno, "Cannot open file", path);
  // POSIX opens a folder for reading where Windows refuses; refuse it the same way.
  if (S_ISDIR(info.st_mode)) throw rtl::EInOutError::FromErrno(EISDIR, "Cannot open file", path);

  std::string bytes;
  if (S_ISREG(info.st_mode)) bytes.reserve(static_cast<std::size_t>(info.st_size));
  char chunk[65536];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw rtl::EInOutError::FromErrno(errno, "Cannot read file", path);
    if (got == 0) return bytes;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
}

// The file name without its last "." and what follows it.
std::string_view GroupName(std::string_view fileName) {
  return fileName.substr(0, fileName.rfind('.'));
}

}  // namespace

namespace app {

void SetServersFolderForTesting(std::string folder) {
  ServersFolderOverride() = std::move(folder);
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

    lines.SetText(ReadCatalogueFile(find.FullPath()));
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
    if (ServerList->Objects(i) == group) ComboBox2->addItem(app::FromAnsi(ServerList->Strings(i)));
  ComboBox2->setCurrentIndex(0);
}
