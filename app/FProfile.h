// The program's one window: where to connect, the channels to join and the start channel.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include <string>
#include <vector>

#include "app/Dialogs.h"
#include "profile/Catalogue.h"
#include "profile/ChannelProfile.h"
#include "profile/Form.h"
#include "profile/FormModel.h"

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
class QScreen;
class QScrollArea;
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
  // The client area of the layout's size, in a view that scrolls it where the screen is too
  // small; the controls lie on it.
  void CreateClientArea();
  // The window's size on screen: the layout's own where it fits, else as much as fits.
  void FitToScreen(QScreen* screen);
  // The screen the window starts on: the one at its designed place.
  QScreen* DesignedScreen() const;
  // The frame around the client area: the real one once the window is shown, else a guess.
  QSize FrameSize() const;
  // Start-up placement: the designed place, moved just enough to lie whole on the screen.
  void PlaceOnScreen();
  bool FileDragEvent(QEvent* event);
  void CreateControls();
  void BindEvents();
  void SetTabOrder();
  // The radio button that chooses encoding.
  QRadioButton* EncodingButton(irc::TEncoding encoding) const;

  // The server catalogue: each group of ComboBox1 with its servers.
  std::unique_ptr<profile::TServerCatalogue> ServerList;

  // The form's state and flows; the controls draw it.
  profile::TProfileFormModel FModel;
  // Set while the window draws the model: the controls' own signals then carry nothing new.
  bool FShowing = false;
  // Runs a handler of the user's input inside the error guard, unless the window is drawing.
  void UserInput(const std::function<void()>& handler);
  // Redraws what a change of the model names.
  void ShowChange(const profile::TFormChange& change);
  void ShowChannels(const profile::TFormChange& change);
  void ShowReadiness();
  void RefreshStartList();
  // The entries as the list holds them.
  std::vector<profile::TFormChannel> ChannelsOfList() const;
  void LoadServerCatalogue();
  std::string ServersFolder() const;
  void PointToUserCatalogue(bool empty);

  // Reordering, keys, hints and marks beyond the buttons.
  void SetUpExtras();
  // Moves the selected channel by delta places, keeping its mark, check mark and selection.
  void MoveSelectedChannel(int delta);
  void MarkChannels(int first, int last);
  void MarkStartMessage();
  QAction* FMessageMark = nullptr;
  QScrollArea* FView = nullptr;
  QWidget* FClient = nullptr;

  friend struct ProfileFormAccess;
};
