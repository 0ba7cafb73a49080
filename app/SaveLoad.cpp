// Saving the window's contents into a channel settings file and loading them back. The
// handlers move text between the controls and the core's form text; the core holds the rules.
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "Components/ansitext/AnsiText.h"
#include "Components/dialspin/DialSpinEdit.h"
#include "app/FProfile.h"
#include "profile/Form.h"
#include "profile/Texts.h"

namespace {

// The layers below take UTF-8 paths on every platform (QFile::encodeName would give the ANSI code
// page on Windows).
std::string NativePath(const QString& fileName) {
  return fileName.toUtf8().toStdString();
}

std::u16string Text(const QString& text) {
  return std::u16string(ansi::View(text));
}

}  // namespace

profile::TFormText TProfileForm::FormText() const {
  profile::TFormText form;
  form.Name = Text(Edit1->text());
  form.Server = Text(ComboBox2->currentText());
  form.Port = Text(DSE1->text());
  form.UseUTF8 = RB6->isChecked();
  const int count = CheckListBox1->count();
  form.Channels.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const QListWidgetItem* item = CheckListBox1->item(i);
    form.Channels.push_back({Text(item->text()), item->checkState() == Qt::Checked});
  }
  form.StartEntry = ComboBox3->currentIndex();
  form.Message = Text(Edit2->text());
  return form;
}

profile::TChannelProfile TProfileForm::ProfileFromWindow() const {
  profile::TEncodedForm encoded = profile::EncodeForm(FormText());
  if (encoded.Problems.empty()) return std::move(encoded.Profile);
  for (const profile::TProblem& problem : encoded.Problems)
    if (problem.Field == profile::TField::Port) DSE1->setFocus();
  throw profile::EProfileError(profile::Describe(encoded.Problems));
}

void TProfileForm::Button3Click(QObject* /*Sender*/) {
  // Everything the file cannot hold is found before the dialog opens, so the user puts it all
  // right in one trip and nothing is opened or written meanwhile.
  const profile::TChannelProfile profile = ProfileFromWindow();
  if (!SaveDialog1->Execute(this)) return;

  const std::string path = NativePath(SaveDialog1->FileName());
  if (const std::optional<std::string> question = profile::SaveQuestion(path);
      question && !app::AskYesNo(this, ansi::FromUtf8(*question)))
    return;
  profile::SaveProfile(profile, path);
  app::ShowMessage(this, ansi::FromUtf8(profile::SavedMessage(profile::DisplayName(path))));
}

void TProfileForm::Button4Click(QObject* Sender) {
  if (!OpenDialog1->Execute(this)) return;
  LoadChannelFile(OpenDialog1->FileName(), Sender);
}

void TProfileForm::LoadChannelFile(const QString& FileName, QObject* Sender) {
  // The whole file is read, and refused if need be, before any control changes.
  const profile::TFormText form =
      profile::FormFromProfile(profile::LoadProfile(NativePath(FileName)));

  Edit1->setText(ansi::FromUtf16(form.Name));

  const int group = ServerList ? ServerList->GroupOf(form.Server) : -1;
  ComboBox1->setCurrentIndex(group >= 0 ? group : ComboBox1->count() - 1);
  ComboBox1Change(this);
  ComboBox2->setEditText(ansi::FromUtf16(form.Server));

  DSE1->SetValue(profile::PortSpin().Value(form.Port));
  (form.UseUTF8 ? RB6 : RB7)->setChecked(true);

  CheckListBox1->clear();
  for (const profile::TFormChannel& channel : form.Channels) {
    // Built complete before it joins the list, so the list announces one finished row.
    auto* item = new QListWidgetItem(ansi::FromUtf16(channel.Name));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(channel.AutoConnect ? Qt::Checked : Qt::Unchecked);
    CheckListBox1->addItem(item);
  }
  RefreshStartList();
  ComboBox3->setCurrentIndex(form.StartEntry);

  Edit2->setText(ansi::FromUtf16(form.Message));
  Edit1Change(Sender);
}
