// Saving and loading as the window shows them: the dialogs the form model asks for, and the
// model's state drawn into the controls. The model runs the sequence.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "Components/ansitext/AnsiText.h"
#include "Components/dialspin/DialSpinEdit.h"
#include "app/FProfile.h"
#include "profile/Form.h"

namespace {

// The layers below take UTF-8 paths on every platform (QFile::encodeName would give the ANSI code
// page on Windows).
std::string NativePath(const QString& fileName) {
  return fileName.toUtf8().toStdString();
}

// The window's own dialogs, as the model asks for them.
class TWindowDialogs : public profile::TFormDialogs {
 public:
  TWindowDialogs(QWidget* window, TSaveDialog& save, TDialSpinEdit* port)
      : window_(window), save_(save), port_(port) {}

  std::optional<std::string> SaveFileName() override {
    if (!save_.Execute(window_)) return std::nullopt;
    return NativePath(save_.FileName());
  }
  bool AskYesNo(const std::string& question) override {
    return app::AskYesNo(window_, ansi::FromUtf8(question));
  }
  void ShowMessage(const std::string& text) override {
    app::ShowMessage(window_, ansi::FromUtf8(text));
  }
  void FieldRefused(profile::TField field) override {
    if (field != profile::TField::Port) return;
    // The message names the field's text; behind the box it waits selected, to be typed over,
    // whether or not the window system hands the input back to the field when the box closes.
    port_->setFocus();
    port_->selectAll();
  }

 private:
  QWidget* window_;
  TSaveDialog& save_;
  TDialSpinEdit* port_;
};

}  // namespace

void TProfileForm::Button3Click(QObject* /*Sender*/) {
  TWindowDialogs dialogs(this, *SaveDialog1, DSE1);
  FModel.Save(dialogs);
}

void TProfileForm::Button4Click(QObject* Sender) {
  if (!OpenDialog1->Execute(this)) return;
  LoadChannelFile(OpenDialog1->FileName(), Sender);
}

void TProfileForm::LoadChannelFile(const QString& FileName, QObject* /*Sender*/) {
  FModel.Load(NativePath(FileName));
}
