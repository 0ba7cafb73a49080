// Saving the window's contents into a channel settings file and loading them back.
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <stdexcept>
#include <vector>

#include "Components/dialspin/DialSpinEdit.h"
#include "app/AnsiText.h"
#include "app/ChannelFile.h"
#include "app/FProfile.h"
#include "app/Lists.h"
#include "ini/BigIni.h"

namespace {

std::string NativePath(const QString& fileName) {
  return QFile::encodeName(fileName).toStdString();
}

}  // namespace

void TProfileForm::Button3Click(QObject* /*Sender*/) {
  if (!SaveDialog1->Execute(this)) return;

  // Every text is converted before the file is opened, so text the code page cannot hold stops
  // the save with nothing written.
  const std::string name = app::ToAnsi(Edit1->text(), Label3->text());
  const std::string server = app::ToAnsi(ComboBox2->currentText(), QStringLiteral("サーバー"));
  struct Entry {
    std::string name;
    bool autoConnect;
  };
  std::vector<Entry> channels;
  channels.reserve(static_cast<std::size_t>(CheckListBox1->count()));
  for (int i = 0; i < CheckListBox1->count(); ++i) {
    const QListWidgetItem* item = CheckListBox1->item(i);
    channels.push_back(
        {app::ToAnsi(item->text(), GroupBox1->title()), item->checkState() == Qt::Checked});
  }
  const std::string startChannel = ComboBox3->currentIndex() == 0
                                       ? std::string()
                                       : app::ToAnsi(ComboBox3->currentText(), GroupBox4->title());
  const std::string message = app::ToAnsi(Edit2->text(), Label10->text());

  using namespace ChannelFile;
  ini::TBigIniFile file(NativePath(SaveDialog1->FileName()));
  file.WriteString(Dest, Name, name);
  file.WriteString(Dest, Server, server);
  // The file holds a 32-bit port; the field keeps it within 1..65535 anyway.
  file.WriteInteger(Dest, Port,
                    static_cast<std::int32_t>(static_cast<std::uint32_t>(DSE1->Value())));
  file.WriteBool(Dest, UseUTF8, RB6->isChecked());
  file.WriteInteger(Channels, Count, static_cast<std::int32_t>(channels.size()));
  for (std::size_t i = 0; i < channels.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    file.WriteString(Channels, ChannelName(n), channels[i].name);
    file.WriteBool(Channels, AutoConnect(n), channels[i].autoConnect);
  }
  file.WriteString(Start, Channel, startChannel);
  file.WriteString(Start, Message, message);
  // Only a file that is really on disk is confirmed.
  file.Commit();

  app::ShowMessage(
      this, QFileInfo(SaveDialog1->FileName()).fileName() + QStringLiteral("に保存しました。"));
}

void TProfileForm::Button4Click(QObject* Sender) {
  if (!OpenDialog1->Execute(this)) return;
  LoadChannelFile(OpenDialog1->FileName(), Sender);
}

void TProfileForm::LoadChannelFile(const QString& FileName, QObject* Sender) {
  using namespace ChannelFile;
  {
    ini::TBigIniFile file(NativePath(FileName));
    const std::int32_t count = file.ReadInteger(Channels, Count, 0);
    if (count > MaxChannels)
      throw std::runtime_error(QStringLiteral("%1: チャンネル数 %2 は多すぎます (上限 %3)。")
                                   .arg(QFileInfo(FileName).fileName())
                                   .arg(count)
                                   .arg(MaxChannels)
                                   .toStdString());

    Edit1->setText(app::FromAnsi(file.ReadString(Dest, Name, "")));

    const std::string server = file.ReadString(Dest, Server, "");
    const int found = ServerList ? ServerList->IndexOf(server) : -1;
    ComboBox1->setCurrentIndex(found >= 0 ? ServerList->Objects(found) : ComboBox1->count() - 1);
    ComboBox1Change(this);
    ComboBox2->setEditText(app::FromAnsi(server));

    DSE1->SetValue(file.ReadInteger(Dest, Port, DefaultPort));
    (file.ReadBool(Dest, UseUTF8, false) ? RB6 : RB7)->setChecked(true);

    CheckListBox1->clear();
    for (int n = 1; n <= count; ++n) {
      auto* item = new QListWidgetItem(app::FromAnsi(file.ReadString(Channels, ChannelName(n), "")),
                                       CheckListBox1);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(file.ReadBool(Channels, AutoConnect(n), true) ? Qt::Checked
                                                                        : Qt::Unchecked);
    }
    RefreshStartList();

    const QString startChannel = app::FromAnsi(file.ReadString(Start, Channel, ""));
    const int start = app::FindItem(*ComboBox3, startChannel);
    ComboBox3->setCurrentIndex(start >= 0 ? start : 0);

    Edit2->setText(app::FromAnsi(file.ReadString(Start, Message, "")));
  }
  Edit1Change(Sender);
}
