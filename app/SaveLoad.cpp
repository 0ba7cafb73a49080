// Saving the window's contents into a channel settings file and loading them back. The
// handlers move text between the controls and a channel profile; the profile holds the file's
// rules.
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <vector>

#include "Components/ansitext/AnsiText.h"
#include "Components/dialspin/DialSpinEdit.h"
#include "app/FProfile.h"
#include "ini/BigIni.h"
#include "ini/LoadLimit.h"
#include "profile/ChannelProfile.h"
#include "rtl/Cp932.h"

namespace {

// The layers below take UTF-8 paths on every platform (QFile::encodeName would give the ANSI code
// page on Windows).
std::string NativePath(const QString& fileName) {
  return fileName.toUtf8().toStdString();
}

std::u16string_view Utf16(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

}  // namespace

profile::TChannelProfile TProfileForm::ProfileFromWindow() const {
  using profile::TField;
  profile::TTextEncoder encoder;
  profile::TChannelProfile profile;
  profile.Name = encoder.Encode(Utf16(Edit1->text()), TField::Name);
  const QString server = ComboBox2->currentText();
  profile.Server = encoder.Encode(Utf16(server), TField::Server);
  // Text that is no number is no port either; a port outside the range is refused below.
  profile.Port = DSE1->TextValue().value_or(0);
  profile.UseUTF8 = RB6->isChecked();
  const int count = CheckListBox1->count();
  profile.Channels.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const QListWidgetItem* item = CheckListBox1->item(i);
    const QString name = item->text();
    profile.Channels.push_back({encoder.Encode(Utf16(name), TField::Channel, Utf16(name)),
                                item->checkState() == Qt::Checked});
  }
  if (ComboBox3->currentIndex() != 0)
    profile.StartChannel = encoder.Encode(Utf16(ComboBox3->currentText()), TField::StartChannel);
  const QString message = Edit2->text();
  profile.Message = encoder.Encode(Utf16(message), TField::Message);

  // Everything wrong is reported at once, named by the captions the user sees.
  std::vector<profile::TProblem> problems = encoder.Problems();
  for (profile::TProblem& problem : profile.Problems()) problems.push_back(std::move(problem));
  if (problems.empty()) return profile;
  for (const profile::TProblem& problem : problems)
    if (problem.Field == TField::Port) DSE1->setFocus();
  throw profile::EProfileError(profile::Describe(problems, FieldNames()));
}

profile::TFieldNames TProfileForm::FieldNames() const {
  profile::TFieldNames names = profile::DefaultFieldNames();
  names[static_cast<std::size_t>(profile::TField::Name)] = Label3->text().toStdString();
  names[static_cast<std::size_t>(profile::TField::Port)] = Label6->text().toStdString();
  names[static_cast<std::size_t>(profile::TField::Channel)] = GroupBox1->title().toStdString();
  names[static_cast<std::size_t>(profile::TField::StartChannel)] = GroupBox4->title().toStdString();
  names[static_cast<std::size_t>(profile::TField::Message)] = Label10->text().toStdString();
  return names;
}

void TProfileForm::Button3Click(QObject* /*Sender*/) {
  // Everything the file cannot hold is found before the dialog opens, so the user puts it all
  // right in one trip and nothing is opened or written meanwhile.
  const profile::TChannelProfile profile = ProfileFromWindow();
  if (!SaveDialog1->Execute(this)) return;

  const std::string path = NativePath(SaveDialog1->FileName());
  const QString name = QFileInfo(SaveDialog1->FileName()).fileName();
  // The save dialog does not ask before replacing a file; a file whose content a save would not
  // keep is another matter.
  if (const profile::TLostContent lost = profile::SaveWouldLoseContent(path);
      lost && !app::AskYesNo(this, QString::fromStdString(
                                       profile::SaveLossQuestion(lost, name.toStdString()))))
    return;

  ini::TBigIniFile file(path);
  profile.Write(file);
  // Only a file that is really on disk is confirmed.
  file.Commit();

  app::ShowMessage(this, name + QStringLiteral("に保存しました。"));
}

void TProfileForm::Button4Click(QObject* Sender) {
  if (!OpenDialog1->Execute(this)) return;
  LoadChannelFile(OpenDialog1->FileName(), Sender);
}

void TProfileForm::LoadChannelFile(const QString& FileName, QObject* Sender) {
  // The whole file is read, and refused if need be, before any control changes.
  profile::TChannelProfile profile;
  {
    ini::CheckLoadSize(NativePath(FileName));
    ini::TBigIniFile file(NativePath(FileName));
    profile.Read(file);
  }

  Edit1->setText(ansi::FromAnsi(profile.Name));

  const int found = ServerList ? ServerList->IndexOf(profile.Server) : -1;
  ComboBox1->setCurrentIndex(found >= 0 ? ServerList->Objects(found) : ComboBox1->count() - 1);
  ComboBox1Change(this);
  ComboBox2->setEditText(ansi::FromAnsi(profile.Server));

  DSE1->SetValue(profile.Port);
  (profile.UseUTF8 ? RB6 : RB7)->setChecked(true);

  CheckListBox1->clear();
  for (const profile::TChannelEntry& channel : profile.Channels) {
    // Built complete before it joins the list, so the list announces one finished row.
    auto* item = new QListWidgetItem(ansi::FromAnsi(channel.Name));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(channel.AutoConnect ? Qt::Checked : Qt::Unchecked);
    CheckListBox1->addItem(item);
  }
  RefreshStartList();

  // Entry 0 comes first even should the file name it as a channel; entries 1 and on are the
  // channels in order.
  const bool none = !profile.StartChannel.empty() &&
                    rtl::NameKey(profile.StartChannel) == ansi::NameKey(NoStartChannel());
  ComboBox3->setCurrentIndex(none ? 0 : profile.StartIndex() + 1);

  Edit2->setText(ansi::FromAnsi(profile.Message));
  Edit1Change(Sender);
}
