// The program's one window: where to connect, the channels to join and the start channel.
#pragma once

#include <QWidget>
#include <memory>

#include <string>
#include <vector>

#include "app/Dialogs.h"
#include "profile/Catalogue.h"
#include "profile/ChannelProfile.h"
#include "profile/Form.h"

namespace irc {
enum class TEncoding;
}

class QAction;
class QComboBox;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QShowEvent;
class TDialSpinEdit;

class TProfileForm : public QWidget {
  Q_OBJECT
 public:
  explicit TProfileForm(QWidget* parent = nullptr);
  ~TProfileForm() override;

  // The controls, owned by the window through Qt's parent links.
  QLabel* Label1;
  QComboBox* ComboBox1;
  QLineEdit* Edit1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLabel* Label5;
  QLabel* Label6;
  TDialSpinEdit* DSE1;
  QLabel* Label7;
  QRadioButton* RB6;
  QRadioButton* RB7;
  QGroupBox* GroupBox1;
  QListWidget* CheckListBox1;
  QGroupBox* GroupBox2;
  QLineEdit* Edit3;
  QPushButton* Button1;
  QGroupBox* GroupBox3;
  QPushButton* Button2;
  QLabel* Label8;
  QPushButton* Button3;
  QPushButton* Button4;
  QComboBox* ComboBox2;
  std::unique_ptr<TOpenDialog> OpenDialog1;
  std::unique_ptr<TSaveDialog> SaveDialog1;
  QGroupBox* GroupBox4;
  QComboBox* ComboBox3;
  QLabel* Label9;
  QLabel* Label10;
  QLineEdit* Edit2;

  // Event handlers; each takes the object that raised the event.
  void Button1Click(QObject* Sender);
  void Button2Click(QObject* Sender);
  void Edit1Change(QObject* Sender);
  void Button3Click(QObject* Sender);
  void Button4Click(QObject* Sender);
  void ComboBox1Change(QObject* Sender);
  void FormCreate(QObject* Sender);
  void FormDestroy(QObject* Sender);

  // Loads a channel settings file into the window as 「読み込み」 does once its dialog has given
  // the name; the command line and a dropped file come in here too. Sender goes on to
  // Edit1Change.
  void LoadChannelFile(const QString& FileName, QObject* Sender);

 protected:
  // A dropped channel settings file is loaded like a chosen one.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void AcceptFileDrops();
  // Start-up placement: the designed place, moved just enough to lie whole on the screen.
  void PlaceOnScreen();
  bool FileDragEvent(QEvent* event);
  void CreateControls();
  void BindEvents();
  void SetTabOrder();

  // The server catalogue: each group of ComboBox1 with its servers.
  std::unique_ptr<profile::TServerCatalogue> ServerList;

  void RefreshStartList();
  // What the fields show, for the core.
  profile::TFormText FormText() const;
  std::vector<std::u16string> ChannelNames() const;
  // The window's contents as the file will hold them; throws, naming every field whose text the
  // file cannot hold.
  profile::TChannelProfile ProfileFromWindow() const;
  void LoadServerCatalogue();
  std::string ServersFolder() const;
  void PointToUserCatalogue(bool empty);

  // Reordering, keys, hints and marks beyond the buttons.
  void SetUpExtras();
  // Moves the selected channel by delta places, keeping its mark, check mark and selection.
  void MoveSelectedChannel(int delta);
  irc::TEncoding ChosenEncoding() const;
  void MarkChannels(int first, int last);
  void MarkStartMessage();
  QAction* FMessageMark = nullptr;

  friend struct ProfileFormAccess;
};
